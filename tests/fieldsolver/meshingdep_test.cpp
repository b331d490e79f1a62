// meshingdep: bed profiles (flat, case A, case B), the stretching of the
// columns, and the once-per-run choice of the bed case.
#include "fieldsolver/meshingdep.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "simulation/fem_globalmodule.hpp"

namespace {

struct Tank {
  int nx, nz;
  double alpha, h, h0, a, b, c, d;
  rt::Array1<double> x, eta;
  rt::Array2<double> coord;

  Tank(int nx_, int nz_, double l, double alpha_, double h_, double h0_, double a_, double b_, double c_, double d_)
      : nx(nx_), nz(nz_), alpha(alpha_), h(h_), h0(h0_), a(a_), b(b_), c(c_), d(d_), x(nx_ + 1), eta(nx_ + 1),
        coord((nx_ + 1) * (nz_ + 1), 2) {
    for (int j = 1; j <= nx + 1; ++j) x(j) = (static_cast<double>(j - 1) * l) / nx;
  }
  void mesh() {
    qv::meshingdep((nx + 1) * (nz + 1), nx, nz, alpha, a, b, c, d, eta, x, h, h0, coord);
  }
  double bed(int j) const { return coord((j - 1) * (nz + 1) + 1, 2); }
  double y(int j, int k) const { return coord((j - 1) * (nz + 1) + k, 2); }
};

class Meshingdep : public ::testing::Test {
 protected:
  void SetUp() override { qv::reset_model_state(); }
  void TearDown() override { qv::reset_model_state(); }
};

TEST_F(Meshingdep, FlatBedColumnsFollowTheStretching) {
  Tank t(4, 4, 2.0, 1.5, 1.0, 1.0, 10000.0, 10000.0, 10000.0, 10000.0);
  t.eta(3) = 0.2;
  t.mesh();
  for (int j = 1; j <= 5; ++j) {
    const double depth = 1.0 + t.eta(j);
    for (int k = 1; k <= 5; ++k) {
      const int n = (j - 1) * 5 + k;
      EXPECT_EQ(t.coord(n, 1), t.x(j));
      // Cells below the surface m = 5 - k, packed by exp(alpha*H*m/nz).
      const double m = 5 - k;
      const double want = k == 1 ? -1.0
                                 : t.eta(j) - depth * (std::exp(1.5 * depth * m / 4.0) - 1.0) /
                                                  (std::exp(1.5 * depth) - 1.0);
      EXPECT_NEAR(t.coord(n, 2), want, 1e-14) << j << "," << k;
    }
    EXPECT_EQ(t.y(j, 5), t.eta(j));
    // Spacing shrinks toward the surface for alpha > 0.
    for (int k = 2; k <= 4; ++k) EXPECT_GT(t.y(j, k) - t.y(j, k - 1), t.y(j, k + 1) - t.y(j, k));
  }
}

TEST_F(Meshingdep, NegativeAlphaPacksTowardTheBed) {
  Tank t(1, 6, 1.0, -2.0, 1.0, 1.0, 10000.0, 10000.0, 10000.0, 10000.0);
  t.mesh();
  for (int k = 2; k <= 6; ++k) EXPECT_LT(t.y(1, k) - t.y(1, k - 1), t.y(1, k + 1) - t.y(1, k));
  EXPECT_EQ(t.y(1, 7), 0.0);
}

TEST_F(Meshingdep, CaseASlopesUpAndBackDown) {
  // x = 0, 0.5, ..., 5: up-slope 1..2, raised part 2..3, down-slope 3..4.
  Tank t(10, 2, 5.0, 1.0, 1.0, 0.5, 1.0, 2.0, 3.0, 4.0);
  t.mesh();
  const double want[] = {1.0, 1.0, 1.0, 0.75, 0.5, 0.5, 0.5, 0.75, 1.0, 1.0, 1.0};
  for (int j = 1; j <= 11; ++j) EXPECT_NEAR(t.bed(j), -want[j - 1], 1e-15) << "column " << j;
  EXPECT_EQ(qv::fem_globalmodule().bedcase, 1);
}

TEST_F(Meshingdep, CaseBRunsTheRaisedBedToTheWall) {
  // slopecb equal to the right-wall abscissa to the last bit: h0 from slopebb
  // to the wall, whatever slopedb holds.
  Tank t(10, 2, 5.0, 1.0, 1.0, 0.5, 1.0, 2.0, 5.0, 3.5);
  t.mesh();
  const double want[] = {1.0, 1.0, 1.0, 0.75, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
  for (int j = 1; j <= 11; ++j) EXPECT_NEAR(t.bed(j), -want[j - 1], 1e-15) << "column " << j;
  EXPECT_EQ(qv::fem_globalmodule().bedcase, 2);
}

TEST_F(Meshingdep, OneUlpOffTheWallIsCaseA) {
  // The same tank as case B but slopecb one bit short of the wall: the wall
  // column lies beyond slopecb and past slopedb, so it is back at depth h.
  Tank t(10, 2, 5.0, 1.0, 1.0, 0.5, 1.0, 2.0, std::nextafter(5.0, 0.0), 3.5);
  t.mesh();
  EXPECT_EQ(qv::fem_globalmodule().bedcase, 1);
  EXPECT_EQ(t.bed(11), -1.0);
  EXPECT_EQ(t.bed(10), -0.5);
}

TEST_F(Meshingdep, BedCaseIsDecidedAtTheFirstCallOnly) {
  Tank t(10, 2, 5.0, 1.0, 1.0, 0.5, 1.0, 2.0, 5.0, 3.5);
  t.mesh();
  ASSERT_EQ(qv::fem_globalmodule().bedcase, 2);
  // The wall node moves past slopecb: still case B, depth h0 at the wall
  // (case A would put it beyond slopecb and slopedb, at depth h).
  t.x(11) = 5.2;
  t.mesh();
  EXPECT_EQ(qv::fem_globalmodule().bedcase, 2);
  EXPECT_EQ(t.bed(11), -0.5);
  // A fresh state decides again, from the abscissa it meets.
  qv::reset_model_state();
  t.mesh();
  EXPECT_EQ(qv::fem_globalmodule().bedcase, 1);
  EXPECT_EQ(t.bed(11), -1.0);
}

TEST_F(Meshingdep, OneCellColumnsAndFullRewrite) {
  Tank t(3, 1, 3.0, 1.0, 2.0, 2.0, 10000.0, 10000.0, 10000.0, 10000.0);
  t.coord.fill(std::numeric_limits<double>::quiet_NaN());
  t.eta(2) = -0.25;
  t.mesh();
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(t.y(j, 1), -2.0);
    EXPECT_EQ(t.y(j, 2), t.eta(j));
    EXPECT_EQ(t.coord(2 * j - 1, 1), t.x(j));
    EXPECT_EQ(t.coord(2 * j, 1), t.x(j));
  }
}

}  // namespace
