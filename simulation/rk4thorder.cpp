// Classical fourth-order Runge-Kutta step for the free surface; see
// rk4thorder.hpp.
#include "simulation/rk4thorder.hpp"

#include <array>
#include <vector>

namespace qv {

namespace {

// The increments of one stage for every surface node.
struct StageIncrements {
  // Surface node i sits at index i-1; x stays empty for a fixed-node method, so it may be read
  // only when moving is true.
  std::vector<double> fps, x, eta;
};

}  // namespace

void rk4thorder(PotentialSolve solve) {
  FemGlobalModule& s = fem_globalmodule();
  const int n = s.nfps1;
  // This copy must be taken before the first stage, because the stages overwrite fps, x and eta,
  // and every stage starts again from the old values.
  const StepStart start = save_step_start();
  const bool moving = start.moving;
  const std::size_t nn = start.eta.size();
  const std::vector<double>& xold = start.x;
  const std::vector<double>& etaold = start.eta;
  const std::vector<double>& fpsold = start.fps;

  std::array<StageIncrements, 4> K;
  for (StageIncrements& k : K) {
    k.fps.resize(nn);
    k.x.resize(moving ? nn : 0);
    k.eta.resize(nn);
  }

  // Sets the state to old + f*K.
  const auto set_state = [&](double f, const StageIncrements& k) {
    // The increments are scaled by f alone, so they already contain dt. They must be in K before
    // this runs, since fps carries the potential increment until it is overwritten here.
    for (int i = 1; i <= n; ++i) {
      const std::size_t j = static_cast<std::size_t>(i - 1);
      if (moving) s.x(i) = xold[j] + f * k.x[j];
      s.eta(i) = etaold[j] + f * k.eta[j];
      s.fps(i) = fpsold[j] + f * k.fps[j];
    }
  };

  for (int stage = 1; stage <= 4; ++stage) {
    beach_damping();
    stage_increments(fpsold, etaold);
    StageIncrements& k = K[static_cast<std::size_t>(stage - 1)];
    for (int i = 1; i <= n; ++i) {
      const std::size_t j = static_cast<std::size_t>(i - 1);
      k.fps[j] = s.fps(i);
      if (moving) k.x[j] = s.x1(i);
      k.eta[j] = s.y1(i);
    }
    switch (stage) {
      case 1:
        s.v1.fill(0.0);
        s.v2.fill(0.0);
        s.ti = s.ts + s.dt / 2.0;
        // The signal index moves by one per half step; stage 2 solves at the same midpoint time
        // and so leaves it alone.
        s.t = s.t + 1;
        set_state(0.5, k);
        solve();
        break;
      case 2:
        s.v1.fill(0.0);
        s.v2.fill(0.0);
        s.ti = s.ts + s.dt / 2.0;
        set_state(0.5, k);
        solve();
        break;
      case 3:
        s.v1.fill(0.0);
        s.v2.fill(0.0);
        // This second advance brings t to two above its start, matching the 2 given to
        // restore_step_start at the end.
        s.t = s.t + 1;
        s.ti = s.ts + s.dt;
        set_state(1.0, k);
        solve();
        break;
      // The last stage needs no solve: its increments were copied above, and only the weighted sum
      // remains.
      default: {
        const StageIncrements& k1 = K[0];
        const StageIncrements& k2 = K[1];
        const StageIncrements& k3 = K[2];
        const StageIncrements& k4 = K[3];
        for (int i = 1; i <= n; ++i) {
          const std::size_t j = static_cast<std::size_t>(i - 1);
          // The weights add up to 1. An old value of 1.0 with increments 0.6, 0.3, 0.3 and 0.6
          // gives 1.0 + 0.1 + 0.1 + 0.1 + 0.1 = 1.4.
          if (moving) s.x1(i) = xold[j] + k1.x[j] / 6.0 + k2.x[j] / 3.0 + k3.x[j] / 3.0 + k4.x[j] / 6.0;
          s.y1(i) = etaold[j] + k1.eta[j] / 6.0 + k2.eta[j] / 3.0 + k3.eta[j] / 3.0 + k4.eta[j] / 6.0;
          s.fps(i) = fpsold[j] + k1.fps[j] / 6.0 + k2.fps[j] / 3.0 + k3.fps[j] / 3.0 + k4.fps[j] / 6.0;
        }
        break;
      }
    }
  }

  // Back to the step start; the end-of-step update installs x1 and y1.
  restore_step_start(start, 2);
}

}  // namespace qv
