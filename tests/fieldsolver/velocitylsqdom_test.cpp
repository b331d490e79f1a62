// velocitylsqdom: the nodal gradient at every node.
#include "fieldsolver/velocitylsqdom.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fieldsolver/field_support.hpp"
#include "fieldsolver/velocitylsq.hpp"

namespace {

using qvtest::Array1;
using qvtest::Array2;
using qvtest::Field;
using qvtest::make_field;

// Checks the two-component gradient at every node of a structured mesh against fields whose
// derivatives are known in closed form, and along the surface against a second least-squares
// routine. gradient() allocates one row per node, with the horizontal component in column 1 and
// the vertical in column 2, and hands back what velocitylsqdom filled in. Nodes count from 1,
// column by column, so n = (j - 1) * (nz + 1) + k. The horizontal component in the first column is
// the prescribed b, not an estimate.
Array2<double> gradient(const Field& f, double b) {
  Array2<double> vel(f.node(), 2);
  qv::velocitylsqdom(f.nx, f.nz, f.node(), f.pp, f.coord, b, vel);
  return vel;
}

TEST(VelocityLsqDom, LinearFieldExactOnDistortedMesh) {
  const double a = 0.8, c = -0.3, b = 0.45;
  for (const int nx : {1, 2, 5}) {
    for (const int nz : {1, 2, 3, 6}) {
      const Field f = make_field(nx, nz, qvtest::distorted(nx, nz, 0.1, 0.03), [=](double x, double y) { return a * x + c * y; });
      const Array2<double> vel = gradient(f, b);
      for (int j = 1; j <= nx + 1; ++j) {
        for (int k = 1; k <= nz + 1; ++k) {
          const int n = (j - 1) * (nz + 1) + k;
          EXPECT_NEAR(vel(n, 1), j == 1 ? b : a, 1e-12) << nx << " " << nz << " " << j << " " << k;
          // The bottom row's vertical component is not estimated: it has to be exactly 0 although
          // the field's slope there is -0.3.
          if (k == 1) EXPECT_EQ(vel(n, 2), 0.0);
          else EXPECT_NEAR(vel(n, 2), c, 1e-12) << nx << " " << nz << " " << j << " " << k;
        }
      }
    }
  }
}

// A field linear in y with its own slope in every column: the vertical
// component of each node equals its column's slope, so no estimate reaches
// into another column.
TEST(VelocityLsqDom, VerticalEstimateStaysInTheColumn) {
  for (const int nz : {1, 2, 3}) {
    const int nx = 4;
    Field f = make_field(nx, nz, qvtest::distorted(nx, nz, 0.05, 0.0), [](double, double) { return 0.0; });
    // The slopes are 1.4, 4.1, 8.6, 14.9 and 23 for columns 1 to 5, far enough apart that a value
    // mixed with a neighbour's would miss the tolerance.
    auto slope = [](int j) { return 0.5 + 0.9 * j * j; };
    for (int j = 1; j <= nx + 1; ++j)
      for (int k = 1; k <= nz + 1; ++k) {
        const int n = (j - 1) * (nz + 1) + k;
        f.pp(n) = slope(j) * f.coord(n, 2) + 0.3 * j;
      }
    const Array2<double> vel = gradient(f, 0.0);
    for (int j = 1; j <= nx + 1; ++j)
      for (int k = 2; k <= nz + 1; ++k) EXPECT_NEAR(vel((j - 1) * (nz + 1) + k, 2), slope(j), 1e-11) << nz << " " << j << " " << k;
  }
}

TEST(VelocityLsqDom, QuadraticInYExactAtTheLowRows) {
  // Three nodes in a column are needed to fix a parabola, so nz starts at 2 here and not at 1.
  for (const int nz : {2, 3, 5}) {
    const int nx = 3;
    const Field f = make_field(nx, nz, qvtest::distorted(nx, nz, 0.0, 0.0), [](double, double y) { return 0.7 * y * y - y; });
    const Array2<double> vel = gradient(f, 0.0);
    for (int j = 1; j <= nx + 1; ++j)
      for (int k = 2; k <= nz + 1; ++k) {
        const int n = (j - 1) * (nz + 1) + k;
        EXPECT_NEAR(vel(n, 2), 1.4 * f.coord(n, 2) - 1.0, 1e-11) << nz << " " << j << " " << k;
      }
  }
}

TEST(VelocityLsqDom, SurfaceAgreesWithLeastSquaresMethod) {
  const int nx = 6, nz = 4;
  const Field f = make_field(nx, nz, qvtest::distorted(nx, nz, 0.07, 0.0),
                             [](double x, double y) { return std::sin(1.3 * x) * std::cosh(y + 1.0); });
  const Array2<double> vel = gradient(f, 0.2);
  qvtest::SurfaceOut o(nx);
  qv::velocitylsq(nx, nz, f.node(), f.pp, f.coord, 0.2, o.v1, o.v2);
  for (int j = 1; j <= nx + 1; ++j) EXPECT_NEAR(vel(f.top(j), 2), o.v2(j), 1e-12 * (1 + std::fabs(o.v2(j))));
  // Column 1 would only show the prescribed 0.2, so the horizontal comparison starts at 2.
  for (int j = 2; j <= nx; ++j) EXPECT_NEAR(vel(f.top(j), 1), o.v1(j), 1e-12 * (1 + std::fabs(o.v1(j))));
}

TEST(VelocityLsqDom, UniformFlowAndBoundaryValue) {
  const int nx = 3, nz = 3;
  const Field f = make_field(nx, nz, qvtest::even_columns(nx, nz, 3.0, 1.0, [](double) { return 0.0; }),
                             [](double x, double) { return 1.7 * x; });
  const Array2<double> vel = gradient(f, -4.0);
  for (int n = 1; n <= f.node(); ++n) {
    EXPECT_NEAR(vel(n, 2), 0.0, 1e-13);
    EXPECT_NEAR(vel(n, 1), n <= nz + 1 ? -4.0 : 1.7, 1e-13);
  }
}

}  // namespace
