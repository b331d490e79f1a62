// Relaxation-factor estimation on hand-set states, and the SSOR product
// estimate pbeta.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sparsesolver/package.hpp"
#include "sparsesolver/scaled2.hpp"
#include "support/testsupport.hpp"

namespace {

using zodude::DVec;
using zodude::IVec;
// A zero CME is a case of its own: the formula 2 / (1 + sqrt(1 - 2 CME + 4 BETAB)) would give 2 /
// (1 + sqrt(2)) = 0.828 here, not the expected 1. The adaptation stays on, and ITCHG becomes ITER
// + 1.
TEST(Omeg, StartWithZeroCmeGivesOmegaOneAndZeroRadius) {
  zodude::State st;
  st.DRELPR = static_cast<double>(1.0e-15F);
  st.CME = 0.0;
  st.BETAB = 0.25;
  st.ITER = 0;
  st.ADAPT = true;
  zodude::omeg(st, 0.0, 1);
  EXPECT_EQ(st.OMEGA, 1.0);
  EXPECT_EQ(st.SPECR, 0.0);
  EXPECT_EQ(st.CME, 0.0);
  EXPECT_EQ(st.ITCHG, 1);
  EXPECT_TRUE(st.ADAPT);
}

// CME = 0.9 exceeds 4 BETAB = 0.8, so the factor comes from BETAB alone: sqrt(1 - 4 BETAB) =
// sqrt(0.2) gives OMEGA = 1.382 and SPECR = OMEGA - 1. CME is replaced as well, by 2 sqrt(BETAB) =
// 0.894, and both adaptive flags are cleared.
TEST(Omeg, LargeCmeTakesOmegaStarAndEndsAdaptation) {
  zodude::State st;
  st.DRELPR = static_cast<double>(1.0e-15F);
  st.CME = 0.9;
  st.BETAB = 0.2;
  st.ADAPT = true;
  st.PARTAD = true;
  zodude::omeg(st, 0.0, 1);
  EXPECT_DOUBLE_EQ(st.OMEGA, 2.0 / (1.0 + std::sqrt(0.2)));
  EXPECT_NEAR(st.OMEGA, 1.382, 1e-3);
  EXPECT_DOUBLE_EQ(st.CME, 2.0 * std::sqrt(0.2));
  EXPECT_NEAR(st.SPECR, 0.382, 1e-3);
  EXPECT_FALSE(st.ADAPT);
  EXPECT_FALSE(st.PARTAD);
}

// With flag 3 the new CME is the maximum of the estimates, here the quotient 1.9 / PSRES_SQ =
// 0.95, above both the stored 0.5 and z1.
TEST(Omeg, UpdateTakesTheLargestOfTheEstimates) {
  zodude::State st;
  st.DRELPR = static_cast<double>(1.0e-15F);
  st.LEVEL = 2;
  st.ITER = 6;
  st.CME = 0.5;
  st.BETAB = 0.25;
  st.OMEGA = 1.5;
  st.SPRIME = 0.6;
  st.PSRES_SQ = 2.0;
  st.PSRES_NEW = 3.0;
  const std::string text = qvtest::capture_stdout([&] { zodude::omeg(st, 1.9, 3); });
  // z1 solves for CME from SPRIME and the old OMEGA, before OMEGA is replaced: (0.625 - 0.75) /
  // (1.5 * -0.1) = 0.833.
  const double z1 = ((1.0 - 0.6) * (1.0 + 0.25 * 2.25) - 1.5 * 0.5) / (1.5 * (1.5 - 1.0 - 0.6));
  const double cme = std::max(z1, 0.95);
  EXPECT_EQ(st.CME, cme);
  // The 1.0 added at the end is 4 BETAB, so t = sqrt(0.1) = 0.316, OMEGA is about 1.52 and SPECR
  // about 0.727.
  const double t = std::sqrt(std::fabs(1.0 - 2.0 * cme + 1.0));
  EXPECT_EQ(st.OMEGA, 2.0 / (1.0 + t));
  const double q = (1.0 - cme) / t;
  EXPECT_EQ(st.SPECR, (1.0 - q) / (1.0 + q));
  EXPECT_EQ(st.ITCHG, 7);
  EXPECT_EQ(st.PSRES_OLD, 3.0);
  EXPECT_NE(text.find("PARAMETERS WERE CHANGED AT ITERATION NO.    6"), std::string::npos);
  EXPECT_NE(text.find("SOLUTION TO RAYLEIGH QUOTIENT    =  0.9500000D+00"), std::string::npos);
}

// Estimates that would give a factor of 2 (CME = 4 BETAB at the floor 1/4,
// where OMEGA-STAR is 2 and SPECR = 1; or 1 - 2 CME + 4 BETAB = 0, where the
// minimising factor is 2) keep the factor and SPECR in use and end the
// adaptation, at the start (flag 1) and after a change (flag 3, whose new
// CME stays).
TEST(Omeg, NeverTakesAFactorOfTwo) {
  struct Case {
    int flag;
    double cme, betab, numerator;
    double cme_after;
  };
  const Case cases[] = {
      {1, 1.0, 0.25, 0.0, 1.0},
      {1, 1.25, 0.375, 0.0, 1.25},
      {3, 0.99, 0.25, 2.0, 1.0},
  };
  for (const Case& c : cases) {
    zodude::State st;
    st.DRELPR = static_cast<double>(1.0e-15F);
    st.ITER = 4;
    st.CME = c.cme;
    st.BETAB = c.betab;
    // Neither 1.3 nor 0.4 is a value the estimates below could produce, so finding them afterwards
    // proves that they were kept.
    st.OMEGA = 1.3;
    st.SPECR = 0.4;
    st.SPRIME = 0.45;
    st.PSRES_SQ = 2.0;
    st.ADAPT = true;
    st.PARTAD = true;
    zodude::omeg(st, c.numerator, c.flag);
    EXPECT_EQ(st.OMEGA, 1.3) << c.flag << " " << c.cme;
    EXPECT_EQ(st.SPECR, 0.4);
    // Only the flag 3 case moves CME: its quotient 2.0 / 2.0 = 1 beats 0.99 and lands exactly on 4
    // BETAB.
    EXPECT_EQ(st.CME, c.cme_after);
    EXPECT_FALSE(st.ADAPT);
    EXPECT_FALSE(st.PARTAD);
    EXPECT_EQ(st.ITCHG, 5);
  }
}

// At BETAB = 1/4, sqrt(1 - 4 BETAB) is 0 and OMEGA-STAR would be 2 with radius 1, so the switch is
// refused and the adaptation goes on.
TEST(Omgstr, NeverSwitchesAtQuarterBetab) {
  zodude::State st;
  st.ADAPT = true;
  st.BETAB = 0.25;
  st.SPECR = 0.5;
  st.FF = 0.75;
  EXPECT_FALSE(zodude::omgstr(st, 5));
  EXPECT_TRUE(st.ADAPT);
}

// BETAB = 0.1 gives OMEGA-STAR = 2 / (1 + sqrt(0.6)) = 1.127 with radius 0.127, far below the
// current 0.9. The switch records a new sequence from ITER + 1 and copies PSRES_NEW to PSRES_OLD.
TEST(Omgstr, SwitchesWhenOmegaStarConvergesFastEnough) {
  zodude::State st;
  st.ADAPT = true;
  st.FF = 0.75;
  st.BETAB = 0.1;
  st.ITER = 9;
  st.SPECR = 0.9;   // slow current estimate
  st.PSRES_NEW = 5.0;
  EXPECT_TRUE(zodude::omgstr(st, 5));
  const double omstar = 2.0 / (1.0 + std::sqrt(0.6));
  EXPECT_EQ(st.OMEGA, omstar);
  EXPECT_EQ(st.SPECR, omstar - 1.0);
  EXPECT_EQ(st.CME, 2.0 * std::sqrt(0.1));
  EXPECT_EQ(st.ITCHG, 10);
  EXPECT_EQ(st.PSRES_OLD, 5.0);
  EXPECT_FALSE(st.ADAPT);
  // A current estimate much faster than OMEGA-STAR keeps it.
  zodude::State keep;
  keep.ADAPT = true;
  keep.FF = 0.75;
  keep.BETAB = 0.2;
  // OMEGA-STAR for BETAB = 0.2 has radius 0.382, much slower than 0.01.
  keep.SPECR = 0.01;
  EXPECT_FALSE(zodude::omgstr(keep, 5));
}

TEST(Omgchg, RateComparison) {
  zodude::State st;
  st.FF = 0.75;
  st.ITER = 2;
  st.ITCHG = 0;
  st.SPECR = 0.0;
  EXPECT_FALSE(zodude::omgchg(st));
  // Only ITER differs from the refused call above: the third iteration after ITCHG is the first
  // that may change the factor.
  st.ITER = 3;
  EXPECT_TRUE(zodude::omgchg(st));
  st.SPECR = 0.5;
  // SPRIME below SPECR means no slower convergence than predicted, so no change is called for.
  st.SPRIME = 0.4;
  EXPECT_FALSE(zodude::omgchg(st));
  st.SPRIME = 0.9;
  // Here b = sqrt(1 - SPECR) = 0.707 and e = sqrt(1 - SPECR / SPRIME) = 0.667, so x = log(0.858) =
  // -0.153; y = log(0.520) = -0.655 comes from SPRIME alone. The ratio 0.23 is below FF, so a
  // change is expected.
  const double b = std::sqrt(0.5), e = std::sqrt(1.0 - 0.5 / 0.9);
  const double x = std::log(std::fabs(((1 - b) / (1 + b)) / ((1 - e) / (1 + e))));
  const double y = std::log(std::fabs((1 - std::sqrt(0.1)) / (1 + std::sqrt(0.1))));
  EXPECT_EQ(zodude::omgchg(st), x / y < 0.75);
}

TEST(Pbeta, ScaledTwoByTwoInBothStorageModes) {
  for (zodtest::Scaled2 s : zodtest::both_storage_modes()) {
    zodude::State st = s.state();
    std::vector<double> v{1.0, 1.0}, w1(2), w2(2);
    EXPECT_EQ(zodude::pbeta(st, 2, s.IA(), s.JA(), s.A(), DVec{v.data()}, DVec{w1.data()}, DVec{w2.data()}), 0.25);
  }
}

// pbeta in full rows against (v, L U v) formed densely.
TEST(Pbeta, FullRowsGiveTheLowerUpperProduct) {
  // Scaled 4 x 4 with off-diagonals b(i,j) (symmetric), rows off-diagonal only.
  const double b[4][4] = {{0, 0.1, 0.2, 0}, {0.1, 0, 0.3, 0.15}, {0.2, 0.3, 0, 0.05}, {0, 0.15, 0.05, 0}};
  // Indices count from 1 and the first four places hold the unit diagonal, so row 1 starts at 5;
  // the zeros in ja only fill those places.
  std::vector<int> ia{5}, ja{0, 0, 0, 0};
  std::vector<double> a{1, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    for (int j = 3; j >= 0; --j)  // columns in decreasing order: order must not matter
      if (b[i][j] != 0.0) {
        ja.push_back(j + 1);
        a.push_back(b[i][j]);
      }
    // Each entry of ia is the start of the next row, which also closes the current one.
    ia.push_back(static_cast<int>(ja.size()) + 1);
  }
  const std::vector<double> v{1.0, -2.0, 0.5, 3.0};
  // L and U of the Jacobi matrix -b.
  double uv[4] = {0, 0, 0, 0}, luv[4] = {0, 0, 0, 0};
  // U v must be complete before L is applied to it; both carry a minus sign because the Jacobi
  // matrix is -b. It comes to (0.1, -0.6, -0.15, 0).
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) uv[i] -= b[i][j] * v[j];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < i; ++j) luv[i] -= b[i][j] * uv[j];
  // L U v is (0, -0.01, 0.16, 0.0975), so the product with v is 0.02 + 0.08 + 0.2925 = 0.3925.
  double expect = 0.0;
  for (int i = 0; i < 4; ++i) expect += v[i] * luv[i];
  zodude::State st;
  st.ISYM = 1;
  std::vector<double> vv(v), w1(4), w2(4);
  EXPECT_NEAR(zodude::pbeta(st, 4, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{vv.data()}, DVec{w1.data()},
                            DVec{w2.data()}),
              expect, 1e-15);
}

}  // namespace
