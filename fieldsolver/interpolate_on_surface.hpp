// Linear interpolation along the free surface, as the gauges, probes and
// output sections read it.
//
// At the abscissa xg over the surface abscissae xs (nodes 1 ... n): with g
// the first node strictly to the right of xg,
//   f(g) - (f(g) - f(g-1))*(x(g) - xg)/(x(g) - x(g-1)).
// An abscissa that the surface leaves outside [x(1), x(n)) takes the value of
// the nearest end node, so nothing is read outside the arrays.
//
// locate_on_surface finds the bracket once, so that several fields can be
// read at one abscissa with surface_value.
#pragma once

#include <span>

namespace qv {

struct SurfacePoint {
  int g = 0;  // bracketing node g (2 ... n), or 0 for "take node end"
  int end = 0;
  double xg = 0.0;
};

SurfacePoint locate_on_surface(std::span<const double> xs, double xg) noexcept;
double surface_value(std::span<const double> xs, std::span<const double> f, const SurfacePoint& p) noexcept;
inline double interpolate_on_surface(std::span<const double> xs, std::span<const double> f, double xg) noexcept {
  return surface_value(xs, f, locate_on_surface(xs, xg));
}

}  // namespace qv
