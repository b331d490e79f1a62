// phi_bvp: re-mesh, solve and velocity dispatch on the model state.
#include "fieldsolver/phi_bvp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <regex>
#include <string>

#include "fieldsolver/tank_support.hpp"
#include "fieldsolver/velocitylsqdom.hpp"
#include "support/testsupport.hpp"

namespace {

using qvtest::Array1;
using qvtest::Array2;

// One full wavelength fits the tank, so k = 2*pi/2 = pi and sin(k*x) vanishes at x = 0 and x = 2.
constexpr double kL = 2.0, kH = 0.5;
const double kK = 2.0 * std::numbers::pi / kL;

// Satisfies Laplace's equation with no flow through the bed at y = -kH, where sinh(0) = 0, or
// through either end wall. It is therefore an exact solution for a paddle at rest.
double mode(double x, double y) { return std::cosh(kK * (y + kH)) * std::cos(kK * x); }

class PhiBvp : public testing::Test {
 protected:
  // The model state is global, so it is reset after each test, even one that stopped on a failed
  // check.
  void TearDown() override { qv::reset_model_state(); }
  qvtest::ScratchDir scratch_;
};

// Standing mode on a flat surface: fps from the exact potential, q = 0.
void setup_mode(int nx, int nz, const char* meth) {
  qvtest::setup_state(nx, nz, kL, kH, 0.5, meth, 0.0);
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  for (int j = 1; j <= nx + 1; ++j) g.fps(j) = mode(g.x(j), 0.0);
}

const char* const kMethods[] = {"LAN", "FEM", "EUL", "SIG", "SIGL", "LSQ", "ELSQ"};

TEST_F(PhiBvp, StillWaterGivesRest) {
  for (const char* meth : kMethods) {
    qvtest::setup_state(6, 3, kL, kH, 0.5, meth, 0.0);
    qv::FemGlobalModule& g = qv::fem_globalmodule();
    // Non-zero filler: the zeros checked below can only come from phi_bvp writing every surface
    // node.
    g.v1.fill(7.0);
    g.v2.fill(7.0);
    qv::phi_bvp();
    EXPECT_EQ(qvtest::max_abs(g.pp), 0.0) << meth;
    EXPECT_EQ(qvtest::max_abs(g.v1), 0.0) << meth;
    EXPECT_EQ(qvtest::max_abs(g.v2), 0.0) << meth;
  }
}

TEST_F(PhiBvp, EveryMethodConvergesToTheStandingMode) {
  for (const char* meth : kMethods) {
    // Large enough that the coarsest mesh passes; the ratio checks matter from the second level
    // on.
    double prev_u = 1e9, prev_v = 1e9;
    // The shifts give 8 x 3, 16 x 6 and 32 x 12 cells, halving both spacings each time.
    for (const int level : {0, 1, 2}) {
      const int nx = 8 << level, nz = 3 << level;
      setup_mode(nx, nz, meth);
      qv::phi_bvp();
      const qv::FemGlobalModule& g = qv::fem_globalmodule();
      double eu = 0.0, ev = 0.0;
      for (int j = 1; j <= nx + 1; ++j) {
        const double x = g.x(j);
        // The exact surface velocity is the gradient of mode at y = 0: u = -k*cosh(k*h)*sin(k*x),
        // hence the plus sign, and v = k*sinh(k*h)*cos(k*x).
        eu = std::fmax(eu, std::fabs(g.v1(j) + kK * std::cosh(kK * kH) * std::sin(kK * x)));
        ev = std::fmax(ev, std::fabs(g.v2(j) - kK * std::sinh(kK * kH) * std::cos(kK * x)));
      }
      // First-order convergence would halve the error; 1.7 leaves some slack below 2.
      EXPECT_LT(eu, prev_u / 1.7) << meth << " " << nx;
      EXPECT_LT(ev, prev_v / 1.7) << meth << " " << nx;
      prev_u = eu;
      prev_v = ev;
    }
    // Within a few per cent of the amplitude k*cosh(k*h) at 64 x 12 cells.
    const double amplitude = kK * std::cosh(kK * kH);
    // The amplitude is about 7.88, so the limits are about 0.47 for u and 0.63 for v.
    EXPECT_LT(prev_u, 0.06 * amplitude) << meth;
    EXPECT_LT(prev_v, 0.08 * amplitude) << meth;
  }
}

TEST_F(PhiBvp, FemEndValuesAndPaddleVelocity) {
  setup_mode(8, 3, "FEM");
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  // Set after setup_mode, which leaves the paddle at rest. The first surface node must take this
  // value exactly, and node 9 = nx + 1, at the far wall, must take zero.
  g.inpvel(1) = 0.3;
  qv::phi_bvp();
  EXPECT_EQ(g.v1(1), 0.3);
  EXPECT_EQ(g.v1(9), 0.0);
}

TEST_F(PhiBvp, SlopeFilledOnlyByTheMethodsThatUseIt) {
  for (const char* meth : kMethods) {
    setup_mode(8, 3, meth);
    qv::FemGlobalModule& g = qv::fem_globalmodule();
    // The surface is flat, so a computed slope is exactly 0, while 5.0 surviving shows that the
    // method left etax alone.
    g.etax.fill(5.0);
    qv::phi_bvp();
    const bool fills = std::string(meth) == "EUL" || std::string(meth) == "ELSQ" || std::string(meth) == "SIG" ||
                       std::string(meth) == "SIGL";
    for (int j = 1; j <= 9; ++j) EXPECT_EQ(g.etax(j), fills ? 0.0 : 5.0) << meth << " " << j;
  }
}

TEST_F(PhiBvp, DispatchMatchesBlankPaddedCodesOnly) {
  setup_mode(8, 3, "LAN ");
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  qv::phi_bvp();
  const Array1<double> lan = g.v1;
  EXPECT_NE(qvtest::max_abs(lan), 0.0);
  // Wrong case, a longer code that begins with SIG, and a mere prefix of ELSQ: none may select a
  // method.
  for (const char* meth : {"lan", "SIGX", "EL"}) {
    setup_mode(8, 3, meth);
    qv::FemGlobalModule& h = qv::fem_globalmodule();
    // Surviving 3.0 shows that no velocity routine ran, while the non-zero pp below shows that the
    // potential was still solved.
    h.v1.fill(3.0);
    h.v2.fill(3.0);
    // Flushed before the capture so earlier text stays out, and again before reading so that
    // nothing remains buffered.
    qvtest::flush_console();
    testing::internal::CaptureStdout();
    qv::phi_bvp();
    qvtest::flush_console();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(h.v1(4), 3.0) << meth;
    EXPECT_EQ(h.v2(4), 3.0) << meth;
    // Columns hold nz + 1 = 4 nodes, so node 16 is the surface node of column 4.
    EXPECT_NE(h.pp(4 * 4), 0.0);
    // The whole output must match, so an extra message about the unknown code would fail; only the
    // clock digits may vary.
    EXPECT_TRUE(std::regex_match(out, std::regex(" TIME TAKEN BEFORE SOLVER, TIME=\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\n"
                                                 " FINISHED ASSEMBLEDGE\n"
                                                 " SOLVING TIME AFTER=\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\n"
                                                 " \\*\\*\\*\\*\\*\\*\\*\\*SOLVED BVP\\*\\*\\*\\*\\*\\*\\*\\*\\*\n")))
        << out;
  }
}

// On a flat surface the methods estimate the same field; on the model's own
// mesh velocitylsqdom agrees with "LSQ" and with every surface v2.
TEST_F(PhiBvp, WholeDomainGradientAgreesAtTheSurface) {
  const int nx = 12, nz = 4;
  for (const char* meth : {"LAN", "EUL", "SIG", "SIGL", "LSQ", "ELSQ"}) {
    setup_mode(nx, nz, meth);
    qv::FemGlobalModule& g = qv::fem_globalmodule();
    // phi_bvp re-meshes from eta, so setting it here is enough to move the nodes; fps is then
    // recomputed at the displaced surface.
    for (int j = 1; j <= nx + 1; ++j) g.eta(j) = 0.04 * std::sin(3.0 * g.x(j));
    for (int j = 1; j <= nx + 1; ++j) g.fps(j) = mode(g.x(j), g.eta(j));
    qv::phi_bvp();
    Array2<double> vel(g.node, 2);
    qv::velocitylsqdom(nx, nz, g.node, g.pp, g.coord, 0.0, vel);
    // Nodes are numbered up each column from the bed, so the surface node of column j is j*(nz +
    // 1), for example 10 for j = 2.
    for (int j = 1; j <= nx + 1; ++j)
      EXPECT_NEAR(vel(j * (nz + 1), 2), g.v2(j), 1e-12 * (1 + std::fabs(g.v2(j)))) << meth << " " << j;
    // Only LSQ is held to the same horizontal component, and only at interior columns.
    if (std::string(meth) == "LSQ") {
      for (int j = 2; j <= nx; ++j)
        EXPECT_NEAR(vel(j * (nz + 1), 1), g.v1(j), 1e-12 * (1 + std::fabs(g.v1(j)))) << j;
    }
  }
}

TEST_F(PhiBvp, SmallestAcceptedMeshes) {
  const struct {
    const char* meth;
    int nx, nz;
  } cases[] = {{"FEM", 1, 1}, {"LSQ", 2, 2}, {"SIGL", 3, 2}, {"LAN", 4, 2}, {"EUL", 4, 2}, {"SIG", 4, 2}, {"ELSQ", 4, 2}};
  // With one cell along the tank, as for FEM, both surface nodes are end nodes, so v1 consists
  // solely of the paddle and wall values.
  for (const auto& c : cases) {
    qvtest::setup_state(c.nx, c.nz, kL, kH, 0.5, c.meth, 0.2);
    qv::FemGlobalModule& g = qv::fem_globalmodule();
    for (int j = 1; j <= c.nx + 1; ++j) g.fps(j) = 0.1 * j;
    qv::phi_bvp();
    for (int j = 1; j <= c.nx + 1; ++j) {
      EXPECT_TRUE(std::isfinite(g.v1(j))) << c.meth;
      EXPECT_TRUE(std::isfinite(g.v2(j))) << c.meth;
    }
    EXPECT_EQ(g.v1(1), 0.2) << c.meth;
    EXPECT_EQ(g.v1(c.nx + 1), 0.0) << c.meth;
  }
}

}  // namespace
