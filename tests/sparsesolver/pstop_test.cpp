// pstop: the stopping test on hand-set states.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sparsesolver/package.hpp"

namespace {

using zodude::DVec;

TEST(Pstop, NormRecomputedOnlyAtTheScheduledIterations) {
  zodude::State st;
  st.ZETA = 1e-6;
  std::vector<double> u{3.0, 4.0};
  bool q = false;
  st.ITER = 7;
  st.UNORM_SQ = 100.0;
  zodude::pstop(st, 2, DVec{u.data()}, 1e-4, 0.5, 1, q);
  EXPECT_EQ(st.UNORM_SQ, 100.0);
  EXPECT_EQ(st.STOPVAL, 0.01 / (10.0 * 0.5));
  st.ITER = 10;
  zodude::pstop(st, 2, DVec{u.data()}, 1e-4, 0.5, 1, q);
  EXPECT_EQ(st.UNORM_SQ, 25.0);
  EXPECT_EQ(st.STOPVAL, 0.01 / (5.0 * 0.5));
  EXPECT_FALSE(st.CONVERGED);
  zodude::pstop(st, 2, DVec{u.data()}, 1e-18, 0.5, 1, q);
  EXPECT_TRUE(st.CONVERGED);
  // With the constant 1 the test reports 1/|u| whatever the residual.
  zodude::pstop(st, 2, DVec{u.data()}, 1e-30, 1.0, 1, q);
  EXPECT_EQ(st.STOPVAL, 0.2);
  EXPECT_FALSE(st.CONVERGED);
  // Flag 0 at iteration 0: no test.
  st.ITER = 0;
  zodude::pstop(st, 2, DVec{u.data()}, 0.0, 0.5, 0, q);
  EXPECT_EQ(st.STOPVAL, 1000.0);
  EXPECT_EQ(st.UNORM_SQ, 1.0);
  EXPECT_FALSE(st.CONVERGED);
  // A zero iterate counts with norm 1; flag 2 doubles the measure.
  std::vector<double> z{0.0, 0.0};
  zodude::pstop(st, 2, DVec{z.data()}, 2.0, 0.5, 2, q);
  EXPECT_EQ(st.UNORM_SQ, 1.0);
  EXPECT_EQ(st.STOPVAL, 2.0 / 0.75);
}

// The test bounds the error by the residual times 1 / (1 - constant): with
// a constant of 1 or more there is no bound, and no residual converges, even
// where the quotient reported falls below ZETA (1 / |u| for the constant 1,
// a negative quotient above it).  Just below 1 the bound holds again.
TEST(Pstop, ConstantOfOneOrMoreNeverConverges) {
  struct Case {
    double ccon;
    int iflag;
    double stopval;
    bool converged;
  };
  // |u| = 1e10, residual measure 1e-24 (square root 1e-12), ZETA = 1e-6.
  const Case cases[] = {
      {1.0, 1, 1.0e-10, false},
      {1.0, 2, 1.0e-10, false},
      {1.5, 1, 1.0e-12 / (1.0e10 * -0.5), false},
      {2.0, 2, std::sqrt(2.0e-24) / (1.0e10 * -3.0), false},
      {std::nan(""), 1, std::nan(""), false},
      {0.5, 1, 1.0e-12 / (1.0e10 * 0.5), true},
      {1.0 - 1.0e-6, 1, 1.0e-12 / (1.0e10 * (1.0 - (1.0 - 1.0e-6))), true},
  };
  for (const Case& c : cases) {
    zodude::State st;
    st.ZETA = 1e-6;
    st.ITER = 3;
    std::vector<double> u{6.0e9, 8.0e9};
    bool q = false;
    zodude::pstop(st, 2, DVec{u.data()}, 1.0e-24, c.ccon, c.iflag, q);
    EXPECT_EQ(st.CONVERGED, c.converged) << c.ccon << " flag " << c.iflag;
    if (std::isnan(c.stopval))
      EXPECT_TRUE(std::isnan(st.STOPVAL));
    else
      EXPECT_DOUBLE_EQ(st.STOPVAL, c.stopval) << c.ccon << " flag " << c.iflag;
  }
}

}  // namespace
