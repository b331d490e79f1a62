// The eigenvalue estimate of the conjugate-gradient procedure on hand-set
// states: its start, its first value, its settling and its failure path.
// (The acceleration parameters are checked through the Jacobi
// conjugate-gradient iterates against a plain loop, jcg_test.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sparsesolver/package.hpp"
#include "support/testsupport.hpp"

namespace {

using zodude::CgRecurrence;
using zodude::CgTridiag;
using zodude::DVec;

struct Fixture {
  zodude::State st;
  std::vector<double> tri = std::vector<double>(40, -9.0);
  CgRecurrence rec;
  Fixture() {
    st.DRELPR = static_cast<double>(1.0e-15F);
    st.ZETA = 5.0e-6;
    st.ITMAX = 10;
    st.ADAPT = true;
    st.PARTAD = true;
  }
  CgTridiag view() { return CgTridiag{DVec{tri.data()}}; }
};

// At the first iteration of a sequence the estimate is 0 whatever it was;
// at the second it is 1 - 1/GAMMA (for the reduced system its square root).
TEST(Chgcon, FirstTwoIterationsOfASequence) {
  struct Case {
    int method;
    bool adapt;
    int itchg;
  };
  for (const Case c : {Case{1, true, 0}, Case{2, true, 0}, Case{3, true, 4}, Case{3, false, 4}}) {
    Fixture f;
    f.st.ADAPT = c.adapt;
    f.st.ITCHG = c.itchg;
    f.st.CME = 0.7;
    f.st.SPECR = 0.6;
    f.st.SPRIME = 0.65;
    f.rec.est_prev = 0.3;
    f.st.ITER = c.itchg;
    zodude::chgcon(f.st, f.view(), f.rec, c.method);
    const double first = c.method == 3 ? (c.adapt ? f.st.SPRIME : f.st.SPECR) : f.st.CME;
    EXPECT_EQ(first, 0.0) << c.method;
    EXPECT_EQ(f.rec.est_prev, 0.0);

    f.st.ITER = c.itchg + 1;
    f.st.GAMMA = 1.6;
    zodude::chgcon(f.st, f.view(), f.rec, c.method);
    const double one_minus = 1.0 - 1.0 / 1.6;
    const double second = c.method == 3 ? (c.adapt ? f.st.SPRIME : f.st.SPECR) : f.st.CME;
    EXPECT_EQ(second, c.method == 2 ? std::sqrt(one_minus) : one_minus) << c.method;
    EXPECT_EQ(f.view().d(1), one_minus);
    EXPECT_EQ(f.view().e(1), 0.0);
    EXPECT_TRUE(f.st.ADAPT == c.adapt && f.st.PARTAD);
  }
}

// Once the estimate stops moving (relative to ZETA) the adaptive mode ends
// and nothing else changes.
TEST(Chgcon, SettledEstimateEndsTheAdaptiveMode) {
  Fixture f;
  f.st.ITER = 5;
  f.st.CME = 0.8;
  f.rec.est_prev = 0.8 * (1.0 + 4.0e-6);
  const std::vector<double> before = f.tri;
  zodude::chgcon(f.st, f.view(), f.rec, 1);
  EXPECT_FALSE(f.st.ADAPT);
  EXPECT_FALSE(f.st.PARTAD);
  EXPECT_EQ(f.st.CME, 0.8);
  EXPECT_EQ(f.tri, before);

  Fixture g;
  g.st.ITER = 5;
  g.st.CME = 0.8;
  g.rec.est_prev = 0.8 * (1.0 + 6.0e-6);
  g.st.GAMMA = 2.0;
  g.st.RHO = 1.0;
  g.rec.gamma_prev = 1.5;
  g.rec.rho_prev = 1.2;
  // Uncoupled columns: the eigenvalues are 0.1, 0.2, 0.3, 0.9 and the new
  // column's 1 - 1/GAMMA = 0.5.
  for (int k = 1; k <= 4; ++k) {
    g.view().d(k) = k == 4 ? 0.9 : 0.1 * k;
    g.view().e(k) = 0.0;
  }
  zodude::chgcon(g.st, g.view(), g.rec, 1);
  EXPECT_TRUE(g.st.ADAPT);
  EXPECT_EQ(g.rec.est_prev, 0.8);
  EXPECT_NEAR(g.st.CME, 0.9, 1e-5);

  // At equality the estimate has settled: a first estimate of 0 against the
  // 0 of the sequence's start (a right-hand side on every other point of a
  // path, jcg_test) ends the adaptive mode at the second iteration.
  Fixture z;
  z.st.ITER = 2;
  z.st.CME = 0.0;
  z.rec.est_prev = 0.0;
  const std::vector<double> untouched = z.tri;
  zodude::chgcon(z.st, z.view(), z.rec, 1);
  EXPECT_FALSE(z.st.ADAPT);
  EXPECT_EQ(z.st.CME, 0.0);
  EXPECT_EQ(z.tri, untouched);
}

// A previous estimate above the largest eigenvalue leaves [estimate, 1]
// without a root: zbrent's warning, the two reports, the adaptive mode off
// and the estimate kept.  RHO = 1 makes the new column uncoupled, so the
// eigenvalues are the diagonal entries 0.3 and 1 - 1/GAMMA = 0.5.
// A state whose previous estimate 0.9 lies above the largest eigenvalue:
// RHO = 1 makes the new column uncoupled, so the eigenvalues are the
// diagonal entries 0.3 and 1 - 1/GAMMA = 0.5.
Fixture estimate_above_spectrum(int level) {
  Fixture f;
  f.st.LEVEL = level;
  f.st.ISYM = 0;
  f.st.ITER = 2;
  f.st.CME = 0.9;
  f.rec.est_prev = 0.5;
  f.rec.gamma_prev = 1.3;
  f.rec.rho_prev = 1.0;
  f.st.GAMMA = 2.0;
  f.st.RHO = 1.0;
  f.view().d(1) = 0.3;
  f.view().e(1) = 0.0;
  return f;
}

// [estimate, 1] holds no root: zbrent's warning, the two reports, the
// adaptive mode off and the estimate kept.
TEST(Chgcon, FailedEigenvalueSearchKeepsTheEstimate) {
  Fixture f = estimate_above_spectrum(2);
  const std::string text = qvtest::capture_stdout([&] { zodude::chgcon(f.st, f.view(), f.rec, 1); });
  EXPECT_EQ(f.st.CME, 0.9);
  EXPECT_FALSE(f.st.ADAPT);
  EXPECT_FALSE(f.st.PARTAD);
  EXPECT_EQ(f.view().d(2), 0.5);
  EXPECT_EQ(f.view().e(2), 0.0);
  const std::string warning =
      "0*** W A R N I N G ************\n"
      "0    IN ZODUDE ROUTINE ZBRENT  \n"
      "     F(A) AND F(B) HAVE SAME SIGN   \n";
  EXPECT_EQ(text, warning +
                      "\n"
                      "          DIFFICULTY IN COMPUTATION OF MAXIMUM EIGENVALUE\n"
                      "               OF ITERATION MATRIX\n"
                      "          SUBROUTINE ZBRENT RETURNED IER =  502\n"
                      "\n"
                      "          ESTIMATE OF MAXIMUM EIGENVALUE OF JACOBI   \n"
                      "               MATRIX (CME) NOT ACCURATE\n"
                      "          ADAPTIVE PROCEDURE TURNED OFF AT ITERATION     2\n"
                      "          FINAL ESTIMATE OF MAXIMUM EIGENVALUE =  0.9000000D+00\n"
                      "\n");
  // Below level 2 only the zero finder's warning is printed.
  Fixture g = estimate_above_spectrum(1);
  EXPECT_EQ(qvtest::capture_stdout([&] { zodude::chgcon(g.st, g.view(), g.rec, 1); }), warning);
}

}  // namespace
