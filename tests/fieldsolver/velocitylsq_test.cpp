// "LSQ" and "ELSQ": least-squares surface velocities on exact fields.
#include "fieldsolver/velocitylsq.hpp"

#include <gtest/gtest.h>

#include "fieldsolver/field_support.hpp"

namespace {

using qvtest::Field;
using qvtest::make_field;
using qvtest::SurfaceOut;

TEST(VelocityLsq, LinearFieldOnDistortedMesh) {
  // q differs from a on purpose: the prescribed paddle value must appear at column 1 only, while
  // column 2 still gives a.
  const double a = 0.8, b = -0.3, q = 0.25;
  for (const int nx : {1, 2, 4, 7}) {
    for (const bool euler : {false, true}) {
      // The Euler variant is tried only from nx = 4 up. The plain one also runs at nx = 1, where
      // no interior column exists and only the end values and v2 are checked.
      if (euler && nx < 4) continue;
      const Field f = make_field(nx, 3, qvtest::distorted(nx, 3, 0.12, 0.02),
                                 [=](double x, double y) { return a * x + b * y; });
      SurfaceOut o(nx);
      if (euler) qv::velocityelsq(nx, 3, f.node(), f.pp, f.coord, q, o.v1, o.v2, o.etax);
      else qv::velocitylsq(nx, 3, f.node(), f.pp, f.coord, q, o.v1, o.v2);
      EXPECT_EQ(o.v1(1), q);
      EXPECT_EQ(o.v1(nx + 1), 0.0);
      for (int j = 2; j <= nx; ++j) EXPECT_NEAR(o.v1(j), a, 1e-12) << nx << " " << j;
      for (int j = 1; j <= nx + 1; ++j) EXPECT_NEAR(o.v2(j), b, 1e-12);
    }
  }
}

TEST(VelocityLsq, FieldOfYAloneHasNoHorizontalVelocity) {
  const int nx = 5;
  // The potential is the same along each level, so any horizontal velocity would be vertical
  // variation leaking into the fit.
  const Field f = make_field(nx, 2, qvtest::distorted(nx, 2, 0.0, 0.0), [](double, double y) { return 0.4 * y; });
  SurfaceOut o(nx);
  qv::velocitylsq(nx, 2, f.node(), f.pp, f.coord, 0.0, o.v1, o.v2);
  // The end columns are left out because their values are prescribed.
  for (int j = 2; j <= nx; ++j) EXPECT_NEAR(o.v1(j), 0.0, 1e-13);
}

TEST(VelocityLsq, EulerSlopeFlatAndStraight) {
  // Covers a flat and a rising surface. The columns are evenly spaced, so the slope should come
  // out as s at the ends as well as inside.
  for (const double s : {0.0, 0.09}) {
    const int nx = 6;
    const Field f = make_field(nx, 2, qvtest::even_columns(nx, 2, 3.0, 1.0, [s](double x) { return s * x; }),
                               [](double x, double y) { return x * y; });
    SurfaceOut o(nx);
    qv::velocityelsq(nx, 2, f.node(), f.pp, f.coord, 0.0, o.v1, o.v2, o.etax);
    for (int j = 1; j <= nx + 1; ++j) EXPECT_NEAR(o.etax(j), s, 1e-13) << j;
  }
}

}  // namespace
