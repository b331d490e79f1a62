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

}  // namespace
