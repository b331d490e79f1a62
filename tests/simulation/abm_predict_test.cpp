// The Adams-Bashforth-Moulton predictor-corrector: its start-up history and
// its first predictor step with potential solves of the test's own, and its
// orders of accuracy with the real field solver.
#include "simulation/abm_predict.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "coupling_support.hpp"
#include "fieldsolver/matrix_details.hpp"
#include "fieldsolver/meshingdep.hpp"
#include "runtime/files.hpp"
#include "simulation/input_femdata.hpp"
#include "simulation/time_step_loop.hpp"
#include "simulation/update_fem.hpp"
#include "startup_support.hpp"
#include "support/steploop_support.hpp"

namespace {

using qvtest::numbers;

// What a potential solve saw and the velocities it returned.
struct Solve {
  int t;
  double ti;
  std::vector<double> x, eta, fps, u, w, s;
};
std::vector<Solve> solves;

// Velocities that depend on the state, so that every solve differs.
void state_solve() {
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  Solve r{s.t, s.ti, {}, {}, {}, {}, {}, {}};
  for (int i = 1; i <= s.nx + 1; ++i) {
    s.v1(i) = 0.3 * s.fps(i) + 0.01 * i;
    s.v2(i) = 2.0 * s.fps(i) - 0.5 * s.eta(i);
    s.etax(i) = 0.2 + 0.05 * i + s.eta(i);
    r.x.push_back(s.x(i));
    r.eta.push_back(s.eta(i));
    r.fps.push_back(s.fps(i));
    r.u.push_back(s.v1(i));
    r.w.push_back(s.v2(i));
    r.s.push_back(s.etax(i));
  }
  solves.push_back(r);
}

void no_solve() {}

// A small "ABM" tank as the settings reader leaves it, with a beach over its
// second half and a surface that is not at rest.
qv::FemGlobalModule& abm_tank(const char* meth, int ncycle) {
  qv::FemGlobalModule& s = qvtest::small_tank(6, 2, 4.0);
  s.meth = meth;
  s.tmeth = "ABM";
  s.ncycle = ncycle;
  s.selfstarter = 5;
  s.lbeach = 2.0;
  s.wbeach = 2.0;
  for (int i = 1; i <= 7; ++i) {
    s.eta(i) = 0.01 * i;
    s.fps(i) = 0.02 * (i - 3);
  }
  qv::AbmStorage& abm = qv::abm_storage();
  for (qv::Array2<double>* h : {&abm.oldfps, &abm.oldv1, &abm.oldv2}) h->allocate(7, 3);
  for (qv::Array1<double>* a : {&abm.curps, &abm.ips, &abm.xco, &abm.yco}) a->allocate(7);
  abm.prev = 0;
  solves.clear();
  return s;
}

// One step of the loop without its output: the integrator and the
// end-of-step update.
void step(qv::FemGlobalModule& s) {
  qv::integrate_step(state_solve, no_solve);
  qv::update_fem();
  ++s.mcycle;
}

// The beach damping at the abscissa x, written out.
double damping(const qv::FemGlobalModule& s, double x) {
  const double r = (x - s.l + s.lbeach) / s.lbeach;
  return x < s.l - s.lbeach ? 0.0 : s.wbeach * r * r;
}

// The rates by the free-surface conditions, written out.
struct Rates {
  double fps, x, eta;
};
Rates rates(bool moving, double u, double w, double sl, double eta, double phi0, double eta0, double mu) {
  const double g = 9.81;
  if (moving) return {0.5 * (u * u + w * w) - g * eta - mu * phi0, u, w - mu * eta0};
  return {-g * eta - 0.5 * (u * u - w * w) - u * w * sl - mu * phi0, u, w - u * sl - mu * eta0};
}

// A start-up level: the undamped rates of the step-start solve r.
Rates startup_level(bool moving, const Solve& r, std::size_t k) {
  return rates(moving, r.u[k], r.w[k], r.s[k], r.eta[k], 0.0, 0.0, 0.0);
}

void expect_level(int level, const Rates& want, int i, const std::string& what) {
  const qv::AbmStorage& abm = qv::abm_storage();
  EXPECT_DOUBLE_EQ(abm.oldfps(i, level), want.fps) << what << " node " << i;
  EXPECT_DOUBLE_EQ(abm.oldv1(i, level), want.x) << what << " node " << i;
  EXPECT_DOUBLE_EQ(abm.oldv2(i, level), want.eta) << what << " node " << i;
}

// Each start-up step gives one level, the derivatives at its start; after
// four start-up steps the history holds those of steps 2, 3 and 4.  At the
// first predictor step the current derivative is formed from the last inner
// solve of step 4 as the corrector forms it, with the damping at the
// step's abscissae acting on its fps and eta; the shift then makes it
// level 3.  A run that ends before three levels fill them with the newest
// and says so.
TEST(AbmPredict, StartUpHistoryAndTheFirstPredictorStep) {
  struct Case {
    const char* meth;
    int ncycle;
  };
  const Case cases[] = {{"LAN", 6}, {"EUL", 6}, {"SIGL", 6}, {"LAN", 1}, {"EUL", 2}, {"LAN", 3}};
  for (const Case& c : cases) {
    const std::string what = std::string(c.meth) + ", ncycle " + std::to_string(c.ncycle);
    qv::FemGlobalModule& s = abm_tank(c.meth, c.ncycle);
    const bool moving = qv::moving_node_method(s.meth);
    const qv::AbmStorage& abm = qv::abm_storage();
    s.mcycle = 1;
    const int startup = c.ncycle < 4 ? c.ncycle : 4;
    rt::console().flush();
    testing::internal::CaptureStdout();
    for (int m = 1; m <= startup; ++m) step(s);
    rt::console().flush();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(solves.size(), 4U * startup) << what;  // start-up steps are Runge-Kutta steps
    EXPECT_EQ(abm.prev, startup) << what;

    // Level k holds the step-start rates of step first + k - 1; a short run
    // repeats its newest level.
    const int first = startup == 4 ? 2 : 1;
    for (int level = 1; level <= 3; ++level) {
      const int m = std::min(first + level - 1, startup);
      for (int i = 1; i <= 7; ++i) {
        expect_level(level, startup_level(moving, solves[4 * (m - 1)], i - 1), i,
                     what + ", level " + std::to_string(level));
      }
    }
    const bool warned = out.find(" WARNING: THE ABM HISTORY HOLDS") != std::string::npos;
    EXPECT_EQ(warned, c.ncycle <= 2) << what << "\n" << out;
    if (warned) {
      EXPECT_NE(out.find(" WARNING: THE ABM HISTORY HOLDS           " + std::to_string(c.ncycle) +
                         " OF ITS 3 LEVELS AT THE LAST STEP\n THE NEWEST LEVEL FILLS THE OTHERS IN THE CONTINUATION FILE\n"),
                std::string::npos)
          << out;
    }
    if (c.ncycle < 5) continue;

    // Step 5, the first predictor step.
    const Solve last = solves.back();  // last inner solve of step 4
    std::vector<Rates> current;
    for (int i = 1; i <= 7; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      current.push_back(
          rates(moving, last.u[k], last.w[k], last.s[k], s.eta(i), s.fps(i), s.eta(i), damping(s, s.x(i))));
    }
    EXPECT_GT(s.x(7), s.l - s.lbeach);  // some nodes are damped
    const std::vector<Rates> L3 = [&] {
      std::vector<Rates> r;
      for (int i = 1; i <= 7; ++i) r.push_back({abm.oldfps(i, 3), abm.oldv1(i, 3), abm.oldv2(i, 3)});
      return r;
    }();
    const std::vector<double> fps5(s.fps.data(), s.fps.data() + 7), eta5(s.eta.data(), s.eta.data() + 7);
    step(s);
    ASSERT_EQ(solves.size(), 4U * 4U + 1U) << what;  // one solve in a predictor-corrector step
    const Solve& predicted = solves.back();
    for (int i = 1; i <= 7; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      expect_level(1, startup_level(moving, solves[4 * 2], k), i, what + ", step 5 level 1");
      expect_level(2, L3[k], i, what + ", step 5 level 2");
      expect_level(3, current[k], i, what + ", step 5 level 3 (curps, v1, v2)");
      // The corrector leaves the derivative at the predicted state, damped at
      // the predicted abscissae on the step-start values.
      const Rates next = rates(moving, predicted.u[k], predicted.w[k], predicted.s[k], predicted.eta[k], fps5[k],
                               eta5[k], damping(s, predicted.x[k]));
      EXPECT_DOUBLE_EQ(abm.curps(i), next.fps) << what << ", step 5 node " << i;
      EXPECT_DOUBLE_EQ(s.v2(i), next.eta) << what << ", step 5 node " << i;
    }
  }
}

// A solve that records the state it sees and returns the velocities u, w
// and the slope sl at every node.
void uniform_solve(double u, double w, double sl) {
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  Solve r{s.t, s.ti, {}, {}, {}, {}, {}, {}};
  for (int i = 1; i <= s.nx + 1; ++i) {
    r.x.push_back(s.x(i));
    r.eta.push_back(s.eta(i));
    r.fps.push_back(s.fps(i));
    s.v1(i) = u;
    s.v2(i) = w;
    s.etax(i) = sl;
  }
  solves.push_back(r);
}

// A solve that returns the same velocities everywhere (slope 0).
constexpr double U = 0.1, W = -0.2;
void constant_solve() { uniform_solve(U, W, 0.0); }

// When every history level, the current derivative and the derivative at
// the predicted state are the same f, predictor and corrector both take the
// step ips + dt*f (the weights sum to one).  The step's solve sees the
// predicted state, with t and ti at the step start; afterwards x and eta
// are back.  Fixed-node methods never write x1 or x.
TEST(AbmPredict, EqualDerivativesGiveOneEulerStep) {
  for (const char* meth : {"LAN", "EUL"}) {
    qv::FemGlobalModule& s = abm_tank(meth, 10);
    const bool moving = qv::moving_node_method(s.meth);
    qv::AbmStorage& abm = qv::abm_storage();
    const double dt = s.dt, g = 9.81;
    s.lbeach = -1.0;
    s.selfstarter = 1;
    s.mcycle = 2;  // a later predictor step: the current derivative is the corrector's
    s.t = 3;
    s.ti = 0.05;
    s.x1.fill(-7.0);
    const std::vector<double> x0(s.x.data(), s.x.data() + 7), eta0(s.eta.data(), s.eta.data() + 7),
        fps0(s.fps.data(), s.fps.data() + 7);
    // f of each node: the rates that the velocities give at the predicted
    // elevation eta + dt*W.
    std::vector<double> F(7);
    for (int i = 1; i <= 7; ++i) {
      const double eta = eta0[i - 1] + dt * W;
      F[i - 1] = moving ? 0.5 * (U * U + W * W) - g * eta : -g * eta - 0.5 * (U * U - W * W);
      for (int k = 1; k <= 3; ++k) {
        abm.oldfps(i, k) = F[i - 1];
        abm.oldv1(i, k) = U;
        abm.oldv2(i, k) = W;
      }
      abm.curps(i) = F[i - 1];
      s.v1(i) = U;
      s.v2(i) = W;
    }
    qv::integrate_step(constant_solve, no_solve);
    ASSERT_EQ(solves.size(), 1U) << meth;
    const Solve& seen = solves[0];  // the predicted state
    EXPECT_EQ(seen.t, 3) << meth;
    EXPECT_EQ(seen.ti, 0.05) << meth;
    for (int i = 1; i <= 7; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      const std::string node = std::string(meth) + " node " + std::to_string(i);
      EXPECT_NEAR(seen.fps[k], fps0[k] + dt * F[k], 1e-15) << node;
      EXPECT_NEAR(seen.eta[k], eta0[k] + dt * W, 1e-15) << node;
      EXPECT_NEAR(seen.x[k], moving ? x0[k] + dt * U : x0[k], 1e-15) << node;
      EXPECT_NEAR(s.fps(i), fps0[k] + dt * F[k], 1e-15) << node;
      EXPECT_NEAR(s.y1(i), eta0[k] + dt * W, 1e-15) << node;
      if (moving) {
        EXPECT_NEAR(s.x1(i), x0[k] + dt * U, 1e-15) << node;
      } else {
        EXPECT_EQ(seen.x[k], x0[k]) << node;
        EXPECT_EQ(s.x1(i), -7.0) << node;
      }
      EXPECT_EQ(s.x(i), x0[k]) << node;
      EXPECT_EQ(s.eta(i), eta0[k]) << node;
    }
    EXPECT_EQ(s.t, 3) << meth;
    EXPECT_EQ(s.ti, 0.05) << meth;
  }
}

// A solve on the predicted state that returns u = 0.5, w = 0.3 and the slope
// 0.1 everywhere.
void hand_solve() { uniform_solve(0.5, 0.3, 0.1); }

// The predictor's and the corrector's weights against hand values, with
// levels that differ: L1, L2, L3 of fps 1, 2, 4 and its current derivative 8,
// a tenth of those for x and minus a hundredth for eta; dt = 0.24, so
// dt/24 = 0.01 and dt/12 = 0.02; no beach.
//   predictor, moving-node: fps + 0.01*(55*8 - 59*4 + 37*2 - 9*1) = fps + 2.69,
//     x + 0.269, eta - 0.0269;
//   predictor, fixed-node (levels only): fps + 0.02*(23*4 - 16*2 + 5*1) =
//     fps + 1.30, eta + 0.02*(-0.92 + 0.32 - 0.05) = eta - 0.013;
//   shifted levels 2, 4, 8; corrector fps + 0.01*(2 - 5*4 + 19*8 + 9*r) with
//     r = 0.5*(0.25 + 0.09) - g*eta (moving) or -g*eta - 0.5*(0.25 - 0.09) -
//     0.5*0.3*0.1 (fixed) at the predicted eta; x + 0.01*(0.2 - 2 + 15.2 +
//     9*0.5) = x + 0.179; eta + 0.01*(-0.02 + 0.2 - 1.52 + 9*w') with the
//     elevation rate w' = 0.3 (moving) or 0.3 - 0.5*0.1 = 0.25 (fixed).
TEST(AbmPredict, WeightsAgainstHandValues) {
  for (const char* meth : {"LAN", "EUL"}) {
    SCOPED_TRACE(meth);
    qv::FemGlobalModule& s = abm_tank(meth, 10);
    const bool moving = qv::moving_node_method(s.meth);
    qv::AbmStorage& abm = qv::abm_storage();
    s.dt = 0.24;
    s.lbeach = -1.0;
    s.selfstarter = 1;
    s.mcycle = 2;  // a later predictor step: curps, v1, v2 stand as the corrector left them
    s.x1.fill(-7.0);
    const double level[3] = {1.0, 2.0, 4.0};
    for (int i = 1; i <= 7; ++i) {
      for (int k = 1; k <= 3; ++k) {
        abm.oldfps(i, k) = level[k - 1];
        abm.oldv1(i, k) = 0.1 * level[k - 1];
        abm.oldv2(i, k) = -0.01 * level[k - 1];
      }
      abm.curps(i) = 8.0;
      s.v1(i) = 0.8;
      s.v2(i) = -0.08;
      s.etax(i) = 7.0;  // read by neither prediction
    }
    const std::vector<double> x0(s.x.data(), s.x.data() + 7), eta0(s.eta.data(), s.eta.data() + 7),
        fps0(s.fps.data(), s.fps.data() + 7);
    qv::integrate_step(hand_solve, no_solve);
    ASSERT_EQ(solves.size(), 1U);
    const Solve& seen = solves[0];
    constexpr double tol = 1e-12;
    for (int i = 1; i <= 7; ++i) {
      SCOPED_TRACE(i);
      const std::size_t k = static_cast<std::size_t>(i - 1);
      EXPECT_NEAR(seen.fps[k], fps0[k] + (moving ? 2.69 : 1.30), tol);
      EXPECT_NEAR(seen.x[k], x0[k] + (moving ? 0.269 : 0.0), tol);
      EXPECT_NEAR(seen.eta[k], eta0[k] + (moving ? -0.0269 : -0.013), tol);
      for (int l = 1; l <= 3; ++l) {
        const double shifted = l < 3 ? level[l] : 8.0;
        EXPECT_NEAR(abm.oldfps(i, l), shifted, tol);
        EXPECT_NEAR(abm.oldv1(i, l), 0.1 * shifted, tol);
        EXPECT_NEAR(abm.oldv2(i, l), -0.01 * shifted, tol);
      }
      const double r = moving ? 0.17 - 9.81 * seen.eta[k] : -9.81 * seen.eta[k] - 0.095;
      EXPECT_NEAR(abm.curps(i), r, tol);
      EXPECT_NEAR(s.fps(i), fps0[k] + 0.01 * (134.0 + 9.0 * r), tol);
      EXPECT_NEAR(s.v2(i), moving ? 0.3 : 0.25, tol);
      EXPECT_NEAR(s.y1(i), eta0[k] + (moving ? 0.0136 : 0.0091), tol);
      if (moving) {
        EXPECT_NEAR(s.x1(i), x0[k] + 0.179, tol);
      } else {
        EXPECT_EQ(s.x1(i), -7.0);
      }
    }
  }
}

// Under the Dirichlet coupling of the right wall (nfps1 = nx, the wall
// column at entries nx+1 .. nx+nz+1 of the Dirichlet lists) the predictor
// moves surface nodes 1 .. nx only, but shifts the history of all nx+1:
// level 3 of the wall's surface node takes the derivative that the coupling
// hook left in curps, v1 and v2, which its next call advances that node with.
// The wall's entries of fps, its x and eta are the hook's and stay.  Levels
// as in WeightsAgainstHandValues on nodes 1 .. nx, levels of their own at
// the wall.
TEST(AbmPredict, DirichletCouplingShiftsTheWallNodesHistoryToo) {
  for (const char* meth : {"LAN", "EUL"}) {
    SCOPED_TRACE(meth);
    qv::FemGlobalModule& s = abm_tank(meth, 10);
    coupletest::append_wall_nodes(s, 0.37);
    const bool moving = qv::moving_node_method(s.meth);
    qv::AbmStorage& abm = qv::abm_storage();
    const int nx = s.nx, wall = nx + 1;
    ASSERT_EQ(s.nfps1, nx);
    s.dt = 0.24;
    s.lbeach = -1.0;
    s.selfstarter = 1;
    s.mcycle = 2;  // a later predictor step: curps, v1, v2 stand as the corrector and the hook left them
    s.x1.fill(-7.0);
    s.y1.fill(-8.0);
    const double level[3] = {1.0, 2.0, 4.0}, wall_level[3] = {10.0, 20.0, 40.0};
    for (int i = 1; i <= wall; ++i) {
      const double* l = i == wall ? wall_level : level;
      for (int k = 1; k <= 3; ++k) {
        abm.oldfps(i, k) = l[k - 1];
        abm.oldv1(i, k) = 0.1 * l[k - 1];
        abm.oldv2(i, k) = -0.01 * l[k - 1];
      }
      abm.curps(i) = i == wall ? -3.5 : 8.0;
      s.v1(i) = i == wall ? 0.25 : 0.8;
      s.v2(i) = i == wall ? -0.125 : -0.08;
    }
    const std::vector<double> x0(s.x.data(), s.x.data() + wall), eta0(s.eta.data(), s.eta.data() + wall),
        fps0(s.fps.data(), s.fps.data() + s.nfps);
    qv::abm_predict();
    constexpr double tol = 1e-12;
    for (int i = 1; i <= wall; ++i) {
      SCOPED_TRACE(i);
      const std::size_t k = static_cast<std::size_t>(i - 1);
      const double* l = i == wall ? wall_level : level;
      const double newest[3] = {abm.curps(i), s.v1(i), s.v2(i)};
      EXPECT_EQ(newest[0], i == wall ? -3.5 : 8.0);
      for (int m = 1; m <= 2; ++m) {
        EXPECT_EQ(abm.oldfps(i, m), l[m]);
        EXPECT_EQ(abm.oldv1(i, m), 0.1 * l[m]);
        EXPECT_EQ(abm.oldv2(i, m), -0.01 * l[m]);
      }
      EXPECT_EQ(abm.oldfps(i, 3), newest[0]);
      EXPECT_EQ(abm.oldv1(i, 3), newest[1]);
      EXPECT_EQ(abm.oldv2(i, 3), newest[2]);
      if (i == wall) {
        EXPECT_EQ(s.x(i), x0[k]);
        EXPECT_EQ(s.eta(i), eta0[k]);
        EXPECT_EQ(s.x1(i), -7.0);
        EXPECT_EQ(s.y1(i), -8.0);
      } else {
        EXPECT_NEAR(s.fps(i), fps0[k] + (moving ? 2.69 : 1.30), tol);
        EXPECT_NEAR(s.x(i), x0[k] + (moving ? 0.269 : 0.0), tol);
        EXPECT_NEAR(s.eta(i), eta0[k] + (moving ? -0.0269 : -0.013), tol);
      }
    }
    for (int i = wall; i <= s.nfps; ++i) EXPECT_EQ(s.fps(i), fps0[static_cast<std::size_t>(i - 1)]) << "entry " << i;
  }
  qv::reset_model_state();
}

// The surface (x, eta, fps of every node, in that order) after `steps` steps
// of the tank that `settings` describes, with the real solves, run in a
// child process; `prepare` may change the initial state after start-up, and
// `files` are written beside the settings.
std::vector<double> surface_after(qvtest::Settings settings, int steps, const std::function<void()>& prepare,
                                  const std::vector<std::pair<std::string, std::string>>& files = {}) {
  qvtest::ScratchDir dir;
  settings.ncycle = std::to_string(steps + 1);  // no last-step pause
  qvtest::write_file(dir.file("FEMINPUT.dat"), settings.text());
  for (const auto& [name, text] : files) qvtest::write_file(dir.file(name), text);
  const qvtest::RunResult r = qvtest::run_in_child([&] {
    qv::reset_model_state();
    qv::input_femdata();
    qv::FemGlobalModule& s = qv::fem_globalmodule();
    if (prepare) prepare();
    qv::meshingdep(s.node, s.nx, s.nz, s.alpha, s.slopeab, s.slopebb, s.slopecb, s.slopedb, s.eta, s.x, s.h, s.h0,
                   s.coord, s.bedcase);
    qv::matrix_details();
    for (s.mcycle = 1; s.mcycle <= steps; ++s.mcycle) qv::time_step();
    rt::OutFile::flush_all();
    std::FILE* f = std::fopen("surface.txt", "w");
    for (const qv::Array1<double>* a : {&s.x, &s.eta, &s.fps}) {
      for (int i = 1; i <= s.nx + 1; ++i) std::fprintf(f, "%a\n", (*a)(i));
    }
    std::fclose(f);
  });
  EXPECT_EQ(r.exit_status, 0) << r.err << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  std::vector<double> v;
  if (r.exit_status == 0) {
    for (const std::string& line : qvtest::lines_of(qvtest::read_file(dir.file("surface.txt")))) {
      v.push_back(numbers(line).at(0));
    }
  }
  return v;
}

double max_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0.0;
  for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) d = std::max(d, std::fabs(a[k] - b[k]));
  return a.size() == b.size() && !a.empty() ? d : INFINITY;
}

// A flat tank 2 m long and 0.5 m deep, 16 cells by 4, no beach, no
// regridding, paddle at rest, stepped by "ABM".
qvtest::Settings accuracy_tank(const char* method) {
  qvtest::Settings s;
  s.depths = "0.5 0.5";
  s.length = "2.0";
  s.rec10 = "0.0 0.0";  // regular wave of no stroke: the paddle stays at rest
  s.rec11 = "5.3";
  s.rec14 = "0.0 10.0 100000";
  s.smiter = "0";
  s.method = method;
  s.lbeach = "-1.0";
  s.nx = "16";
  s.nz = "4";
  s.gauges = "0.0 0.5 1.0 1.5 0.25 0.75";
  s.tmeth = "ABM";
  s.sections = "1.0 1.0 0 2";
  s.press = {};
  return s;
}

// One wave length of a standing wave over the tank, at its crest, still.
void standing_wave() {
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  for (int i = 1; i <= s.nx + 1; ++i) s.eta(i) = 0.01 * std::cos(M_PI * s.x(i));
}

// Orders of accuracy in time, from runs to the same time at dt, dt/2, dt/4
// (the differences of successive runs fall by 2^p): fourth order for a
// moving-node method where the paddle's velocity does not change in time
// (the predicted-state solve takes the step-start paddle velocity), no
// beach and no regridding; second order for a fixed-node method, whose
// predictor lags a step.
TEST(AbmPredict, OrdersOfAccuracy) {
  struct Case {
    const char* what;
    const char* method;
    bool paddle_moves;  // at constant speed: a linear-displacement time series
    double order;
  };
  const Case cases[] = {
      {"LAN, standing wave", "1", false, 4.0},
      {"LAN, paddle at constant speed", "1", true, 4.0},
      {"EUL, standing wave", "5", false, 2.0},
  };
  for (const Case& c : cases) {
    qvtest::Settings s = accuracy_tank(c.method);
    std::vector<std::pair<std::string, std::string>> files;
    if (c.paddle_moves) {
      s.series("paddle.txt", "1.0");
      files = {{"paddle.txt", "2\n-1.0 -0.02\n10.0 0.2\n"}};
    }
    const double T = 1.0, dt = 0.005;
    std::vector<std::vector<double>> runs;
    for (int n = 1; n <= 4; n *= 2) {
      s.dt = std::to_string(dt / n);
      const int steps = static_cast<int>(std::lround(T / (dt / n)));
      runs.push_back(surface_after(s, steps, c.paddle_moves ? nullptr : standing_wave, files));
    }
    const double d1 = max_difference(runs[0], runs[1]), d2 = max_difference(runs[1], runs[2]);
    const double p = std::log2(d1 / d2);
    EXPECT_NEAR(p, c.order, 0.3) << c.what << ": differences " << d1 << ", " << d2;
  }
}

// On a regular wave the paddle accelerates, and the solve on the predicted
// state takes the paddle velocity of the step start: "ABM" then follows
// "RK4" to within O(dt), the difference halving with the time step.
TEST(AbmPredict, FollowsRk4OnARegularWave) {
  qvtest::Settings s = accuracy_tank("1");
  s.rec10 = "0.01 0.01";
  s.rec11 = "6.283185307179586";
  const double T = 1.5;
  std::vector<double> d, largest;
  for (const double dt : {0.005, 0.0025}) {
    s.dt = std::to_string(dt);
    const int steps = static_cast<int>(std::lround(T / dt));
    s.tmeth = "RK4";
    const std::vector<double> rk4 = surface_after(s, steps, nullptr);
    s.tmeth = "ABM";
    const std::vector<double> abm = surface_after(s, steps, nullptr);
    d.push_back(max_difference(rk4, abm));
    double m = 0.0;
    for (std::size_t k = rk4.size() / 3; k < rk4.size(); ++k) m = std::max(m, std::fabs(rk4[k]));
    largest.push_back(m);
  }
  EXPECT_NEAR(d[0] / d[1], 2.0, 0.2) << "differences " << d[0] << ", " << d[1];
  EXPECT_LT(d[0], 0.05 * largest[0]) << "largest value " << largest[0];
}

}  // namespace
