// "LAN" and "EUL": spline-window surface velocities and slopes on exact fields.
#include "fieldsolver/velocityfd.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fieldsolver/drspline.hpp"
#include "fieldsolver/field_support.hpp"

namespace {

using qvtest::Array1;
using qvtest::Array2;

using qvtest::Field;
using qvtest::make_field;
using Out = qvtest::SurfaceOut;

qvtest::Columns uneven(int nx, int nz, double s, double y0) { return qvtest::distorted(nx, nz, s, y0); }

TEST(VelocityFd, LinearFieldOnFlatSurface) {
  // a is also passed as the paddle velocity. Column 2 is interpolated between the paddle value and
  // column 3, so any other value would spoil v1(2).
  const double a = 0.8, b = -0.3;
  for (const int nx : {4, 5, 6, 9}) {
    for (const bool euler : {false, true}) {
      const Field f = make_field(nx, 3, uneven(nx, 3, 0.0, 0.0), [=](double x, double y) { return a * x + b * y; });
      Out o(nx);
      if (euler) qv::velocityfde(nx, 3, f.pp.size(), f.pp, f.coord, a, o.v1, o.v2, o.etax);
      else qv::velocityfd(nx, 3, f.pp.size(), f.pp, f.coord, a, o.v1, o.v2);
      // Stops at nx because the last column is set to zero whatever the field.
      for (int j = 1; j <= nx; ++j) EXPECT_NEAR(o.v1(j), a, 1e-13) << nx << " " << j;
      EXPECT_EQ(o.v1(1), a);
      EXPECT_EQ(o.v1(nx + 1), 0.0);
      for (int j = 1; j <= nx + 1; ++j) EXPECT_NEAR(o.v2(j), b, 1e-12);
      if (euler) {
        // Equal surface heights make each difference in the slope formulas zero, so the result is
        // exact.
        for (int j = 1; j <= nx + 1; ++j) EXPECT_EQ(o.etax(j), 0.0) << j;
      }
    }
  }
}

// Along a sloping surface the methods return dPhi/dX = u + v * slope.
TEST(VelocityFd, SlopingSurfaceGivesAlongSurfaceDerivative) {
  const double a = 0.8, b = -0.3, s = 0.15;
  const int nx = 7;
  const Field f = make_field(nx, 4, uneven(nx, 4, s, 0.01), [=](double x, double y) { return a * x + b * y; });
  Out o(nx);
  // The paddle value must be the along-surface derivative too, 0.8 - 0.3 * 0.15 = 0.755, or the
  // interpolated v1(2) would miss it.
  qv::velocityfd(nx, 4, f.pp.size(), f.pp, f.coord, a + b * s, o.v1, o.v2);
  for (int j = 1; j <= nx; ++j) EXPECT_NEAR(o.v1(j), a + b * s, 1e-12) << j;
  for (int j = 1; j <= nx + 1; ++j) EXPECT_NEAR(o.v2(j), b, 1e-12);
}

TEST(VelocityFd, VerticalDifferenceExactForQuadraticInY) {
  const double c2 = 0.6, c1 = -0.2;
  const int nx = 5, nz = 4;
  const Field f = make_field(nx, nz, uneven(nx, nz, 0.1, 0.05), [=](double, double y) { return c2 * y * y + c1 * y; });
  Out o(nx);
  qv::velocityfd(nx, nz, f.pp.size(), f.pp, f.coord, 0.0, o.v1, o.v2);
  for (int j = 1; j <= nx + 1; ++j) {
    // The top node of column j is j(nz + 1). The field depends on y alone, so the exact vertical
    // velocity there is 2 c2 ys + c1, slope or no slope.
    const double ys = f.coord(j * (nz + 1), 2);
    EXPECT_NEAR(o.v2(j), 2.0 * c2 * ys + c1, 1e-12) << j;
  }
}

TEST(VelocityFd, EulerSlopeOfStraightSurfaceOnEvenColumns) {
  const double s = -0.07;
  for (const int nx : {4, 5, 8}) {
    qvtest::Columns c = qvtest::even_columns(nx, 2, 4.0, 1.0, [s](double x) { return s * x + 0.03; });
    const Field f = make_field(nx, 2, c, [](double x, double) { return std::sin(x); });
    Out o(nx);
    qv::velocityfde(nx, 2, f.pp.size(), f.pp, f.coord, 0.0, o.v1, o.v2, o.etax);
    // The end slopes assume the first spacing throughout, so they recover a straight line only on
    // even columns, as here.
    for (int j = 1; j <= nx + 1; ++j) EXPECT_NEAR(o.etax(j), s, 1e-13) << nx << " " << j;
  }
}

// Each interior slope comes from the right five-point window: window 1..5 for
// columns 1..3, windows centred on each column up to nx-2, the last window for
// the last three columns.
// On uneven columns the four end slopes of "EUL" all use the first spacing,
// the right end included: hand values for X = 0, 0.5, 1.5, 2.5, 3.25, 4 and
// Y = 0, 0.1, 0.3, 0.2, 0.35, 0.05 (first spacing 0.5).
TEST(VelocityFd, EulerEndSlopesUseTheFirstSpacing) {
  const int nx = 5, nz = 2;
  const double X[] = {0.0, 0.5, 1.5, 2.5, 3.25, 4.0}, Y[] = {0.0, 0.1, 0.3, 0.2, 0.35, 0.05};
  qvtest::Columns c;
  c.xcol = [&X](int j) { return X[j - 1]; };
  c.ybed = [](int) { return -1.0; };
  c.ysurf = [&Y](int j) { return Y[j - 1]; };
  c.frac = [](int k, int) { return (k - 1.0) / 2.0; };
  const Field f = make_field(nx, nz, c, [](double x, double y) { return x * y; });
  Out o(nx);
  qv::velocityfde(nx, nz, f.pp.size(), f.pp, f.coord, 0.0, o.v1, o.v2, o.etax);
  // The divisor is twice the first spacing, here 1. Column 1 takes the forward form 4 Y2 - 3 Y1 -
  // Y3, column 2 the central difference Y3 - Y1.
  EXPECT_NEAR(o.etax(1), 0.1, 1e-15);                    // (0.4 - 0 - 0.3) / 1
  EXPECT_NEAR(o.etax(2), 0.3, 1e-15);                    // (0.3 - 0) / 1
  // Column nx takes the backward form 3 Y5 - 4 Y4 + Y3, not a central difference like column 2.
  // Its divisor is still 1, although the spacings near this end are 0.75.
  EXPECT_NEAR(o.etax(5), 1.05 - 0.8 + 0.3, 1e-15);       // 3*0.35 - 4*0.2 + 0.3
  EXPECT_NEAR(o.etax(6), 0.15 - 1.4 + 0.2, 1e-15);       // 3*0.05 - 4*0.35 + 0.2
}

TEST(VelocityFd, WindowsCoverTheSurfaceInOrder) {
  // nx = 4 has five surface nodes and thus a single window; nx = 5 has a first and a last one.
  // Only nx = 8 also has centred windows, for columns 4 to 6.
  for (const int nx : {4, 5, 8}) {
  const Field f = make_field(nx, 2, uneven(nx, 2, 0.0, 0.0), [](double x, double) { return std::exp(0.7 * x); });
  Out o(nx);
  qv::velocityfd(nx, 2, f.pp.size(), f.pp, f.coord, 0.0, o.v1, o.v2);
  Array1<double> xs(nx + 1), ps(nx + 1);
  for (int j = 1; j <= nx + 1; ++j) {
    // With nz = 2 each column has three nodes, so its surface node is 3j.
    xs(j) = f.coord(j * 3, 1);
    ps(j) = f.pp(j * 3);
  }
  double d[5];
  qv::drspline(5, &xs(1), &ps(1), d);
  // The same spline routine on the same five points must give the same bits, so a shifted window
  // shows up at once.
  EXPECT_EQ(o.v1(3), d[2]);
  for (int j = 4; j <= nx - 2; ++j) {
    qv::drspline(5, &xs(j - 2), &ps(j - 2), d);
    EXPECT_EQ(o.v1(j), d[2]) << j;
  }
  // The last window starts at nx - 3: d[2] belongs to column nx - 1 and d[3] to nx. d[4] would be
  // column nx + 1, whose velocity is set to zero.
  qv::drspline(5, &xs(nx - 3), &ps(nx - 3), d);
  EXPECT_EQ(o.v1(nx - 1), d[2]);
  EXPECT_EQ(o.v1(nx), d[3]);
  // v1(2) interpolates between the paddle value and column 3.
  EXPECT_DOUBLE_EQ(o.v1(2), o.v1(3) - (o.v1(3) - 0.0) * (xs(3) - xs(2)) / (xs(3) - xs(1)));
  }
}

TEST(VelocityFd, StandingWaveConverges) {
  const double l = 2.0, h = 0.5, k = 2.0 * std::numbers::pi / l;
  double previous = 1e9;
  for (const int nx : {16, 32, 64}) {
    const Field f = make_field(nx, 4, qvtest::even_columns(nx, 4, l, h, [](double) { return 0.0; }),
                               [=](double x, double y) { return std::cosh(k * (y + h)) * std::cos(k * x); });
    Out o(nx);
    qv::velocityfde(nx, 4, f.pp.size(), f.pp, f.coord, 0.0, o.v1, o.v2, o.etax);
    double err = 0.0;
    // Both end columns are prescribed, so the error is taken over columns 2 to nx.
    for (int j = 2; j <= nx; ++j) {
      const double x = f.coord(j * 5, 1);
      err = std::fmax(err, std::fabs(o.v1(j) + k * std::cosh(k * h) * std::sin(k * x)));
    }
    EXPECT_LT(err, previous / 1.8) << nx;
    previous = err;
  }
  // Holds the error of the finest mesh, nx = 64. The ratio test alone would accept errors that
  // shrink but stay large.
  EXPECT_LT(previous, 0.1);
}

TEST(VelocityFd, BelowMinimumMeshIsFatal) {
  // Three cells give four surface nodes, one short of the five-point window.
  const Field f = make_field(3, 2, uneven(3, 2, 0.0, 0.0), [](double x, double) { return x; });
  Out o(3);
  EXPECT_THROW(qv::velocityfd(3, 2, f.pp.size(), f.pp, f.coord, 0.0, o.v1, o.v2), rt::Fatal);
}

}  // namespace
