// pstop: the stopping test on hand-set states.
#include <gtest/gtest.h>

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

}  // namespace
