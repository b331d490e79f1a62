// The Jacobi semi-iterative driver: the adaptation of the smallest
// eigenvalue estimate, the case that ties it to the largest, and the rules
// of the estimate's change on hand-set states.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "sparsesolver/package.hpp"
#include "sparsesolver/systems.hpp"
#include "sparsesolver/zodude.hpp"
#include "support/testsupport.hpp"

namespace {

using qvtest::capture_stdout;
using zodtest::Csr;
using zodtest::Solve;

// A = I + 0.45 (J - I), N = 4: the Jacobi matrix has the eigenvalue -1.35
// on (1, 1, 1, 1) and 0.45 on its complement, so the default SME = -1 is
// too high and the pseudo-residual grows until SME is lowered.
Csr equal_couplings(bool symmetric) {
  Csr s;
  s.n = 4;
  s.ia.push_back(1);
  for (int i = 1; i <= 4; ++i) {
    for (int j = symmetric ? i : 1; j <= 4; ++j) s.add(j, i == j ? 1.0 : 0.45);
    s.end_row();
  }
  return s;
}

TEST(Jsi, SmallestEigenvalueEstimateIsLoweredBelowTheSpectrum) {
  for (const bool symmetric : {true, false}) {
    Csr s = equal_couplings(symmetric);
    const std::vector<double> ustar{-1.5, 0.25, 2.0, 4.0};
    std::vector<double> rhs = s.times(ustar, symmetric);
    std::vector<double> u(4, 0.0);
    Solve sol(zodude::jsi);
    sol.iparm[1] = 2;
    sol.iparm[4] = symmetric ? 0 : 1;
    sol.iparm[10] = 1;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    ASSERT_EQ(sol.ier, 0);
    EXPECT_LT(sol.rparm[2], -1.35);
    EXPECT_LE(zodtest::rel_error(u, ustar), 2.0 * 5.0e-6);
    // The record of the change, with the new estimate as written back.
    const std::size_t at = text.find("ESTIMATE OF SMALLEST EIGENVALUE OF JACOBI");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find("MATRIX (SME) CHANGED AT ITERATION", at), std::string::npos);
    EXPECT_NE(text.find("FIRST ESTIMATE OF SME            =", at), std::string::npos);
    EXPECT_NE(text.find("SECOND ESTIMATE OF SME           =", at), std::string::npos);
    EXPECT_NE(text.find("NEW ESTIMATE OF SME              =" + rt::format("(D15.7)", sol.rparm[2]), at),
              std::string::npos);
    EXPECT_EQ(sol.iparm[7], 8);
  }
}

// With ICASE = 2 the smallest estimate follows -CME and is never lowered on
// its own.
TEST(Jsi, CaseTwoTiesSmeToCme) {
  Csr s = zodtest::laplacian(8, true);
  std::vector<double> rhs = s.times(zodtest::grid_solution(8), true);
  std::vector<double> u(64, 0.0);
  Solve sol(zodude::jsi);
  sol.iparm[1] = 2;
  sol.iparm[6] = 2;
  const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
  ASSERT_EQ(sol.ier, 0);
  EXPECT_GT(sol.rparm[1], 0.9);
  EXPECT_EQ(sol.rparm[2], -sol.rparm[1]);
  EXPECT_EQ(text.find("SMALLEST EIGENVALUE"), std::string::npos);
}

zodude::State growing_residual() {
  zodude::State st;
  st.CME = 0.45;
  st.SME = -1.0;
  st.RATEFAC = 0.2;
  st.QA = 1.2;
  st.PSRES_NEW = 1.44;
  st.ITCHG = 6;
  st.ITER = 9;
  return st;
}

TEST(Chgsme, NeedsThreeIterationsAndThreeFailedTests) {
  zodude::State st = growing_residual();
  int icnt = 0;
  // Too close to the last change, whatever the growth.
  st.ITER = 8;
  EXPECT_FALSE(zodude::chgsme(st, 1.0, icnt));
  EXPECT_EQ(icnt, 0);
  // Not growing: QA or the residual ratio at most 1.
  st.ITER = 9;
  EXPECT_FALSE(zodude::chgsme(st, 1.44, icnt));
  st.QA = 1.0;
  EXPECT_FALSE(zodude::chgsme(st, 1.0, icnt));
  EXPECT_EQ(icnt, 0);
  st.QA = 1.2;
  EXPECT_FALSE(zodude::chgsme(st, 1.0, icnt));
  EXPECT_FALSE(zodude::chgsme(st, 1.0, icnt));
  EXPECT_EQ(icnt, 2);
  EXPECT_EQ(st.SME, -1.0);
  ASSERT_TRUE(zodude::chgsme(st, 1.0, icnt));
  EXPECT_LT(st.SME, -1.0);
  EXPECT_EQ(st.ITCHG, 9);
  EXPECT_EQ(st.RHO, 1.0);
  EXPECT_EQ(st.PSRES_OLD, 1.44);
  EXPECT_DOUBLE_EQ(st.GAMMA, 2.0 / (2.0 - st.CME - st.SME));
}

// With SME at or above CME both estimates are 0 and SME becomes at most -1.
TEST(Chgsme, EstimatesAreZeroWhenSmeIsNotBelowCme) {
  zodude::State st = growing_residual();
  st.SME = 0.5;
  st.LEVEL = 2;
  int icnt = 2;
  const std::string text = capture_stdout([&] { EXPECT_TRUE(zodude::chgsme(st, 1.0, icnt)); });
  EXPECT_EQ(st.SME, -1.0);
  EXPECT_EQ(text,
            "\n"
            "                              ESTIMATE OF SMALLEST EIGENVALUE OF JACOBI\n"
            "                                     MATRIX (SME) CHANGED AT ITERATION     9\n"
            "                                   FIRST ESTIMATE OF SME            =  0.0000000D+00\n"
            "                                   SECOND ESTIMATE OF SME           =  0.0000000D+00\n"
            "                                   NEW ESTIMATE OF SME              = -0.1000000D+01\n"
            "\n");
}

// The state of iteration 9 of a sequence started at 6, for one iteration on
// the scaled 2 x 2 system without couplings (G = 0) from u = 0 with the
// previous iterate (5, 5) and RHS (0.72, 0.96): the pseudo-residual is the
// RHS, its squared norm 1.44; with 1.0 at the last change QA = 1.2, so the
// change test fails (QA >= 1), and RN = sqrt(1.44 / norm_prev).
zodude::State growing_iteration(bool caseii, double norm_prev) {
  zodude::State st = growing_residual();
  st.SME = caseii ? -st.CME : -1.0;
  st.CASEII = caseii;
  st.ADAPT = true;
  st.ISYM = 1;
  st.FF = 0.75;
  st.ZETA = 5.0e-6;
  st.UNORM_SQ = 1.0e6;  // not recomputed at iteration 9; keeps the test from stopping
  st.PSRES_NEW = norm_prev;
  st.PSRES_OLD = 1.0;
  st.SIGMA = 0.3;
  st.GAMMA = 1.0;
  st.RHO = 1.1;
  return st;
}

// The record of an SME change at iteration 9 whose first estimate is
// -1.2895004704001383.
std::string sme_record(const char* second, const char* estimate) {
  return std::string("\n") +
         "                              ESTIMATE OF SMALLEST EIGENVALUE OF JACOBI\n"
         "                                     MATRIX (SME) CHANGED AT ITERATION     9\n"
         "                                   FIRST ESTIMATE OF SME            = -0.1289500D+01\n"
         "                                   SECOND ESTIMATE OF SME           = " +
         second + "\n                                   NEW ESTIMATE OF SME              = " + estimate + "\n\n";
}

// The third failed test lowers SME from the first and second estimates,
// with RN from the previous iteration's norm, and starts a new sequence with
// u + GAMMA d; with ICASE = 2 the estimate is not touched and the ordinary
// step continues the sequence.  Expected values by hand from the formulas
// (r = 0.2, p = 3):
//   Q = 1.2 (1 + r^3) / (2 sqrt(r^3)), Z = (Q + sqrt(Q^2 - 1))^(1/3),
//   SM1 = 0.5 ((CME + SME) - (Z^2 + 1) / (2 Z) (CME - SME)) = -1.2895004704001383
//   Q = RN (1 + r^3) / ((1 + r^2) sqrt(r)),
//   SM2 = 0.5 ((CME + SME) - (Q^2 + 1) / (2 Q) (CME - SME)) = -1.4009887657748843
//   SME = 1.25 SM2 = -1.7512359572186054, GAMMA = 2 / (2 - CME - SME);
// with RN = sqrt(1.44 / 1.43) instead of sqrt(1.44 / 0.9), SM2 = -1.2300557229423696 and
// SME = 1.25 SM1 = -1.611875588000173;
// and, for ICASE = 2, RHO = 1 / (1 - 0.3^2 1.1 / 4) and
// u1 = RHO (0.72, 0.96) + (1 - RHO) (5, 5).
TEST(Itjsi, ThirdFailedTestLowersSmeAndStartsAFreshSequence) {
  struct Case {
    bool caseii;
    double norm_prev, sme, gamma;
    int itchg, icnt;
    std::vector<double> u1;
    std::string record;  // the change record, at level 2
  };
  const double gamma = 0.6058337016555044, gamma2 = 0.6325359566930217;
  const Case cases[] = {
      {false, 0.9, -1.7512359572186054, gamma, 9, 0, {gamma * 0.72, gamma * 0.96},
       sme_record("-0.1400989D+01", "-0.1751236D+01")},
      {false, 1.43, -1.611875588000173, gamma2, 9, 0, {gamma2 * 0.72, gamma2 * 0.96},
       sme_record("-0.1230056D+01", "-0.1611876D+01")},
      {true, 0.9, -0.45, 1.0, 6, 2, {0.6113816970007686, 0.8574724429633424}, ""},
  };
  for (const Case& c : cases) {
    zodude::State st = growing_iteration(c.caseii, c.norm_prev);
    st.LEVEL = 2;
    std::vector<int> ia{3, 3, 3}, ja{1, 2};
    std::vector<double> a{1.0, 1.0}, rhs{0.72, 0.96}, u{0.0, 0.0}, u1{5.0, 5.0}, d(2);
    int icnt = 2;
    const std::string text = capture_stdout([&] {
      zodude::itjsi(st, 2, zodude::IVec{ia.data()}, zodude::IVec{ja.data()}, zodude::DVec{a.data()},
                    zodude::DVec{rhs.data()}, zodude::DVec{u.data()}, zodude::DVec{u1.data()},
                    zodude::DVec{d.data()}, icnt);
    });
    // The record, then the iteration's table line.
    EXPECT_EQ(text.substr(0, c.record.size()), c.record);
    EXPECT_EQ(qvtest::count_of(text, "SMALLEST EIGENVALUE"), c.caseii ? 0U : 1U);
    EXPECT_FALSE(st.CONVERGED);
    EXPECT_DOUBLE_EQ(st.PSRES_NEW, 1.44);
    EXPECT_NEAR(st.SME, c.sme, 1e-14) << c.caseii;
    EXPECT_NEAR(st.GAMMA, c.gamma, 1e-14) << c.caseii;
    EXPECT_EQ(st.ITCHG, c.itchg);
    EXPECT_EQ(icnt, c.icnt);
    EXPECT_NEAR(u1[0], c.u1[0], 1e-14) << c.caseii;
    EXPECT_NEAR(u1[1], c.u1[1], 1e-14) << c.caseii;
  }
}

// The indefinite 2 x 2 system [[1, -1.25], [-1.25, 1]] with RHS (1, 1): the
// Rayleigh quotient of the first pseudo-residual (1, 1) is 1.25, so the
// first change leaves CME at 0 and ends the adaptation, and the iteration
// goes on with the ordinary steps of CME = 0, SME = -1: GAMMA = 2/3,
// SIGMA = 1/3, u(1) = 2/3 (1, 1), RHO = 18/17, u(2) = 26/17 (1, 1).
TEST(Jsi, CmeEstimateOfOneOrMoreEndsTheAdaptation) {
  Csr s;
  s.n = 2;
  s.ia = {1, 3, 5};
  s.ja = {1, 2, 1, 2};
  s.a = {1.0, -1.25, -1.25, 1.0};
  std::vector<double> rhs{1.0, 1.0}, u{0.0, 0.0};
  Solve sol(zodude::jsi);
  sol.iparm[0] = 2;
  sol.iparm[1] = 2;
  sol.iparm[4] = 1;
  const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
  EXPECT_EQ(sol.ier, 23);
  EXPECT_EQ(sol.rparm[1], 0.0);
  EXPECT_NEAR(u[0], 26.0 / 17.0, 1e-15);
  EXPECT_NEAR(u[1], 26.0 / 17.0, 1e-15);
  EXPECT_NE(text.find("\n"
                      "          ESTIMATE OF MAXIMUM EIGENVALUE OF JACOBI   \n"
                      "               MATRIX (CME) TOO LARGE\n"
                      "          ADAPTIVE PROCEDURE TURNED OFF AT ITERATION     0\n"
                      "          FINAL ESTIMATE OF MAXIMUM EIGENVALUE =  0.0000000D+00\n"
                      "\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("PARAMETERS WERE CHANGED"), std::string::npos);
}

}  // namespace
