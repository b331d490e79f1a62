// rk2predicorr: Heun's step against a hand computation, with a potential
// solve of the test's own and with the program's phi_bvp.
#include "simulation/rk2predicorr.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "fieldsolver/phi_bvp.hpp"
#include "fieldsolver/tank_support.hpp"
#include "support/steploop_support.hpp"

namespace {

// What each solve of the step is given.
struct Given {
  int t;
  double ti;
  qv::Array1<double> x, eta, fps;
};
std::vector<Given> given;

// A velocity field that depends on the potential and the position, so that
// each solve of the step gives different velocities.
double velocity_u(double fps, double x) { return 0.8 * fps + 0.1 * x; }
double velocity_w(double fps, double eta) { return -1.3 * fps + 2.0 * eta + 0.05; }

void stub_solve() {
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  given.push_back(Given{s.t, s.ti, s.x, s.eta, s.fps});
  for (int i = 1; i <= s.nx + 1; ++i) {
    s.v1(i) = velocity_u(s.fps(i), s.x(i));
    s.v2(i) = velocity_w(s.fps(i), s.eta(i));
  }
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// A tank of nx x nz cells whose surface is off its even spacing and out of
// rest, with a beach whose damping the step must not use.
qv::FemGlobalModule& moving_surface(int nx, int nz) {
  qv::FemGlobalModule& s = qvtest::small_tank(nx, nz, 4.0, 1.0);
  for (int i = 1; i <= nx + 1; ++i) {
    s.x(i) = s.x(i) + (i > 1 && i <= nx ? 0.03 * std::sin(1.3 * i) : 0.0);
    s.eta(i) = 0.02 * std::cos(0.9 * i);
    s.fps(i) = 0.015 * std::sin(0.7 * i + 0.2);
  }
  s.lbeach = 2.0;
  s.mu.fill(std::numeric_limits<double>::quiet_NaN());
  s.t = 7;
  s.ti = 0.3;
  return s;
}

TEST(Rk2predicorr, PredictorCorrectorAndExplicitUpdateByHand) {
  qv::FemGlobalModule& s = moving_surface(4, 2);
  const int n = s.nx + 1;
  const double g = s.g, dt = s.dt;
  stub_solve();  // the caller's solve on the step-start state
  given.clear();
  const std::vector<double> x0(s.x.data(), s.x.data() + n), eta0(s.eta.data(), s.eta.data() + n),
      fps0(s.fps.data(), s.fps.data() + n), u0(s.v1.data(), s.v1.data() + n), w0(s.v2.data(), s.v2.data() + n);

  qv::rk2predicorr(stub_solve);

  ASSERT_EQ(given.size(), 2U);
  for (const Given& r : given) {
    EXPECT_EQ(r.t, 7);
    EXPECT_EQ(r.ti, 0.3);
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(bits(r.x(k + 1)), bits(x0[k]));
      EXPECT_EQ(bits(r.eta(k + 1)), bits(eta0[k]));
    }
  }
  const auto half_q = [](double u, double w) { return 0.5 * (u * u + w * w); };
  for (int k = 0; k < n; ++k) {
    const int i = k + 1;
    const double r1 = half_q(u0[k], w0[k]) - g * eta0[k];
    const double pred = fps0[k] + dt * r1;
    EXPECT_DOUBLE_EQ(given[0].fps(i), pred) << "node " << i;
    const double r2 = half_q(velocity_u(pred, x0[k]), velocity_w(pred, eta0[k])) - g * eta0[k];
    const double corr = fps0[k] + 0.5 * dt * (r1 + r2);
    EXPECT_DOUBLE_EQ(given[1].fps(i), corr) << "node " << i;
    const double u = velocity_u(corr, x0[k]), w = velocity_w(corr, eta0[k]);
    EXPECT_DOUBLE_EQ(s.v1(i), u);
    EXPECT_DOUBLE_EQ(s.v2(i), w);
    EXPECT_DOUBLE_EQ(s.x1(i), x0[k] + dt * u) << "node " << i;
    EXPECT_DOUBLE_EQ(s.y1(i), eta0[k] + dt * w) << "node " << i;
    EXPECT_DOUBLE_EQ(s.ptem(i), -g * eta0[k] - half_q(u, w)) << "node " << i;
    // The potential left is the explicit update on the new elevation, not
    // the corrector that drove the second solve.
    const double want = fps0[k] + dt * (half_q(u, w) - g * (eta0[k] + dt * w));
    EXPECT_DOUBLE_EQ(s.fps(i), want) << "node " << i;
    EXPECT_GT(std::fabs(s.fps(i) - corr), 1e-6) << "node " << i;
    EXPECT_EQ(bits(s.x(i)), bits(x0[k]));
    EXPECT_EQ(bits(s.eta(i)), bits(eta0[k]));
  }
  EXPECT_EQ(s.t, 7);
  EXPECT_DOUBLE_EQ(s.ti, 0.3 + dt);
}

// The same step with the program's potential solve, which re-meshes from x
// and eta: both solves stand on the step-start surface.
TEST(Rk2predicorr, WithThePotentialSolve) {
  qv::FemGlobalModule& s = moving_surface(8, 4);
  s.elenod = qvtest::structured_elenod(s.nx, s.nz);
  s.nhbw = s.nz + 3;
  s.inpvel.fill(0.04);
  const int n = s.nx + 1;
  const double g = s.g, dt = s.dt;
  const std::vector<double> x0(s.x.data(), s.x.data() + n), eta0(s.eta.data(), s.eta.data() + n),
      fps0(s.fps.data(), s.fps.data() + n);

  // By hand, with the solve as a black box.
  const auto solve_with = [&](const std::vector<double>& fps) {
    for (int i = 1; i <= n; ++i) s.fps(i) = fps[static_cast<std::size_t>(i - 1)];
    qv::phi_bvp();
    std::vector<double> half_q(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) half_q[static_cast<std::size_t>(i - 1)] = 0.5 * (s.v1(i) * s.v1(i) + s.v2(i) * s.v2(i));
    return half_q;
  };
  const std::vector<double> q0 = solve_with(fps0);
  std::vector<double> r1(n), pred(n), corr(n);
  for (int k = 0; k < n; ++k) {
    r1[k] = q0[k] - g * eta0[k];
    pred[k] = fps0[k] + dt * r1[k];
  }
  const std::vector<double> q1 = solve_with(pred);
  for (int k = 0; k < n; ++k) corr[k] = fps0[k] + (dt / 2.0) * (r1[k] + (q1[k] - g * eta0[k]));
  const std::vector<double> q2 = solve_with(corr);
  std::vector<double> u(n), w(n);
  for (int k = 0; k < n; ++k) {
    u[k] = s.v1(k + 1);
    w[k] = s.v2(k + 1);
  }

  // The step itself, from the same entry state.
  solve_with(fps0);
  qvtest::flush_console();
  qv::rk2predicorr();
  for (int k = 0; k < n; ++k) {
    const int i = k + 1;
    EXPECT_EQ(bits(s.x(i)), bits(x0[k]));
    EXPECT_EQ(bits(s.eta(i)), bits(eta0[k]));
    EXPECT_EQ(s.coord(i * (s.nz + 1), 2), eta0[k]) << "the last mesh is the step-start one, node " << i;
    EXPECT_EQ(s.v1(i), u[k]);
    EXPECT_EQ(s.v2(i), w[k]);
    EXPECT_EQ(s.x1(i), x0[k] + dt * u[k]);
    EXPECT_EQ(s.y1(i), eta0[k] + dt * w[k]);
    EXPECT_EQ(s.ptem(i), -g * eta0[k] - q2[k]);
    EXPECT_EQ(s.fps(i), fps0[k] + dt * (q2[k] - g * s.y1(i)));
  }
  EXPECT_EQ(s.x1(1), dt * 0.04) << "the paddle moves with its velocity";
  EXPECT_EQ(s.ti, 0.3 + dt);
  EXPECT_EQ(s.t, 7);
}

}  // namespace
