// Free-surface conditions and beach damping; see fsconditions.hpp.
#include "simulation/fsconditions.hpp"

namespace qv {

// mu is computed from the current x, so it goes stale as soon as the nodes move or are regridded.
void beach_damping() {
  FemGlobalModule& s = fem_globalmodule();
  const int n = s.nx + 1;
  // Written as a negation so that a NaN length also counts as no beach.
  if (!(s.lbeach > 0.0)) {
    // No beach (negative length by convention; zero would divide by zero).
    for (int i = 1; i <= n; ++i) s.mu(i) = 0.0;
    return;
  }
  const double start = s.l - s.lbeach;
  for (int i = 1; i <= n; ++i) {
    if (s.x(i) < start) {
      s.mu(i) = 0.0;
    } else {
      // With l = 100, lbeach = 20 and x = 90, r is 0.5 and mu a quarter of wbeach. A node beyond l
      // gets r above 1, since nothing caps it.
      const double r = (s.x(i) - s.l + s.lbeach) / s.lbeach;
      s.mu(i) = s.wbeach * (r * r);
    }
  }
}

// Overwrites fps with an increment, so the potential must already be copied into fpsold. Both
// spans need at least nfps1 entries.
void stage_increments(std::span<const double> fpsold, std::span<const double> etaold) {
  FemGlobalModule& s = fem_globalmodule();
  const int n = s.nfps1;
  const double dt = s.dt;
  const double g = s.g;
  if (moving_node_method(s.meth)) {
    for (int i = 1; i <= n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      const SurfaceRates r = moving_node_rates(s.v1(i), s.v2(i), s.eta(i), fpsold[k], etaold[k], s.mu(i), g);
      s.fps(i) = dt * r.fps;
      s.x1(i) = dt * r.x;
      s.y1(i) = dt * r.eta;
    }
  } else {
    // x1 is left untouched here, so it holds no increment of this stage.
    for (int i = 1; i <= n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      const SurfaceRates r =
          fixed_node_rates(s.v1(i), s.v2(i), s.etax(i), s.eta(i), fpsold[k], etaold[k], s.mu(i), g);
      s.fps(i) = dt * r.fps;
      s.y1(i) = dt * r.eta;
    }
  }
}

void copy_step_start(const bool moving, const std::span<double> x, const std::span<double> eta,
                     const std::span<double> fps) {
  const FemGlobalModule& s = fem_globalmodule();
  for (int i = 1; i <= s.nfps1; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    // For fixed-node methods x may be an empty span, as save_step_start passes it.
    if (moving) x[k] = s.x(i);
    eta[k] = s.eta(i);
    fps[k] = s.fps(i);
  }
}

void put_back_step_start(const bool moving, const std::span<const double> x, const std::span<const double> eta) {
  FemGlobalModule& s = fem_globalmodule();
  for (int i = 1; i <= s.nfps1; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    if (moving) s.x(i) = x[k];
    s.eta(i) = eta[k];
  }
}

StepStart save_step_start() {
  FemGlobalModule& s = fem_globalmodule();
  const int n = s.nfps1;
  StepStart start;
  start.moving = moving_node_method(s.meth);
  // A negative count would convert to a huge unsigned size.
  const std::size_t nn = static_cast<std::size_t>(n > 0 ? n : 0);
  start.x.resize(start.moving ? nn : 0);
  start.eta.resize(nn);
  start.fps.resize(nn);
  copy_step_start(start.moving, start.x, start.eta, start.fps);
  // The start time lives in the shared module, not in StepStart, so a second save before the
  // restore replaces it.
  s.ts = s.ti;
  return start;
}

void restore_step_start(const StepStart& start, int half_steps) {
  FemGlobalModule& s = fem_globalmodule();
  put_back_step_start(start.moving, start.x, start.eta);
  // t has no saved copy: if it went from 7 to 9 since the save, half_steps must be 2.
  s.t = s.t - half_steps;
  s.ti = s.ts;
}

}  // namespace qv
