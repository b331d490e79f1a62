// The SSOR conjugate-gradient driver: what it does when an inner product
// leaves the acceleration nothing to divide by, its workspace report, the
// write-back of its adapted factors and its forced partial adaptation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sparsesolver/iterates.hpp"
#include "sparsesolver/package.hpp"
#include "sparsesolver/systems.hpp"
#include "sparsesolver/zodude.hpp"
#include "support/testsupport.hpp"

namespace {

using qvtest::capture_stdout;
using zodtest::Csr;
using zodtest::Solve;
using zodude::DVec;
using zodude::IVec;

// z = M^-1 r for the SSOR preconditioner M = (D + OMEGA L) D^-1 (D + OMEGA U)
// of the m x m grid Laplacian with the diagonal `diag` (the off-diagonal
// pattern is the grid's: -1 to each neighbour).
zodtest::Preconditioner ssor_preconditioner(int m, const std::vector<double>& diag, double omega) {
  return [full = zodtest::laplacian(m, false), diag, omega](const std::vector<double>& r) {
    const int n = full.n;
    std::vector<double> y(r.size()), z(r.size());
    for (int i = 1; i <= n; ++i) {
      double sum = r[i - 1];
      for (int j = full.ia[i - 1]; j < full.ia[i]; ++j)
        if (full.ja[j - 1] < i) sum -= omega * full.a[j - 1] * y[full.ja[j - 1] - 1];
      y[i - 1] = sum / diag[i - 1];
    }
    for (int i = n; i >= 1; --i) {
      double sum = diag[i - 1] * y[i - 1];
      for (int j = full.ia[i - 1]; j < full.ia[i]; ++j)
        if (full.ja[j - 1] > i) sum -= omega * full.a[j - 1] * z[full.ja[j - 1] - 1];
      z[i - 1] = sum / diag[i - 1];
    }
    return z;
  };
}

// With a fixed OMEGA the iterates are those of conjugate gradients
// preconditioned by M = (D + OMEGA L) D^-1 (D + OMEGA U).
TEST(Ssorcg, IteratesAreThoseOfSsorPreconditionedConjugateGradients) {
  const int m = 8;
  const double omega = 1.4;
  for (const bool symmetric : {true, false}) {
    const Csr s = zodtest::laplacian_varying_diagonal(m, symmetric);
    Solve sol(zodude::ssorcg);
    sol.iparm[5] = 0;
    sol.rparm[4] = omega;
    zodtest::expect_pcg_iterates(sol, s, m, symmetric, ssor_preconditioner(m, zodtest::diagonal_of(s), omega));
  }
}

// Fully adaptive with BETAB fixed below 1/4 (IADAPT = 3, BETAB = 0.2): the
// start gives OMEGA = 1 and SPECR = 0 (CME = 0), and at iteration 0 the
// switch to OMEGA-STAR = 2 / (1 + sqrt(0.2)) is forced (SPECR = 0).  The
// first step is one of conjugate gradients with OMEGA = 1, the following
// ones a new sequence with OMEGA-STAR from there, on a forward
// pseudo-residual formed afresh for it.
TEST(Ssorcg, OmegaStarStartsANewSequenceWithItsFactor) {
  const int m = 8;
  const double omstar = 2.0 / (1.0 + std::sqrt(0.2));
  for (const bool symmetric : {true, false}) {
    const Csr system = zodtest::laplacian_varying_diagonal(m, symmetric);
    const std::vector<double> diag = zodtest::diagonal_of(system);
    Csr s = system;
    std::vector<double> rhs = s.times(zodtest::grid_solution(m), symmetric);
    const std::vector<double> b = rhs;
    std::vector<double> u(static_cast<std::size_t>(s.n), 0.5);
    const std::vector<double> u0 = u;
    Solve sol(zodude::ssorcg);
    sol.iparm[1] = 4;
    sol.iparm[4] = symmetric ? 0 : 1;
    sol.iparm[5] = 3;
    sol.rparm[6] = 0.2;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    ASSERT_EQ(sol.ier, 0);
    EXPECT_EQ(qvtest::count_of(text, "OMEGA-STAR, AN ALTERNATE ESTIMATE OF OMEGA, WAS CHOSEN AT ITERATION    0"), 1U);
    EXPECT_DOUBLE_EQ(sol.rparm[4], omstar);
    EXPECT_EQ(sol.rparm[6], 0.2);

    const std::vector<std::vector<double>> printed = zodtest::printed_estimates(text, s.n);
    ASSERT_EQ(static_cast<int>(printed.size()), sol.iparm[0] + 1);
    ASSERT_GT(printed.size(), 4U);
    const std::vector<double> x1 =
        zodtest::pcg_iterates(system, symmetric, b, u0, 2, ssor_preconditioner(m, diag, 1.0))[1];
    const std::vector<std::vector<double>> later =
        zodtest::pcg_iterates(system, symmetric, b, x1, sol.iparm[0], ssor_preconditioner(m, diag, omstar));
    EXPECT_LE(zodtest::rel_error(printed[0], u0), 1e-12);
    for (std::size_t k = 1; k < printed.size(); ++k)
      EXPECT_LE(zodtest::rel_error(printed[k], later[k - 1]), 1e-8) << "iteration " << k << " symmetric " << symmetric;
  }
}

// A guess that solves the system gives a zero forward pseudo-residual; with
// SPECR = 1 the stopping test cannot pass, and the solve ends as converged.
TEST(Ssorcg, ZeroPseudoResidualEndsAsConverged) {
  for (const bool symmetric : {true, false}) {
    Csr s = zodtest::laplacian(3, symmetric);
    const std::vector<double> ustar{1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<double> rhs = s.times(ustar, symmetric);
    std::vector<double> u = ustar;
    Solve sol(zodude::ssorcg);
    sol.iparm[1] = 1;
    sol.iparm[4] = symmetric ? 0 : 1;
    sol.iparm[5] = 0;
    sol.rparm[5] = 1.0;
    EXPECT_EQ(capture_stdout([&] { sol.run(s, rhs, u); }), "\n SSORCG  HAS CONVERGED IN     0 ITERATIONS\n");
    EXPECT_EQ(sol.ier, 0);
    EXPECT_EQ(u, ustar);
  }
}

// The scaled 2 x 2 system with off-diagonal 1.25 (indefinite) and right-hand
// side (3, 7.75): from u = 0 with OMEGA = 1 the forward pseudo-residual is
// (3, 4), the backward one (-2, 4) and its image (3, -2.25), whose inner
// product with (3, 4) is exactly 0.
Csr indefinite(bool symmetric) {
  Csr s;
  s.n = 2;
  s.ia = symmetric ? std::vector<int>{1, 3, 4} : std::vector<int>{1, 3, 5};
  s.ja = symmetric ? std::vector<int>{1, 2, 2} : std::vector<int>{1, 2, 1, 2};
  s.a = symmetric ? std::vector<double>{1.0, 1.25, 1.0} : std::vector<double>{1.0, 1.25, 1.25, 1.0};
  return s;
}

// At the first step of a sequence there are no coefficients to take again:
// the solve ends without convergence, at that iteration, and its warning
// counts the one iteration made, not ITMAX.
TEST(Ssorcg, ZeroProductAtTheStartOfASequenceEndsWithoutConvergence) {
  for (const bool symmetric : {true, false}) {
    Csr s = indefinite(symmetric);
    std::vector<double> rhs{3.0, 7.75}, u(2, 0.0);
    Solve sol(zodude::ssorcg);
    sol.iparm[1] = 1;
    sol.iparm[4] = symmetric ? 0 : 1;
    sol.iparm[5] = 0;
    sol.rparm[5] = 0.5;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    EXPECT_EQ(sol.ier, 43);
    EXPECT_EQ(sol.iparm[0], 0);
    EXPECT_EQ(u, std::vector<double>(2, 0.0));
    EXPECT_EQ(text,
              "0*** W A R N I N G ************\n"
              "0    IN ZODUDE ROUTINE SSORCG\n"
              "     FAILURE TO CONVERGE IN    1 ITERATIONS\n");
  }
}

// Later in a sequence the previous step's coefficients serve both updates.
TEST(Ssorcg, ZeroProductLaterInASequenceReusesTheCoefficients) {
  // The scaled rows of the system above (off-diagonal entries only).
  std::vector<int> ia{3, 4, 5}, ja{0, 0, 2, 1};
  std::vector<double> a{1.0, 1.0, 1.25, 1.25};
  zodude::State st;
  st.ISYM = 1;
  st.OMEGA = 1.0;
  st.SPECR = 0.5;
  st.ZETA = 5.0e-6;
  st.ITER = 1;
  st.ITCHG = 0;
  st.GAMMA = 1.7;
  st.RHO = 1.1;
  st.PSRES_OLD = 3.0;
  std::vector<double> rhs{3.0, 7.75}, u{0.0, 0.0}, u1{1.0, 1.0}, c{3.0, 4.0}, c1{0.5, 0.5}, d(2), dl(2), wk(2),
      tri(8, 0.0);
  zodude::SsorcgRecurrence rec;
  rec.c1 = 0.5;
  rec.c2 = 1.5;
  rec.c3 = -0.5;
  zodude::itsrcg(st, 2, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{rhs.data()}, DVec{u.data()},
                 DVec{u1.data()}, DVec{c.data()}, DVec{c1.data()}, DVec{d.data()}, DVec{dl.data()}, DVec{wk.data()},
                 zodude::CgTridiag{DVec{tri.data()}}, rec);
  EXPECT_FALSE(st.CONVERGED);
  EXPECT_FALSE(rec.halted);
  EXPECT_EQ(d, (std::vector<double>{-2.0, 4.0}));
  EXPECT_EQ(dl, (std::vector<double>{3.0, -2.25}));
  // u1 = 0.5 d + 1.5 u - 0.5 u1; c1 = -0.5 dl + 1.5 c - 0.5 c1.
  EXPECT_EQ(u1, (std::vector<double>{-1.5, 1.5}));
  EXPECT_EQ(c1, (std::vector<double>{2.75, 6.875}));
  // The acceleration parameters are left as they were.
  EXPECT_EQ(st.GAMMA, 1.7);
  EXPECT_EQ(st.RHO, 1.1);
  EXPECT_EQ(st.PSRES_OLD, 3.0);
}

// The adapted OMEGA, SPECR and BETAB come back and a second call starts from
// them; red-black ordering forces partial adaptation even when nothing is
// solved.
TEST(Ssorcg, AdaptedFactorsComeBackAndRedBlackForcesPartialAdaptation) {
  Csr s = zodtest::laplacian(12, true);
  std::vector<double> rhs = s.times(zodtest::grid_solution(12), true);
  std::vector<double> u(144, 0.0);
  Solve sol(zodude::ssorcg);
  sol.run(s, rhs, u);
  ASSERT_EQ(sol.ier, 0);
  EXPECT_GT(sol.rparm[4], 1.3);  // OMEGA
  EXPECT_LT(sol.rparm[4], 2.0);
  EXPECT_GT(sol.rparm[5], 0.0);  // SPECR
  EXPECT_LT(sol.rparm[5], 1.0);
  EXPECT_GE(sol.rparm[6], 0.25);  // BETAB
  const int first = sol.iparm[0];
  std::vector<double> u2(144, 0.0);
  sol.iparm[0] = 100;
  sol.run(s, rhs, u2);
  ASSERT_EQ(sol.ier, 0);
  EXPECT_LE(sol.iparm[0], first);

  Solve idle(zodude::ssorcg);
  idle.iparm[0] = 0;
  idle.iparm[8] = 0;
  idle.ier = -7;
  idle.run(s, rhs, u2);
  EXPECT_EQ(idle.ier, -7);
  EXPECT_EQ(idle.iparm[5], 2);
}

}  // namespace
