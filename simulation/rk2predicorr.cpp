// Heun's predictor-corrector for the free surface; see rk2predicorr.hpp.
#include "simulation/rk2predicorr.hpp"

namespace qv {

void rk2predicorr(PotentialSolve solve) {
  FemGlobalModule& s = fem_globalmodule();
  const int n = s.nfps1;
  const int ns = s.nx + 1;
  const double dt = s.dt;
  const double g = s.g;
  // Half the squared speed of surface node i in the state at hand.
  const auto kinetic = [&s](int i) { return 0.5 * (s.v1(i) * s.v1(i) + s.v2(i) * s.v2(i)); };

  Array1<double> fps0(n), x0(ns), eta0(ns), r1(n);
  for (int i = 1; i <= n; ++i) fps0(i) = s.fps(i);
  for (int i = 1; i <= ns; ++i) {
    x0(i) = s.x(i);
    eta0(i) = s.eta(i);
  }

  // Predictor, from the entry velocities.
  for (int i = 1; i <= n; ++i) {
    r1(i) = kinetic(i) - g * s.eta(i);
    s.fps(i) = fps0(i) + dt * r1(i);
  }
  solve();

  // Corrector, still on the step-start positions.
  for (int i = 1; i <= n; ++i) {
    const double r2 = kinetic(i) - g * s.eta(i);
    s.fps(i) = fps0(i) + (dt / 2.0) * (r1(i) + r2);
  }
  solve();

  // The new surface from the corrected velocities; the potential is updated
  // explicitly on the new elevation.
  for (int i = 1; i <= n; ++i) {
    const double k = kinetic(i);
    s.ptem(i) = -g * s.eta(i) - k;
    s.y1(i) = eta0(i) + dt * s.v2(i);
    s.x1(i) = x0(i) + dt * s.v1(i);
    s.fps(i) = fps0(i) + dt * (k - g * s.y1(i));
  }
  s.ti = s.ti + dt;
}

}  // namespace qv
