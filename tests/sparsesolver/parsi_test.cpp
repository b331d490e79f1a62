// The semi-iterative procedure on hand-set states.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sparsesolver/package.hpp"
#include "support/testsupport.hpp"

namespace {

using zodude::DVec;

// SPECR = 0 gives SIGMA = 0/(2 - 0) = 0, so each recurrence step is 1/(1 - 0) = 1 and the third
// coefficient 1 - RHO vanishes. Four iterations cover the start and the later steps.
TEST(Parsi, SsorClassWithZeroSpectralRadiusKeepsRhoOne) {
  zodude::State st;
  st.SPECR = 0.0;
  double c1 = 0, c2 = 0, c3 = 0;
  for (int iter = 0; iter < 4; ++iter) {
    st.ITER = iter;
    zodude::parsi(st, c1, c2, c3, 3);
    EXPECT_EQ(c1, 1.0);
    EXPECT_EQ(c2, 1.0);
    EXPECT_EQ(c3, 0.0);
    EXPECT_EQ(st.RATEFAC, 0.0);
    EXPECT_EQ(st.RHO, 1.0);
  }
}

// The three calls share one state and must run in this order, because each RHO is built from the
// one before. With SPECR = 0.5, SIGMA is 1/3 and GAMMA is 4/3; RHO then goes 1, 18/17, 34/33.
TEST(Parsi, ChebyshevRecurrenceOfTheSsorClass) {
  zodude::State st;
  st.SPECR = 0.5;
  st.ITCHG = 2;
  st.ITER = 2;
  double c1, c2, c3;
  zodude::parsi(st, c1, c2, c3, 3);
  const double sigma = 0.5 / 1.5;
  EXPECT_EQ(st.SIGMA, sigma);
  EXPECT_EQ(st.GAMMA, 2.0 / 1.5);
  const double root = std::sqrt(std::fabs(1.0 - sigma * sigma));
  EXPECT_EQ(st.RATEFAC, (1.0 - root) / (1.0 + root));
  EXPECT_EQ(c1, st.GAMMA);
  // One step after ITCHG the recurrence uses the factor 1/2; from the next step on it uses 1/4 and
  // the previous RHO.
  st.ITER = 3;
  zodude::parsi(st, c1, c2, c3, 3);
  const double rho1 = 1.0 / (1.0 - sigma * sigma * 0.5);
  EXPECT_EQ(st.RHO, rho1);
  EXPECT_EQ(c1, rho1 * st.GAMMA);
  EXPECT_EQ(c3, 1.0 - rho1);
  st.ITER = 4;
  zodude::parsi(st, c1, c2, c3, 3);
  EXPECT_EQ(st.RHO, 1.0 / (1.0 - sigma * sigma * rho1 * 0.25));
}

// The step count p is ITER - ITCHG, and QA is the square root of PSRES_NEW/PSRES_OLD, here
// sqrt(0.81) = 0.9. At p = 3 the predicted QT comes from RATEFAC cubed, 0.001, and is about 0.063,
// far below QA.
TEST(Tstchg, NeedsThreeIterationsAndSlowConvergence) {
  zodude::State st;
  st.FF = 0.75;
  st.RATEFAC = 0.1;
  st.ITCHG = 4;
  st.PSRES_OLD = 1.0;
  st.PSRES_NEW = 0.81;   // QA = 0.9: far slower than predicted
  st.ITER = 6;           // p = 2
  EXPECT_FALSE(zodude::tstchg(st, 3));
  st.ITER = 7;
  EXPECT_TRUE(zodude::tstchg(st, 3));
  EXPECT_DOUBLE_EQ(st.QA, 0.9);
  EXPECT_DOUBLE_EQ(st.QT, 2.0 * std::sqrt(0.001) / 1.001);
  st.PSRES_NEW = 1.21;   // QA >= 1
  EXPECT_FALSE(zodude::tstchg(st, 3));
  st.PSRES_NEW = 1e-8;   // converging faster than predicted
  EXPECT_FALSE(zodude::tstchg(st, 3));
  // PSRES_NEW is still 1e-8, which gave false just above, so the true result here comes from the
  // start of the iteration and not from the convergence rate.
  st.ITER = 0;
  st.ITCHG = 0;
  EXPECT_TRUE(zodude::tstchg(st, 1));
}

// The exponent 1/p is the single-precision quotient, widened.
TEST(Cheby, ExponentIsSinglePrecision) {
  const double qa = 0.8, qt = 0.3, r = 0.2;
  const int p = 3;
  const double base = (1.0 + r * r * r) * (qa + std::sqrt(std::fabs(qa * qa - qt * qt))) / 2.0;
  // The comparison is exact, so the expected value needs the same float exponent: 1.0F / 3.0F
  // widened is slightly more than one third.
  const double x = std::pow(base, static_cast<double>(1.0F / 3.0F));
  const double expect = 0.5 * (0.3 + 0.1 + (x + r / x) / (1.0 + r) * (2.0 - 0.3 - 0.1));
  EXPECT_EQ(zodude::cheby(qa, qt, r, p, 0.3, 0.1), expect);
  // The double-precision exponent must give a different result; otherwise the exact comparison
  // above could not tell the two exponents apart.
  const double xd = std::pow(base, 1.0 / 3.0);
  EXPECT_NE(zodude::cheby(qa, qt, r, p, 0.3, 0.1), 0.5 * (0.4 + (xd + r / xd) / (1.0 + r) * 1.6));
}

// The quotient tested is the second argument over PSRES_NEW, 1/4. The adaptive run only stores it
// in SPRIME, while the other run makes it the new SPECR and restarts the sequence at ITER + 1.
TEST(Chgsi, SsorClassRaisesZeroSpectralRadiusFirst) {
  for (const bool adapt : {true, false}) {
    zodude::State st;
    st.ADAPT = adapt;
    st.LEVEL = 2;
    st.SPECR = 0.0;
    st.ITER = 0;
    st.PSRES_NEW = 4.0;
    st.SPRIME = -1.0;
    const std::string text = qvtest::capture_stdout([&] { zodude::chgsi(st, 1.0, 3); });
    if (adapt) {
      EXPECT_EQ(st.SPECR, 0.171572875);
      EXPECT_EQ(st.SPRIME, 0.25);   // max(SPECR, 1/4, old)
      EXPECT_EQ(st.ITCHG, 0);
      EXPECT_EQ(text, "");
    } else {
      EXPECT_EQ(st.SPECR, 0.25);
      EXPECT_EQ(st.ITCHG, 1);
      EXPECT_EQ(st.PSRES_OLD, 4.0);
      EXPECT_NE(text.find("PARAMETERS WERE CHANGED AT ITERATION NO.    0"), std::string::npos);
      EXPECT_NE(text.find("SOLUTION TO RAYLEIGH QUOTIENT    =  0.2500000D+00"), std::string::npos);
    }
  }
}

// With PSRES_NEW = 1 the second argument is itself the new estimate. 1.2 is not below 1, so it is
// dropped and CME stays 0.5; 0.8 is accepted and GAMMA becomes 2/2.2.
TEST(Chgsi, JacobiClassTurnsAdaptationOffAtOne) {
  const auto adapting = [] {
    zodude::State st;
    st.ADAPT = true;
    st.CME = 0.5;
    st.SME = -1.0;
    st.ITER = 0;
    st.PSRES_NEW = 1.0;
    return st;
  };
  zodude::State st = adapting();
  zodude::chgsi(st, 1.2, 1);
  EXPECT_FALSE(st.ADAPT);
  EXPECT_EQ(st.CME, 0.5);
  zodude::State s2 = adapting();
  zodude::chgsi(s2, 0.8, 1);
  EXPECT_TRUE(s2.ADAPT);
  EXPECT_EQ(s2.CME, 0.8);
  EXPECT_EQ(s2.GAMMA, 2.0 / (2.0 - 0.8 + 1.0));
  EXPECT_EQ(s2.RHO, 1.0);
}

}  // namespace
