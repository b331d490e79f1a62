// meshingdep: bed profiles (flat, down-slope, to the wall), the stretching of
// the columns, and the bed case that the run decides once.
#include "fieldsolver/meshingdep.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/fem_globalmodule.hpp"
#include "runtime/fatal.hpp"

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
  // The case the run decides at start-up, from the wall node it starts with.
  qv::BedCase start_case() const { return qv::bed_case(c, x(nx + 1)); }
  void mesh(qv::BedCase bedcase) { qv::meshingdep((nx + 1) * (nz + 1), nx, nz, alpha, a, b, c, d, eta, x, h, h0, coord, bedcase); }
  void mesh() { mesh(start_case()); }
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

// x = 0, 0.5, ..., 5: up-slope from 1 to 2, raised part from 2 to slopecb.
struct BedRow {
  const char* name;
  double c, d;  // slopecb, slopedb
  qv::BedCase want_case;
  double depth[11];
};

TEST_F(Meshingdep, BedProfiles) {
  const BedRow rows[] = {
      // Raised part 2..3, down-slope 3..4 back to h.
      {"down-slope", 3.0, 4.0, qv::BedCase::down_slope, {1.0, 1.0, 1.0, 0.75, 0.5, 0.5, 0.5, 0.75, 1.0, 1.0, 1.0}},
      // slopecb equal to the wall abscissa to the last bit: h0 from slopebb to
      // the wall, whatever slopedb holds.
      {"to the wall", 5.0, 3.5, qv::BedCase::to_wall, {1.0, 1.0, 1.0, 0.75, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
      // One bit short of the wall: the wall column lies beyond slopecb and
      // past slopedb, so it is back at depth h.
      {"one ulp short", std::nextafter(5.0, 0.0), 3.5, qv::BedCase::down_slope,
       {1.0, 1.0, 1.0, 0.75, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1.0}},
  };
  for (const BedRow& r : rows) {
    Tank t(10, 2, 5.0, 1.0, 1.0, 0.5, 1.0, 2.0, r.c, r.d);
    EXPECT_EQ(t.start_case(), r.want_case) << r.name;
    t.mesh();
    for (int j = 1; j <= 11; ++j) EXPECT_NEAR(t.bed(j), -r.depth[j - 1], 1e-15) << r.name << ", column " << j;
  }
}

TEST_F(Meshingdep, TheBedCaseIsTheRunsNotTheWallNodes) {
  Tank t(10, 2, 5.0, 1.0, 1.0, 0.5, 1.0, 2.0, 5.0, 3.5);
  const qv::BedCase run_case = t.start_case();
  ASSERT_EQ(run_case, qv::BedCase::to_wall);
  // The wall node moves past slopecb: still to the wall, depth h0 there (the
  // down-slope profile would put it beyond slopecb and slopedb, at depth h).
  t.x(11) = 5.2;
  t.mesh(run_case);
  EXPECT_EQ(t.bed(11), -0.5);
  t.mesh(qv::BedCase::down_slope);
  EXPECT_EQ(t.bed(11), -1.0);
}

TEST_F(Meshingdep, AnUndecidedBedCaseIsFatal) {
  Tank t(2, 2, 1.0, 1.0, 1.0, 1.0, 10000.0, 10000.0, 10000.0, 10000.0);
  EXPECT_THROW(t.mesh(qv::BedCase::undecided), rt::Fatal);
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
