// ColumnStretching: the ordinates of the nz+1 nodes of one mesh column,
// shared by the mesher (meshingdep) and the single-pass mesher (meshing).
//
// The bed node (level 1) lies at -bed, the still-water depth of the column;
// level k = 2 ... nz+1, m = nz+1-k cells below the surface, lies at
//   eta - H*(1 - exp(alpha*H*m/nz)) / (1 - exp(alpha*H)),   H = bed + eta,
// so the surface node lands exactly on eta and a positive alpha packs the
// nodes toward the surface.  alpha*H must be non-zero.
//
// Inline: the mesher evaluates it at every node of every potential solve.
#pragma once

#include <cmath>

namespace qv {

class ColumnStretching {
 public:
  //   eta    elevation of the column's surface node
  //   bed    still-water depth under the column (positive)
  //   alpha  stretching parameter
  //   nz     cells over the depth
  ColumnStretching(double eta, double bed, double alpha, int nz) noexcept
      : eta_(eta), bed_(bed), alpha_(alpha), nz_(nz), depth_(bed + eta),
        denominator_(1.0 - std::exp(alpha * depth_)) {}

  // Ordinate of level k (1 ... nz+1).
  double operator()(int k) const noexcept {
    if (k == 1) return -bed_;
    const double m = static_cast<double>(nz_ + 1 - k);
    // The surface row has a zero exponent, and exp(0) is exactly 1.
    const double arg = alpha_ * depth_ * m / static_cast<double>(nz_);
    return eta_ - depth_ * (1.0 - (arg == 0.0 ? 1.0 : std::exp(arg))) / denominator_;
  }

 private:
  double eta_, bed_, alpha_;
  int nz_;
  double depth_, denominator_;
};

}  // namespace qv
