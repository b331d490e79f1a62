// Both Runge-Kutta integrators, driven by potential solves of the test's own
// that record what each inner solve sees.
#include "simulation/rk4thorder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulation/rk2ndorder.hpp"
#include "support/steploop_support.hpp"

namespace {

// Snapshot of the model state at the entry of one solve. The vectors are 0-based, so node i of the
// model is element i-1 here.
struct Seen {
  int t;
  double ti;
  std::vector<double> x, eta, fps;
};
std::vector<Seen> seen;

// Velocity fields of the fake solves.
enum class Field { rest, constant, oscillator };
// fake_solve takes no arguments, so the field and its coefficients reach it through these globals.
// They are read when the solve runs: a value changed later leaves v1 and v2 as they were until the
// next solve.
Field field = Field::rest;
double U = 0.0, W = 0.0, kw = 0.0;

// Records the state first, then overwrites the velocities. Only the oscillator's velocity depends
// on the potential, so only there does a wrong stage potential change the next stage's slope.
void fake_solve() {
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  Seen r{s.t, s.ti, {}, {}, {}};
  for (int i = 1; i <= s.nx + 1; ++i) {
    r.x.push_back(s.x(i));
    r.eta.push_back(s.eta(i));
    r.fps.push_back(s.fps(i));
  }
  seen.push_back(r);
  for (int i = 1; i <= s.nx + 1; ++i) {
    switch (field) {
      case Field::rest: s.v1(i) = 0.0; s.v2(i) = 0.0; break;
      case Field::constant: s.v1(i) = U; s.v2(i) = W; break;
      case Field::oscillator: s.v1(i) = 0.0; s.v2(i) = kw * s.fps(i); break;
    }
    s.etax(i) = 0.0;
  }
}

using Integrator = void (*)(qv::PotentialSolve);
// inner is the number of solves the integrator makes itself. It is one less than the number of
// stages, because the first stage uses the velocities the caller's solve left behind.
struct Scheme {
  const char* name;
  Integrator step;
  int inner;
};
const Scheme schemes[] = {{"RK4", qv::rk4thorder, 3}, {"RK2", qv::rk2ndorder, 1}};

// Leaves v1 and v2 valid for the first stage and the record empty, so that seen then holds the
// integrator's own solves alone. A test that changes the state or the coefficients afterwards must
// solve again if the velocities depend on them.
qv::FemGlobalModule& start(const char* meth, Field f) {
  qv::FemGlobalModule& s = qvtest::small_tank(4, 2, 4.0);
  s.meth = meth;
  s.t = 7;
  s.ti = 0.3;
  field = f;
  seen.clear();
  fake_solve();  // the main program's solve on the step-start state
  seen.clear();
  return s;
}

TEST(RungeKutta, RestStaysAtRest) {
  for (const Scheme& sc : schemes) {
    for (const char* meth : {"LAN", "EUL"}) {
      qv::FemGlobalModule& s = start(meth, Field::rest);
      // A marker no node position can equal, which shows whether the step wrote x1.
      s.x1.fill(-7.0);
      sc.step(fake_solve);
      for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(s.fps(i), 0.0) << sc.name << meth;
        EXPECT_EQ(s.y1(i), 0.0) << sc.name << meth;
        EXPECT_EQ(s.eta(i), 0.0) << sc.name << meth;
        EXPECT_EQ(s.x(i), (i - 1) * 1.0) << sc.name << meth;
        // Fixed-node methods never write x1.
        EXPECT_EQ(s.x1(i), std::string(meth) == "LAN" ? s.x(i) : -7.0) << sc.name << meth;
      }
    }
  }
}

TEST(RungeKutta, StageTimesIndicesAndStatesOfTheInnerSolves) {
  for (const Scheme& sc : schemes) {
    qv::FemGlobalModule& s = start("LAN", Field::constant);
    U = 0.4;
    W = -0.2;
    // U and W were set after start had solved, so the first stage would otherwise run on the old
    // velocities. The changes to node 3 below need no further solve, as a constant field ignores
    // them.
    fake_solve();
    seen.clear();
    s.eta(3) = 0.01;
    s.fps(3) = 0.02;
    const double dt = s.dt, ts = s.ti;
    sc.step(fake_solve);
    ASSERT_EQ(static_cast<int>(seen.size()), sc.inner) << sc.name;
    // Expected values per inner solve: two at the half step, then one at the full step. RK2 makes
    // a single solve and is compared with the first entries only.
    const int want_t[] = {8, 8, 9};
    const double want_ti[] = {ts + dt / 2.0, ts + dt / 2.0, ts + dt};
    const double f[] = {0.5, 0.5, 1.0};
    for (int k = 0; k < sc.inner; ++k) {
      EXPECT_EQ(seen[k].t, want_t[k]) << sc.name << " solve " << k + 1;
      EXPECT_DOUBLE_EQ(seen[k].ti, want_ti[k]) << sc.name << " solve " << k + 1;
      // Every stage of a constant field has the same increments.
      EXPECT_DOUBLE_EQ(seen[k].x[2], 2.0 + f[k] * dt * U) << sc.name << " solve " << k + 1;
      EXPECT_DOUBLE_EQ(seen[k].eta[2], 0.01 + f[k] * dt * W) << sc.name << " solve " << k + 1;
    }
    // The stages move time, index, elevation and position for the solves, yet the step must put
    // them all back; the results are in x1 and y1.
    EXPECT_EQ(s.t, 7) << sc.name;
    EXPECT_EQ(s.ti, ts) << sc.name;
    EXPECT_DOUBLE_EQ(s.eta(3), 0.01) << sc.name;
    EXPECT_DOUBLE_EQ(s.x(3), 2.0) << sc.name;
    for (int i = 1; i <= 5; ++i) {
      EXPECT_DOUBLE_EQ(s.x1(i), s.x(i) + dt * U) << sc.name;
      EXPECT_DOUBLE_EQ(s.y1(i), s.eta(i) + dt * W) << sc.name;
    }
  }
}

// eta' = k*phi, phi' = (k*phi)^2/2 - g*eta: the moving-node conditions with
// w = k*phi and u = 0; compared with the textbook schemes.
TEST(RungeKutta, MatchesTheTextbookSchemesOnAnOscillator) {
  struct Y { double eta, phi; };
  const double g = 9.81;
  kw = 3.0;
  // At the start values below, eta' = 3 * -0.03 = -0.09 and phi' = 0.5 * 0.0081 - 9.81 * 0.05 =
  // -0.48645.
  const auto f = [&](Y y) { return Y{kw * y.phi, 0.5 * (kw * y.phi) * (kw * y.phi) - g * y.eta}; };
  const auto axpy = [](Y y, double a, Y k) { return Y{y.eta + a * k.eta, y.phi + a * k.phi}; };
  for (const Scheme& sc : schemes) {
    qv::FemGlobalModule& s = start("LAN", Field::oscillator);
    s.dt = 0.02;
    const Y y0{0.05, -0.03};
    for (int i = 1; i <= 5; ++i) { s.eta(i) = y0.eta; s.fps(i) = y0.phi; }
    // The velocity follows the potential just set, so the first slope needs this solve.
    fake_solve();
    sc.step(fake_solve);
    const double h = s.dt;
    Y want;
    if (sc.inner == 3) {
      const Y k1 = f(y0), k2 = f(axpy(y0, h / 2, k1)), k3 = f(axpy(y0, h / 2, k2)), k4 = f(axpy(y0, h, k3));
      want = Y{y0.eta + h * (k1.eta + 2 * k2.eta + 2 * k3.eta + k4.eta) / 6,
               y0.phi + h * (k1.phi + 2 * k2.phi + 2 * k3.phi + k4.phi) / 6};
    } else {
      // The midpoint rule: the slope at the half step carries the whole step.
      want = axpy(y0, h, f(axpy(y0, h / 2, f(y0))));
    }
    // All five nodes start alike, so node 3 stands for the others. The new elevation is in y1,
    // while the potential is updated in place.
    EXPECT_NEAR(s.y1(3), want.eta, 1e-15) << sc.name;
    EXPECT_NEAR(s.fps(3), want.phi, 1e-15) << sc.name;
    EXPECT_EQ(s.eta(3), y0.eta) << sc.name;
  }
}

// Damping acts on the step-start values in every stage: with no flow,
// eta' = -mu*eta0 over the whole step.
TEST(RungeKutta, DampingActsOnTheStepStartValues) {
  for (const Scheme& sc : schemes) {
    qv::FemGlobalModule& s = start("EUL", Field::rest);
    s.lbeach = 4.0;  // the whole tank; node 5 at the wall gets wbeach
    s.wbeach = 2.0;
    s.eta(5) = 0.1;
    s.fps(5) = 0.0;
    sc.step(fake_solve);
    // Damping the stage values instead would add a term in dt squared: for RK2, 0.1 * (1 - 2*dt +
    // 2*dt*dt).
    EXPECT_DOUBLE_EQ(s.y1(5), 0.1 - s.dt * 2.0 * 0.1) << sc.name;
    EXPECT_DOUBLE_EQ(s.mu(5), 2.0) << sc.name;
    EXPECT_EQ(s.mu(1), 0.0) << sc.name;
  }
}

}  // namespace
