// Explicit midpoint rule for the free surface; see rk2ndorder.hpp.
#include "simulation/rk2ndorder.hpp"

#include <vector>

namespace qv {

void rk2ndorder(PotentialSolve solve) {
  FemGlobalModule& s = fem_globalmodule();
  const int n = s.nfps1;
  const bool moving = moving_node_method(s.meth);
  const std::size_t nn = static_cast<std::size_t>(n > 0 ? n : 0);

  // Step-start copies.
  std::vector<double> xold(moving ? nn : 0), etaold(nn), fpsold(nn);
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    if (moving) xold[k] = s.x(i);
    etaold[k] = s.eta(i);
    fpsold[k] = s.fps(i);
  }
  s.ts = s.ti;

  // Stage 1: increments from the main program's solve; move to the midpoint.
  beach_damping();
  stage_increments(fpsold, etaold);
  s.v1.fill(0.0);
  s.v2.fill(0.0);
  s.t = s.t + 1;
  s.ti = s.ts + s.dt / 2.0;
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    if (moving) s.x(i) = xold[k] + 0.5 * s.x1(i);
    s.eta(i) = etaold[k] + 0.5 * s.y1(i);
    s.fps(i) = fpsold[k] + 0.5 * s.fps(i);
  }
  solve();

  // Stage 2: increments from the midpoint velocities give the new state.
  beach_damping();
  stage_increments(fpsold, etaold);
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    if (moving) s.x1(i) = xold[k] + s.x1(i);
    s.y1(i) = etaold[k] + s.y1(i);
    s.fps(i) = fpsold[k] + s.fps(i);
  }

  // Back to the step start; the end-of-step update installs x1 and y1.
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    if (moving) s.x(i) = xold[k];
    s.eta(i) = etaold[k];
  }
  s.t = s.t - 1;
  s.ti = s.ts;
}

}  // namespace qv
