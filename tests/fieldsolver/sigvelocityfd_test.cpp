// "SIGL", "SIG" and sigvelocitydom on exact fields.
#include "fieldsolver/sigvelocityfd.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fieldsolver/field_support.hpp"

namespace {

using qvtest::Array1;
using qvtest::Array2;
using qvtest::Field;
using qvtest::make_field;
using qvtest::SurfaceOut;

// Depth passed as h in every call. Where a test puts the bed at -kH, sigma runs from 0 on the bed
// to 1 on the surface.
constexpr double kH = 1.0;

// The elevations are read back from the top node of each column, so eta and coord hold identical
// doubles and cannot disagree about where the surface lies.
Array1<double> surface_eta(const Field& f) {
  Array1<double> eta(f.nx + 1);
  for (int j = 1; j <= f.nx + 1; ++j) eta(j) = f.coord(f.top(j), 2);
  return eta;
}

// Runs one of the two surface methods on identical input, so a test can loop over the flag. The
// caller sizes o for the same nx as the field, since all nx + 1 columns are written.
void run(bool fixed, const Field& f, const Array1<double>& eta, double q, SurfaceOut& o) {
  if (fixed) qv::sigvelocityfde(f.nx, f.nz, f.node(), eta, f.pp, f.coord, q, kH, o.v1, o.v2, o.etax);
  else qv::sigvelocityfd(f.nx, f.nz, f.node(), eta, f.pp, f.coord, q, kH, o.v1, o.v2, o.etax);
}

TEST(SigVelocity, FlatSurfaceLinearField) {
  const double a = 0.8, b = -0.3, q = 0.2;
  for (const int nx : {4, 5, 9}) {
    for (const bool fixed : {false, true}) {
      const Field f = make_field(nx, 3, qvtest::distorted(nx, 3, 0.0, 0.0), [=](double x, double y) { return a * x + b * y; });
      SurfaceOut o(nx);
      run(fixed, f, surface_eta(f), q, o);
      // With zero slope the end columns hold just the boundary values, q at the paddle and 0 at
      // the far wall, so they are compared exactly. The field's own slope a = 0.8 must not show
      // there.
      EXPECT_EQ(o.v1(1), q);
      EXPECT_EQ(o.v1(nx + 1), 0.0);
      for (int j = 3; j <= nx; ++j) EXPECT_NEAR(o.v1(j), a, 1e-12) << nx << " " << j;
      for (int j = 1; j <= nx + 1; ++j) {
        EXPECT_NEAR(o.v2(j), b, 1e-12);
        EXPECT_EQ(o.etax(j), 0.0);
      }
    }
  }
}

TEST(SigVelocity, FiniteDifferenceSlopeOfStraightSurfaceAnySpacing) {
  const double s = 0.11;
  // Only the finite-difference method runs here, which is why nx can start at 3. The potential x *
  // y is merely input, as nothing but the slope is checked.
  for (const int nx : {3, 4, 7}) {
    const Field f = make_field(nx, 2, qvtest::distorted(nx, 2, s, 0.05), [](double x, double y) { return x * y; });
    SurfaceOut o(nx);
    run(false, f, surface_eta(f), 0.0, o);
    for (int j = 1; j <= nx + 1; ++j) EXPECT_NEAR(o.etax(j), s, 1e-13) << nx << " " << j;
  }
}

// With the potential constant along a straight sloping surface, dPhi/dX = 0
// and v1 = -etax * v2 in the interior.
TEST(SigVelocity, PotentialConstantAlongSlopingSurface) {
  const double s = 0.08, y0 = 0.05;
  const int nx = 6;
  for (const bool fixed : {false, true}) {
    // The field vanishes on the surface y = s * x + y0, and its vertical derivative is 0.7
    // everywhere. The expected v1 is therefore -0.08 * 0.7 = -0.056, which is also the true x
    // derivative.
    const Field f = make_field(nx, 3, qvtest::even_columns(nx, 3, 3.0, kH, [=](double x) { return s * x + y0; }),
                               [=](double x, double y) { return 0.7 * (y - s * x - y0); });
    SurfaceOut o(nx);
    run(fixed, f, surface_eta(f), 0.0, o);
    for (int j = 3; j <= nx; ++j) {
      EXPECT_NEAR(o.v2(j), 0.7, 1e-12);
      EXPECT_NEAR(o.v1(j), -o.etax(j) * o.v2(j), 1e-12) << j;
      EXPECT_NEAR(o.etax(j), s, 1e-12);
    }
  }
}

TEST(SigVelocity, VerticalVelocityExactForQuadraticInY) {
  const int nx = 5, nz = 4;
  // The derivative is 1.2 * y - 0.2, so a surface height of 0.1 gives -0.08. A two-point
  // difference over a top layer of thickness d would miss this by 0.6 * d, so the test demands at
  // least second-order accuracy at the surface.
  const Field f = make_field(nx, nz, qvtest::distorted(nx, nz, 0.06, 0.02),
                             [](double, double y) { return 0.6 * y * y - 0.2 * y; });
  for (const bool fixed : {false, true}) {
    SurfaceOut o(nx);
    run(fixed, f, surface_eta(f), 0.0, o);
    for (int j = 1; j <= nx + 1; ++j) EXPECT_NEAR(o.v2(j), 1.2 * f.coord(f.top(j), 2) - 0.2, 1e-12) << j;
  }
}

TEST(SigVelocity, BothMethodsShareV2) {
  const int nx = 6;
  const Field f = make_field(nx, 4, qvtest::distorted(nx, 4, 0.03, 0.0),
                             [](double x, double y) { return std::sin(x) * std::exp(y); });
  SurfaceOut a(nx), b(nx);
  run(false, f, surface_eta(f), 0.0, a);
  run(true, f, surface_eta(f), 0.0, b);
  // Exact equality, because v2 must not depend on how the slope is found. A tolerance would let
  // the two methods drift apart.
  for (int j = 1; j <= nx + 1; ++j) EXPECT_EQ(a.v2(j), b.v2(j));
}

// On a straight surface over equally spaced columns the finite differences
// and the spline windows give the same slope, so both methods agree.
TEST(SigVelocity, MethodsAgreeOnStraightSurfaceEvenColumns) {
  const int nx = 7;
  // This field is not a polynomial, so neither method need reproduce its derivatives. The test
  // asks only that both make the same error, and the nonzero q brings the paddle column into the
  // comparison.
  const Field f = make_field(nx, 3, qvtest::even_columns(nx, 3, 3.5, kH, [](double x) { return 0.06 * x - 0.02; }),
                             [](double x, double y) { return std::sin(x) * std::exp(0.5 * y); });
  SurfaceOut a(nx), b(nx);
  run(false, f, surface_eta(f), 0.3, a);
  run(true, f, surface_eta(f), 0.3, b);
  for (int j = 1; j <= nx + 1; ++j) {
    EXPECT_NEAR(a.etax(j), b.etax(j), 1e-14) << j;
    EXPECT_NEAR(a.v1(j), b.v1(j), 1e-13) << j;
  }
}

TEST(SigVelocityDom, FlatSurfaceLinearFieldAtEveryNode) {
  const double a = 0.8, b = -0.3, q = 0.2;
  // One layer leaves two nodes per column, enough for the linear field, so the same expectations
  // hold from nz = 1 upwards.
  for (const int nz : {1, 2, 4}) {
    const int nx = 5;
    const Field f = make_field(nx, nz, qvtest::even_columns(nx, nz, 3.0, kH, [](double) { return 0.0; }),
                               [=](double x, double y) { return a * x + b * y; });
    Array2<double> vel(f.node(), 2);
    qv::sigvelocitydom(nx, nz, f.node(), surface_eta(f), f.pp, f.coord, q, kH, vel);
    for (int j = 1; j <= nx + 1; ++j) {
      for (int k = 1; k <= nz + 1; ++k) {
        // Nodes are numbered up each column from the bed, column after column: with nz = 4, column
        // 2 starts at node 6.
        const int n = (j - 1) * (nz + 1) + k;
        const double u = j == 1 ? q : j == nx + 1 ? 0.0 : a;
        EXPECT_NEAR(vel(n, 1), u, 1e-12) << nz << " " << j << " " << k;
        // The bed value is 0 although the field's own vertical derivative there is b = -0.3, so
        // the bed condition has to override the difference.
        EXPECT_NEAR(vel(n, 2), k == 1 ? 0.0 : b, 1e-12) << nz << " " << j << " " << k;
      }
    }
  }
}

// Levels at fixed sigma over a flat bed at -h under a straight sloping
// surface, on uneven columns: for phi = a*x + b*y the derivative along a
// level is a + b*s*sigma and the sigma derivative b*(eta + h), so the chain
// rule gives u = a inside, q - s*b*sigma on the first column and -s*b*sigma
// on the last, and v = b (0 on the bed).
TEST(SigVelocityDom, SlopingSurfaceChainRuleAtEveryNode) {
  const double a = 0.8, b = -0.3, q = 0.2, s = 0.07;
  for (const int nz : {1, 2, 5}) {
    const int nx = 6;
    qvtest::Columns c = qvtest::distorted(nx, nz, s, 0.04);
    c.ybed = [](int) { return -kH; };
    // The column argument is ignored so that a level keeps one sigma in all columns, otherwise the
    // derivative along a level would gain a further term. The power spaces the layers unevenly yet
    // keeps the ends at 0 and 1.
    c.frac = [nz](int k, int) { return std::pow((k - 1.0) / nz, 0.8); };
    const Field f = make_field(nx, nz, c, [=](double x, double y) { return a * x + b * y; });
    Array2<double> vel(f.node(), 2);
    qv::sigvelocitydom(nx, nz, f.node(), surface_eta(f), f.pp, f.coord, q, kH, vel);
    for (int j = 1; j <= nx + 1; ++j) {
      for (int k = 1; k <= nz + 1; ++k) {
        const int n = (j - 1) * (nz + 1) + k;
        const double sigma = std::pow((k - 1.0) / nz, 0.8);
        // On the surface, sigma = 1 gives 0.2 + 0.021 = 0.221 in the first column and 0.021 in the
        // last. On the bed both reduce to the plain boundary values q and 0.
        const double u = j == 1 ? q - s * b * sigma : j == nx + 1 ? -s * b * sigma : a;
        EXPECT_NEAR(vel(n, 1), u, 1e-12) << nz << " " << j << " " << k;
        EXPECT_NEAR(vel(n, 2), k == 1 ? 0.0 : b, 1e-12) << nz << " " << j << " " << k;
      }
    }
  }
}

TEST(SigVelocity, BelowMinimumMeshIsFatal) {
  const Field f = make_field(2, 2, qvtest::distorted(2, 2, 0.0, 0.0), [](double x, double) { return x; });
  SurfaceOut o(2);
  EXPECT_THROW(run(false, f, surface_eta(f), 0.0, o), rt::Fatal);
  // The limits differ by method: nx = 3 is accepted by the finite-difference slope in an earlier
  // test but is fatal here, while nx = 4 works for both. Two layers are enough elsewhere, so the
  // column count is what fails.
  const Field g = make_field(3, 2, qvtest::distorted(3, 2, 0.0, 0.0), [](double x, double) { return x; });
  SurfaceOut p(3);
  EXPECT_THROW(run(true, g, surface_eta(g), 0.0, p), rt::Fatal);
}

}  // namespace
