// store_data: the per-step result files, called at the end of every step
// with ti at the step's end time.
//
// Writes the wave-gauge series (ofile), the probe-array series (npfile), the
// surface profiles (efile) and the Tecplot mesh snapshots (vecfile) at the
// snapshot steps (mcycle = itec or the last step; itec then moves on by
// itervec), the surface snapshots "XY_FEM.DAT" (every 50th step, every 25th
// after step 3001), the node file "FEMNODE.DAT" (every step) and the element
// file "FEMELE.DAT" (step 1).  The first four stay open for the run; they are
// created or emptied at step 1.  At the last step it prints the completion
// messages, pauses for the operator and writes the continuation file.
#pragma once

#include <span>

namespace qv {

void store_data();

// Interpolation along the free surface at the abscissa xg over the surface
// abscissae xs (nodes 1 ... n): with g the first node strictly to the right
// of xg, f(g) - (f(g) - f(g-1))*(x(g) - xg)/(x(g) - x(g-1)).  An abscissa
// that the surface leaves outside [x(1), x(n)) takes the value of the
// nearest end node, so nothing is read outside the arrays.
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
