// "FEM": the L2 projection of the potential's gradient, and velocitydom.
#include "fieldsolver/velocity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fieldsolver/field_support.hpp"

namespace {

using qvtest::Array1;
using qvtest::Array2;
using qvtest::Field;
using qvtest::make_field;

void fem(const Field& f, double ub, Array1<double>& v1, Array1<double>& v2) {
  const Array2<int> elenod = qvtest::structured_elenod(f.nx, f.nz);
  qv::velocity(f.nx, f.nz, f.node(), f.pp, f.coord, elenod, f.nz + 3, elenod.rows(), v2, v1, ub);
}

void fem_dom(const Field& f, double ub, Array1<double>& udom, Array1<double>& vdom) {
  const Array2<int> elenod = qvtest::structured_elenod(f.nx, f.nz);
  const Array1<double> unused;
  qv::velocitydom(f.nx, f.nz, f.node(), f.pp, f.coord, elenod, f.nz + 3, elenod.rows(), unused, unused, vdom,
                  udom, ub);
}

double wiggly(double x, double y) { return std::sin(3.0 * x) * std::cosh(y) + x * x; }

TEST(VelocityFem, EndValuesExactWhateverThePotential) {
  for (const int nx : {1, 4}) {
    for (const int nz : {1, 2, 5}) {
      const Field f = make_field(nx, nz, qvtest::distorted(nx, nz, 0.1, 0.0), wiggly);
      Array1<double> v1(nx + 1), v2(nx + 1);
      fem(f, 0.37, v1, v2);
      EXPECT_EQ(v1(1), 0.37);
      EXPECT_EQ(v1(nx + 1), 0.0);
      for (int j = 1; j <= nx + 1; ++j) EXPECT_TRUE(std::isfinite(v2(j)));
    }
  }
}

TEST(VelocityFem, ConstantPotentialHasNoVelocity) {
  const Field f = make_field(5, 3, qvtest::distorted(5, 3, 0.1, 0.0), [](double, double) { return 2.5; });
  Array1<double> v1(6), v2(6), udom(f.node()), vdom(f.node());
  fem(f, 0.0, v1, v2);
  EXPECT_LT(qvtest::max_abs(v1), 1e-14);
  EXPECT_LT(qvtest::max_abs(v2), 1e-14);
  fem_dom(f, 0.0, udom, vdom);
  EXPECT_LT(qvtest::max_abs(udom), 1e-14);
  EXPECT_LT(qvtest::max_abs(vdom), 1e-14);
}

TEST(VelocityFem, DomainTwinPrescribedValuesAndSurfaceAgreement) {
  const int nx = 4, nz = 3;
  const Field f = make_field(nx, nz, qvtest::distorted(nx, nz, 0.1, 0.0), wiggly);
  Array1<double> udom(f.node()), vdom(f.node()), v1(nx + 1), v2(nx + 1);
  fem_dom(f, -0.6, udom, vdom);
  for (int j = 1; j <= nx + 1; ++j) EXPECT_EQ(vdom((j - 1) * (nz + 1) + 1), 0.0);
  for (int k = 1; k <= nz + 1; ++k) {
    EXPECT_EQ(udom(k), -0.6);
    EXPECT_EQ(udom(nx * (nz + 1) + k), 0.0);
  }
  fem(f, -0.6, v1, v2);
  for (int j = 1; j <= nx + 1; ++j) {
    EXPECT_EQ(v1(j), udom(f.top(j)));
    EXPECT_EQ(v2(j), vdom(f.top(j)));
  }
}

// The projection of an exactly linear field away from the prescribed nodes.
TEST(VelocityFem, StandingModeConverges) {
  const double l = 2.0, h = 0.5, k = 2.0 * std::numbers::pi / l;
  double prev_u = 1e9, prev_v = 1e9;
  for (const int level : {0, 1, 2}) {
    const int nx = 8 << level, nz = 4 << level;
    const Field f = make_field(nx, nz, qvtest::even_columns(nx, nz, l, h, [](double) { return 0.0; }),
                               [=](double x, double y) { return std::cosh(k * (y + h)) * std::cos(k * x); });
    Array1<double> v1(nx + 1), v2(nx + 1);
    fem(f, 0.0, v1, v2);
    double eu = 0.0, ev = 0.0;
    for (int j = 1; j <= nx + 1; ++j) {
      const double x = f.coord(f.top(j), 1);
      eu = std::fmax(eu, std::fabs(v1(j) + k * std::cosh(k * h) * std::sin(k * x)));
      ev = std::fmax(ev, std::fabs(v2(j) - k * std::sinh(k * h) * std::cos(k * x)));
    }
    EXPECT_LT(eu, prev_u / 1.8) << nx;
    EXPECT_LT(ev, prev_v / 1.8) << nx;
    prev_u = eu;
    prev_v = ev;
  }
}

TEST(VelocityFem, DegenerateElementGivesNonFiniteWithoutCrash) {
  qvtest::Columns c = qvtest::even_columns(3, 2, 2.0, 0.5, [](double) { return 0.0; });
  c.xcol = [](int j) { return j <= 2 ? 0.0 : (j - 2) * 1.0; };
  const Field f = make_field(3, 2, c, wiggly);
  Array1<double> v1(4), v2(4);
  fem(f, 0.0, v1, v2);
  bool nonfinite = false;
  for (int j = 1; j <= 4; ++j) nonfinite = nonfinite || !std::isfinite(v1(j)) || !std::isfinite(v2(j));
  EXPECT_TRUE(nonfinite);
}

}  // namespace
