// Explicit midpoint rule for the free surface; see rk2ndorder.hpp.
#include "simulation/rk2ndorder.hpp"

#include <vector>

namespace qv {

void rk2ndorder(PotentialSolve solve) {
  FemGlobalModule& s = fem_globalmodule();
  const int n = s.nfps1;
  const StepStart start = save_step_start();
  const bool moving = start.moving;
  const std::vector<double>& xold = start.x;
  const std::vector<double>& etaold = start.eta;
  const std::vector<double>& fpsold = start.fps;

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
  restore_step_start(start, 1);
}

}  // namespace qv
