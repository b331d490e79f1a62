// Adams-Bashforth-Moulton predictor-corrector for the free surface; see
// abm_predict.hpp.
#include "simulation/abm_predict.hpp"

#include "model/fem_globalmodule.hpp"
#include "runtime/files.hpp"
#include "runtime/listio.hpp"
#include "simulation/fsconditions.hpp"

namespace qv {

namespace {

constexpr int levels = 3;

// L1 := L2, L2 := L3 at every node; level 3 is then free for the newest.
void shift_history(AbmStorage& abm) {
  for (Array2<double>* h : {&abm.oldfps, &abm.oldv1, &abm.oldv2}) {
    for (int i = 1; i <= h->rows(); ++i) {
      (*h)(i, 1) = (*h)(i, 2);
      (*h)(i, 2) = (*h)(i, 3);
    }
  }
}

// The rates of the state being evaluated, from the velocities of the latest
// solve, with the damping mu acting on phi0 and eta0.
SurfaceRates rates_at(const FemGlobalModule& s, const bool moving, const int i, const double phi0, const double eta0,
                      const double mu) {
  return moving ? moving_node_rates(s.v1(i), s.v2(i), s.eta(i), phi0, eta0, mu, s.g)
                : fixed_node_rates(s.v1(i), s.v2(i), s.etax(i), s.eta(i), phi0, eta0, mu, s.g);
}

// The current derivative from the latest solve: curps := rate of fps,
// v2 := damped rate of eta (v1, the rate of x, is the solve's own), with mu
// as beach_damping last left it.
void current_derivative(FemGlobalModule& s, AbmStorage& abm, const bool moving, const Array1<double>& phi0,
                        const Array1<double>& eta0) {
  for (int i = 1; i <= s.nfps1; ++i) {
    const SurfaceRates r = rates_at(s, moving, i, phi0(i), eta0(i), s.mu(i));
    abm.curps(i) = r.fps;
    s.v2(i) = r.eta;
  }
}

// One start-up level: the undamped rates of the step-start solve.
void record_startup_level(FemGlobalModule& s, AbmStorage& abm) {
  const bool moving = moving_node_method(s.meth);
  abm.prev = abm.prev + 1;
  if (abm.prev > levels) shift_history(abm);
  const int level = abm.prev < levels ? abm.prev : levels;
  for (int i = 1; i <= s.nfps1; ++i) {
    const SurfaceRates r = rates_at(s, moving, i, 0.0, 0.0, 0.0);
    abm.oldfps(i, level) = r.fps;
    abm.oldv1(i, level) = s.v1(i);
    abm.oldv2(i, level) = r.eta;
  }

  if (s.mcycle == s.ncycle && abm.prev < levels) {
    for (int k = abm.prev + 1; k <= levels; ++k) {
      for (Array2<double>* h : {&abm.oldfps, &abm.oldv1, &abm.oldv2}) {
        for (int i = 1; i <= h->rows(); ++i) (*h)(i, k) = (*h)(i, abm.prev);
      }
    }
    rt::OutFile& con = rt::console();
    rt::list_write(con, "WARNING: THE ABM HISTORY HOLDS", abm.prev, " OF ITS 3 LEVELS AT THE LAST STEP");
    rt::list_write(con, "THE NEWEST LEVEL FILLS THE OTHERS IN THE CONTINUATION FILE");
  }
}

void predict(FemGlobalModule& s, AbmStorage& abm) {
  const bool moving = moving_node_method(s.meth);
  if (s.mcycle == s.selfstarter) {
    beach_damping();
    current_derivative(s, abm, moving, s.fps, s.eta);
  }
  copy_step_start(moving, abm.xco.span(), abm.yco.span(), abm.ips.span());

  const int n = s.nfps1;
  const double dt = s.dt;
  const Array2<double>& F = abm.oldfps;
  const Array2<double>& X = abm.oldv1;
  const Array2<double>& E = abm.oldv2;
  if (moving) {
    for (int i = 1; i <= n; ++i) {
      s.fps(i) = abm.ips(i) + (dt / 24.0) * (55.0 * abm.curps(i) - 59.0 * F(i, 3) + 37.0 * F(i, 2) - 9.0 * F(i, 1));
      s.x1(i) = abm.xco(i) + (dt / 24.0) * (55.0 * s.v1(i) - 59.0 * X(i, 3) + 37.0 * X(i, 2) - 9.0 * X(i, 1));
      s.y1(i) = abm.yco(i) + (dt / 24.0) * (55.0 * s.v2(i) - 59.0 * E(i, 3) + 37.0 * E(i, 2) - 9.0 * E(i, 1));
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      s.fps(i) = abm.ips(i) + (dt / 12.0) * (23.0 * F(i, 3) - 16.0 * F(i, 2) + 5.0 * F(i, 1));
      s.y1(i) = abm.yco(i) + (dt / 12.0) * (23.0 * E(i, 3) - 16.0 * E(i, 2) + 5.0 * E(i, 1));
    }
  }

  shift_history(abm);
  for (int i = 1; i <= s.nx + 1; ++i) {
    abm.oldfps(i, 3) = abm.curps(i);
    abm.oldv1(i, 3) = s.v1(i);
    abm.oldv2(i, 3) = s.v2(i);
  }

  // The step's solve sees the predicted state.
  for (int i = 1; i <= n; ++i) {
    if (moving) s.x(i) = s.x1(i);
    s.eta(i) = s.y1(i);
  }
}

}  // namespace

void abm_predict() {
  FemGlobalModule& s = fem_globalmodule();
  AbmStorage& abm = abm_storage();
  if (s.mcycle < s.selfstarter) {
    record_startup_level(s, abm);
  } else {
    predict(s, abm);
  }
}

void abm_correct() {
  FemGlobalModule& s = fem_globalmodule();
  AbmStorage& abm = abm_storage();
  const bool moving = moving_node_method(s.meth);
  beach_damping();
  current_derivative(s, abm, moving, abm.ips, abm.yco);

  const int n = s.nfps1;
  const double dt = s.dt;
  const Array2<double>& F = abm.oldfps;
  const Array2<double>& X = abm.oldv1;
  const Array2<double>& E = abm.oldv2;
  for (int i = 1; i <= n; ++i) {
    s.fps(i) = abm.ips(i) + (dt / 24.0) * (F(i, 1) - 5.0 * F(i, 2) + 19.0 * F(i, 3) + 9.0 * abm.curps(i));
    if (moving) s.x1(i) = abm.xco(i) + (dt / 24.0) * (X(i, 1) - 5.0 * X(i, 2) + 19.0 * X(i, 3) + 9.0 * s.v1(i));
    s.y1(i) = abm.yco(i) + (dt / 24.0) * (E(i, 1) - 5.0 * E(i, 2) + 19.0 * E(i, 3) + 9.0 * s.v2(i));
  }

  // Back to the step start; the end-of-step update installs x1 and y1.
  put_back_step_start(moving, abm.xco.span(), abm.yco.span());
}

}  // namespace qv
