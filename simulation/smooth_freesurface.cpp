// Free-surface treatment at the end of a step; see smooth_freesurface.hpp.
#include "simulation/smooth_freesurface.hpp"

#include "model/fem_globalmodule.hpp"
#include "simulation/regrid.hpp"

namespace qv {

void smooth_surface_nodes() {
  FemGlobalModule& s = fem_globalmodule();
  const int nx = s.nx;
  if (nx < 2) return;  // node 2 would be the right-wall node

  if (nx >= 4) {
    for (int j = 3; j <= nx - 1; ++j) {
      // Weights of the five values from the current spacing, nodes j-1 and
      // j-2 already smoothed in this pass.
      const double p = s.x(j - 1) - s.x(j);
      const double q = s.x(j + 1) - s.x(j);
      const double r = s.x(j - 2) - s.x(j);
      const double t = s.x(j + 2) - s.x(j);
      const double wm2 = -p * q / (2.0 * r * (t - r));
      const double wm1 = -q / (2.0 * (p - q));
      const double w0 = p * q / (2.0 * r * t) + 0.5;
      const double wp1 = p / (2.0 * (p - q));
      const double wp2 = p * q / (2.0 * t * (t - r));
      const auto smooth = [&](Array1<double>& f) {
        f(j) = wm2 * f(j - 2) + wm1 * f(j - 1) + w0 * f(j) + wp1 * f(j + 1) + wp2 * f(j + 2);
      };
      smooth(s.fps);
      smooth(s.x);
      smooth(s.eta);
    }
  }

  const auto end_rule = [&](Array1<double>& f, int j) { f(j) = (2.0 * f(j) + f(j - 1) + f(j + 1)) / 4.0; };
  for (Array1<double>* f : {&s.x, &s.fps, &s.eta}) end_rule(*f, 2);
  for (Array1<double>* f : {&s.x, &s.fps, &s.eta}) end_rule(*f, nx);
}

void smooth_freesurface() {
  FemGlobalModule& s = fem_globalmodule();
  if (s.mcycle == s.smit && s.smooth == "YES") {
    smooth_surface_nodes();
    s.smit = s.smit + s.smiter;
  } else if (s.mcycle == s.smit && s.smooth == "NO") {
    regrid_freesurface();
    s.smit = s.smit + s.smiter;
  }
}

}  // namespace qv
