// The Jacobi conjugate-gradient driver: its iterates against a plain
// diagonally preconditioned conjugate-gradient loop, its eigenvalue
// estimate against the known spectrum, its workspace report and its early
// returns.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "sparsesolver/iterates.hpp"
#include "sparsesolver/systems.hpp"
#include "sparsesolver/zodude.hpp"
#include "support/testsupport.hpp"
#include "support/testsupport.hpp"

namespace {

using qvtest::capture_stdout;
using zodtest::Csr;
using zodtest::Solve;

// The CME column of the level-2 table: "(4X,I5,3X,4D15.7)" lines.
std::vector<double> printed_cme(const std::string& text) {
  std::vector<double> cme;
  for (const std::string& line : qvtest::lines_of(text)) {
    if (line.size() != 72 || line.find('D') == std::string::npos) continue;
    std::string field = line.substr(27, 15);
    field[field.find('D')] = 'E';
    cme.push_back(std::stod(field));
  }
  return cme;
}

// z = D^-1 r, D the diagonal of s.
zodtest::Preconditioner jacobi_preconditioner(const Csr& s) {
  return [diag = zodtest::diagonal_of(s)](const std::vector<double>& r) {
    std::vector<double> z(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) z[i] = r[i] / diag[i];
    return z;
  };
}

TEST(Jcg, IteratesAreThoseOfDiagonallyPreconditionedConjugateGradients) {
  for (const bool symmetric : {true, false}) {
    const Csr s = zodtest::laplacian_varying_diagonal(10, symmetric);
    Solve sol(zodude::jcg);
    zodtest::expect_pcg_iterates(sol, s, 10, symmetric, jacobi_preconditioner(s));
  }
}

// The largest eigenvalue of the Jacobi matrix of the 5-point Laplacian is
// cos(pi h); the estimates rise toward it from below.
TEST(Jcg, CmeApproachesTheLargestJacobiEigenvalue) {
  for (const bool symmetric : {true, false}) {
    for (const int m : {10, 20}) {
      Csr s = zodtest::laplacian(m, symmetric);
      std::vector<double> rhs = s.times(zodtest::grid_solution(m), symmetric);
      std::vector<double> u(static_cast<std::size_t>(s.n), 0.0);
      Solve sol(zodude::jcg);
      sol.iparm[1] = 2;
      sol.iparm[4] = symmetric ? 0 : 1;
      const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
      ASSERT_EQ(sol.ier, 0);
      const double largest = std::cos(std::numbers::pi / (m + 1));
      const std::vector<double> cme = printed_cme(text);
      ASSERT_EQ(static_cast<int>(cme.size()), sol.iparm[0] + 1);
      for (std::size_t k = 1; k < cme.size(); ++k) {
        EXPECT_GE(cme[k], cme[k - 1]) << k;
        EXPECT_LE(cme[k], largest + 1e-6) << k;
      }
      EXPECT_LT(largest - cme.back(), 1e-3 * (largest - cme[1]));
      EXPECT_NEAR(sol.rparm[1], largest, 1e-4) << "m=" << m << " sym=" << symmetric;
    }
  }
}

// Five uncoupled blocks [[2,1],[1,2]]: the Jacobi matrix has the eigenvalues
// +-1/2 only, and a right-hand side with both eigenvectors in every block
// takes conjugate gradients two steps.  The symmetric route finds CME to the
// digits of ZETA, the QR route to rounding.
TEST(Jcg, TwoEigenvaluesConvergeAtIterationTwo) {
  for (const bool symmetric : {true, false}) {
    Csr s;
    s.n = 10;
    s.ia.push_back(1);
    for (int i = 1; i <= 10; ++i) {
      const bool first = i % 2 == 1;
      if (!first && !symmetric) s.add(i - 1, 1.0);
      s.add(i, 2.0);
      if (first) s.add(i + 1, 1.0);
      s.end_row();
    }
    std::vector<double> rhs(10), u(10, 0.0);
    for (int blk = 0; blk < 5; ++blk) {
      // (3, 1) = 2 (1, 1) + (1, -1), scaled per block.
      rhs[2 * blk] = 3.0 * (blk + 1);
      rhs[2 * blk + 1] = 1.0 * (blk + 1);
    }
    Solve sol(zodude::jcg);
    sol.iparm[4] = symmetric ? 0 : 1;
    sol.run(s, rhs, u);
    EXPECT_EQ(sol.ier, 0);
    EXPECT_EQ(sol.iparm[0], 2);
    EXPECT_NEAR(sol.rparm[1], 0.5, symmetric ? 1e-5 : 1e-12);
    for (int blk = 0; blk < 5; ++blk) {
      // [[2,1],[1,2]] (x, y) = (3, 1) (blk+1): x = 5/3, y = -1/3 times blk+1.
      EXPECT_NEAR(u[2 * blk], 5.0 / 3.0 * (blk + 1), 1e-12);
      EXPECT_NEAR(u[2 * blk + 1], -1.0 / 3.0 * (blk + 1), 1e-12);
    }
    EXPECT_EQ(sol.iparm[7], 4 * 10 + (symmetric ? 2 : 4) * 2);
  }
}

// The path [-1 2 -1] of 9 points with the load on the odd points only: the
// pseudo-residuals live alternately on the odd and the even points, so
// (d, G d) = 0 and the first estimate of CME is 0, equal to the start of
// the sequence: it has settled, and CME stays 0 for the rest of the solve.
// The stopping test then lacks its factor 1 / (1 - 0.951), but conjugate
// gradients end on the five odd points' Krylov space at iteration 5 with
// the solution to rounding (a Thomas solve).
TEST(Jcg, ZeroFirstEstimateSettlesAndTheSolutionIsExact) {
  std::vector<double> exact(9), c(9);
  {
    // Forward elimination and back substitution of the tridiagonal system.
    std::vector<double> d(9);
    double pivot = 2.0;
    for (int i = 0; i < 9; ++i) {
      if (i > 0) pivot = 2.0 + c[i - 1];
      c[i] = -1.0 / pivot;
      d[i] = ((i % 2 == 0 ? 1.0 : 0.0) + (i > 0 ? d[i - 1] : 0.0)) / pivot;
    }
    exact[8] = d[8];
    for (int i = 7; i >= 0; --i) exact[i] = d[i] - c[i] * exact[i + 1];
  }
  for (const bool symmetric : {true, false}) {
    for (const double zeta : {5.0e-6, 1.0e-8}) {
      Csr s;
      s.n = 9;
      s.ia.push_back(1);
      for (int i = 1; i <= 9; ++i) {
        if (!symmetric && i > 1) s.add(i - 1, -1.0);
        s.add(i, 2.0);
        if (i < 9) s.add(i + 1, -1.0);
        s.end_row();
      }
      std::vector<double> rhs(9, 0.0), u(9, 0.0);
      for (int i = 0; i < 9; i += 2) rhs[i] = 1.0;
      Solve sol(zodude::jcg);
      sol.iparm[4] = symmetric ? 0 : 1;
      sol.rparm[0] = zeta;
      sol.run(s, rhs, u);
      EXPECT_EQ(sol.ier, 0);
      EXPECT_EQ(sol.iparm[0], 5) << "symmetric " << symmetric;
      EXPECT_EQ(sol.rparm[1], 0.0) << "symmetric " << symmetric;
      EXPECT_LT(zodtest::rel_error(u, exact), 1e-13) << "symmetric " << symmetric;
    }
  }
}

// A guess that solves the system: a zero pseudo-residual converges in the
// iteration numbered 0, and the banner comes first at level 1.  ITMAX = 0
// returns at once but still prints the banner.
TEST(Jcg, ExactGuessAndZeroIterationLimit) {
  Csr s = zodtest::laplacian(3, true);
  const std::vector<double> ustar(9, 1.0);
  std::vector<double> rhs = s.times(ustar, true);
  std::vector<double> u = ustar;
  Solve sol(zodude::jcg);
  sol.iparm[1] = 1;
  const std::string banner =
      "0\n"
      "\n"
      "\n"
      " BEGINNING OF ZODUDE SOLUTION MODULE  JCG\n";
  EXPECT_EQ(capture_stdout([&] { sol.run(s, rhs, u); }), banner + "\n JCG  HAS CONVERGED IN     0 ITERATIONS\n");
  EXPECT_EQ(sol.ier, 0);
  EXPECT_EQ(sol.iparm[0], 0);
  EXPECT_EQ(sol.iparm[7], 4 * 9);
  EXPECT_EQ(u, ustar);

  Solve idle(zodude::jcg);
  idle.iparm[0] = 0;
  idle.iparm[1] = 1;
  idle.iparm[8] = 0;
  idle.ier = -7;
  EXPECT_EQ(capture_stdout([&] { idle.run(s, rhs, u); }), banner);
  EXPECT_EQ(idle.ier, -7);
  EXPECT_EQ(idle.iparm[5], 1);  // IADAPT is forced only by the symmetric SOR drivers
}

// A diagonal matrix: G = 0, the first step lands on the solution.
TEST(Jcg, DiagonalMatrixIsSolvedInOneStep) {
  Csr s;
  s.n = 4;
  s.ia = {1, 2, 3, 4, 5};
  s.ja = {1, 2, 3, 4};
  s.a = {4.0, 16.0, 1.0, 64.0};
  std::vector<double> rhs{2.0, 4.0, -3.0, 8.0}, u(4, 0.0);
  Solve sol(zodude::jcg);
  sol.run(s, rhs, u);
  EXPECT_EQ(sol.ier, 0);
  EXPECT_EQ(sol.iparm[0], 1);
  EXPECT_EQ(u, (std::vector<double>{0.5, 0.25, -3.0, 0.125}));
}

// Not adaptive (IADAPT = 0): the CME given is that of every iteration's
// stopping test and comes back unchanged, and the level-3 legend has no
// CME line; the iterates are still those of conjugate gradients.
TEST(Jcg, WithoutAdaptationTheGivenCmeIsKept) {
  for (const bool symmetric : {true, false}) {
    Csr s = zodtest::laplacian(6, symmetric);
    std::vector<double> rhs = s.times(zodtest::grid_solution(6), symmetric);
    std::vector<double> u(36, 0.0);
    Solve sol(zodude::jcg);
    sol.iparm[1] = 2;
    sol.iparm[4] = symmetric ? 0 : 1;
    sol.iparm[5] = 0;
    sol.rparm[1] = 0.875;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    ASSERT_EQ(sol.ier, 0);
    EXPECT_EQ(sol.rparm[1], 0.875);
    EXPECT_EQ(printed_cme(text), std::vector<double>(static_cast<std::size_t>(sol.iparm[0]) + 1, 0.875));

    Solve echoed(zodude::jcg);
    echoed.iparm[1] = 3;
    echoed.iparm[4] = symmetric ? 0 : 1;
    echoed.iparm[5] = 0;
    std::vector<double> u3(36, 0.0);
    const std::string text3 = capture_stdout([&] { echoed.run(s, rhs, u3); });
    EXPECT_NE(text3.find("\n IN THE FOLLOWING, RHO AND GAMMA ARE ACCELERATION PARAMETERS\n\n"), std::string::npos);
    EXPECT_EQ(text3.find("CME IS THE ESTIMATE"), std::string::npos);

    Solve iterates(zodude::jcg);
    iterates.iparm[5] = 0;
    iterates.rparm[1] = 0.875;
    zodtest::expect_pcg_iterates(iterates, s, 6, symmetric, jacobi_preconditioner(s));
  }
}

}  // namespace
