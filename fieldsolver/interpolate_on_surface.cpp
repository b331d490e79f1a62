// Interpolation along the free surface; see interpolate_on_surface.hpp.
#include "fieldsolver/interpolate_on_surface.hpp"

namespace qv {

SurfacePoint locate_on_surface(std::span<const double> xs, double xg) noexcept {
  SurfacePoint p;
  p.xg = xg;
  const int n = static_cast<int>(xs.size());
  int g = 1;
  while (g <= n && !(xs[static_cast<std::size_t>(g - 1)] > xg)) ++g;
  if (n == 0) {
    p.end = 0;          // no surface: the value 0
  } else if (g == 1) {
    p.end = 1;          // left of the first node
  } else if (g > n) {
    p.end = n;          // at or beyond the last node (or not a number)
  } else {
    p.g = g;
  }
  return p;
}

double surface_value(std::span<const double> xs, std::span<const double> f, const SurfacePoint& p) noexcept {
  if (p.g == 0) return p.end >= 1 ? f[static_cast<std::size_t>(p.end - 1)] : 0.0;
  const std::size_t g = static_cast<std::size_t>(p.g - 1);
  return f[g] - (f[g] - f[g - 1]) * (xs[g] - p.xg) / (xs[g] - xs[g - 1]);
}

}  // namespace qv
