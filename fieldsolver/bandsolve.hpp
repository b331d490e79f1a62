// bandsolve: the symmetric band systems of the Laplace solve and of the
// finite-element velocity projection.
//
// A BandMatrix holds the upper triangle of a symmetric matrix of order n with
// half bandwidth w (diagonal included): entry (i, m) is K(i, i+m-1), m = 1..w,
// entry (i, 1) the diagonal.  Rows are contiguous, so the elimination sweeps
// run over adjacent memory.  Storage is kept between uses and only grows.
//
//   band_impose          makes row and column n those of the identity and
//                        moves the known value v to the right-hand side
//   band_eliminate       Gaussian elimination without pivoting, in place
//   band_backsubstitute  back substitution; the solution overwrites f
//
// No pivot is tested: a zero pivot gives non-finite values.
#pragma once

#include <cstddef>
#include <vector>

#include "runtime/array.hpp"

namespace qv {

class BandMatrix {
 public:
  // Order n, half bandwidth w, every entry 0.  Storage that cannot be had
  // ends the run with a fatal message naming the band matrix.
  void reshape(int n, int w);
  // Same shape and entries as other.
  void copy_from(const BandMatrix& other);

  int order() const noexcept { return n_; }
  int width() const noexcept { return w_; }

  double& operator()(int i, int m) noexcept { return a_[index(i, m)]; }
  double operator()(int i, int m) const noexcept { return a_[index(i, m)]; }
  // Address of entry (i, 1); entries (i, 1..w) follow it.
  double* row(int i) noexcept { return a_.data() + index(i, 1); }
  const double* row(int i) const noexcept { return a_.data() + index(i, 1); }

 private:
  std::size_t index(int i, int m) const noexcept {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(m - 1);
  }
  int n_ = 0;
  int w_ = 0;
  std::vector<double> a_;
};

void band_impose(BandMatrix& k, rt::Array1<double>& f, int n, double v);
void band_eliminate(BandMatrix& k, rt::Array1<double>& f);
void band_backsubstitute(const BandMatrix& k, rt::Array1<double>& f);

// Working storage of the band solves, allocated on first use and reused by
// every later solve (one solve at a time).  Holds no information between
// calls that any result depends on.
struct BandWorkspace {
  BandMatrix k;           // the system being solved
  BandMatrix assembled;   // the assembled matrix kept for a second system
  rt::Array1<double> f1;  // right-hand sides
  rt::Array1<double> f2;
};
BandWorkspace& band_workspace();

}  // namespace qv
