// The reduced-system conjugate-gradient driver: its iterates against plain
// conjugate gradients on the reduced system, its workspace report, and
// golden transcripts whose CME and stopping-test columns are checked against
// Rayleigh-Ritz estimates from a Krylov basis of the reduced system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sparsesolver/iterates.hpp"
#include "sparsesolver/systems.hpp"
#include "sparsesolver/zodude.hpp"
#include "support/testsupport.hpp"

extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                       double* work, const int* lwork, int* info);

namespace {

using qvtest::capture_stdout;
using zodtest::Csr;
using zodtest::dot;
using zodtest::Solve;

// The smallest eigenvalue of S on the Krylov space of S and v of dimension
// k, from an orthonormal basis (Gram-Schmidt, twice) and a dense
// eigensolver.
double smallest_ritz_value(const zodtest::ReducedSystem& red, const std::vector<double>& v, int k) {
  std::vector<std::vector<double>> q;
  std::vector<double> next = v;
  for (int j = 0; j < k; ++j) {
    for (int pass = 0; pass < 2; ++pass)
      for (const std::vector<double>& b : q) {
        const double h = dot(next, b);
        for (std::size_t i = 0; i < next.size(); ++i) next[i] -= h * b[i];
      }
    const double norm = std::sqrt(dot(next, next));
    for (double& x : next) x /= norm;
    q.push_back(next);
    next = red.times(next);
  }
  std::vector<double> t(static_cast<std::size_t>(k * k)), w(static_cast<std::size_t>(k)), work(64);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
      t[static_cast<std::size_t>(i + k * j)] = dot(q[static_cast<std::size_t>(i)], red.times(q[static_cast<std::size_t>(j)]));
  const int lwork = 64;
  int info = 0;
  dsyev_("N", "U", &k, t.data(), &k, w.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  return w[0];
}

// The iterates on the black points are those of plain conjugate gradients on
// the reduced system in the scaled unknowns (the diagonal varies, so the
// scaling matters), unscaled.
TEST(Rscg, IteratesAreThoseOfConjugateGradientsOnTheReducedSystem) {
  for (const bool symmetric : {true, false}) {
    const zodtest::ReducedIterates r = zodtest::reduced_iterates(zodude::rscg, symmetric, [](Solve&) {});
    ASSERT_EQ(r.sol.ier, 0);
    ASSERT_EQ(static_cast<int>(r.printed.size()), r.sol.iparm[0] + 1);
    ASSERT_GT(r.printed.size(), 5U);
    const std::vector<std::vector<double>> reference = zodtest::pcg_iterates(
        r.red.csr(), false, r.red.c, r.y0, r.sol.iparm[0] + 1, [](const std::vector<double>& x) { return x; });
    for (std::size_t k = 0; k < r.printed.size(); ++k)
      EXPECT_LE(zodtest::rel_error(r.printed[k], r.unscaled(reference[k])), 1e-8)
          << "iteration " << k << " symmetric " << symmetric;
  }
}

// N = 10 with NB = 5 needs N + 3 NB + 2 ITMAX reals, 2 ITMAX more in full
// rows; on return IPARM(8) counts only the tridiagonal columns used.
TEST(Rscg, WorkspaceReportsTheColumnsUsed) {
  for (const bool symmetric : {true, false}) {
    Csr s = zodtest::path_in_checkerboard_order(symmetric);
    const int need = 10 + 15 + (symmetric ? 200 : 400);
    std::vector<double> rhs(10, 1.0), u(10, 0.0);
    Solve sol(zodude::rscg);
    sol.iparm[4] = symmetric ? 0 : 1;
    sol.iparm[8] = 5;
    sol.run(s, rhs, u, need - 1);
    EXPECT_EQ(sol.ier, 62);
    EXPECT_EQ(sol.iparm[7], need);
    sol.run(s, rhs, u, need);
    ASSERT_EQ(sol.ier, 0);
    EXPECT_EQ(sol.iparm[7], 25 + (symmetric ? 2 : 4) * sol.iparm[0]);
  }
}

// The report of the columns used does not depend on IRESET: with IRESET = 1
// nothing else is written back, IPARM(1) stays ITMAX, and IPARM(8) still
// counts 2 (4) values for each of the iterations the converged call ran.
TEST(Rscg, ColumnsUsedAreReportedWhateverIreset) {
  for (const bool symmetric : {true, false}) {
    Csr s = zodtest::path_in_checkerboard_order(symmetric);
    std::vector<double> rhs(10, 1.0), u(10, 0.0);
    Solve sol(zodude::rscg);
    sol.iparm[1] = 1;
    sol.iparm[2] = 1;
    sol.iparm[4] = symmetric ? 0 : 1;
    sol.iparm[8] = 5;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    ASSERT_EQ(sol.ier, 0);
    const std::size_t at = text.find("HAS CONVERGED IN");
    ASSERT_NE(at, std::string::npos);
    const int iterations = std::stoi(text.substr(at + 16, 6));
    EXPECT_EQ(sol.iparm[0], 100);
    EXPECT_EQ(sol.iparm[7], 25 + (symmetric ? 2 : 4) * iterations);
  }
}

// The 4 x 4 grid in the order computed (red points first, the black in
// decreasing old order) and in checkerboard order declared.
TEST(RscgTranscript, GoldenAtPrintLevelsTwoAndThree) {
  struct Case {
    const char* golden;
    int level;
    bool symmetric;
    int nb;
    double cme, u1;
    double tolerance;  // of CME: the symmetric route finds it to the digits of ZETA
  };
  const Case cases[] = {
      {"rscg_lap4_sym_level2", 2, true, -1, 0x1.9e379599856e1p-1, 0x1.e9d0369d036ap-1, 2e-5},
      {"rscg_lap4_full_declared_level3", 3, false, 8, 0x1.9e3779b97f4a8p-1, 0x1.050adc50adc54p+0, 1e-6},
  };
  for (const Case& c : cases) {
    const zodtest::Transcript t = zodtest::run_transcript(zodude::rscg, c.golden, 4, c.level, c.symmetric, c.nb, c.nb >= 0);
    const zodtest::ReducedSystem red =
        zodtest::expect_reduced_transcript(t, c.golden, c.symmetric, c.nb, 5, 8, c.cme, c.u1);
    const std::vector<std::vector<double>> iterates = zodtest::pcg_iterates(
        red.csr(), false, red.c, std::vector<double>(8, 0.0), 6, [](const std::vector<double>& r) { return r; });

    // Row k: the stopping test sqrt(2 d.d) / (|y| (1 - CME^2)) and CME, the
    // square root of the largest Ritz value of K H = I - S after k steps.
    const std::vector<std::vector<double>> rows = zodtest::table_rows(t.golden, 72, 4, 15);
    ASSERT_EQ(rows.size(), 6U);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const double cme = k == 0 ? 0.0 : std::sqrt(1.0 - smallest_ritz_value(red, red.c, static_cast<int>(k)));
      EXPECT_NEAR(rows[k][2], cme, c.tolerance) << c.golden << " " << k;
      std::vector<double> d = red.times(iterates[k]);
      for (std::size_t i = 0; i < d.size(); ++i) d[i] = red.c[i] - d[i];
      const double unorm = k == 0 ? 1.0 : std::sqrt(dot(iterates[k], iterates[k]));
      const double test = std::sqrt(2.0 * dot(d, d)) / (unorm * (1.0 - rows[k][2] * rows[k][2]));
      EXPECT_NEAR(rows[k][1], test, 1e-5 * test + 1e-14) << c.golden << " " << k;
    }
  }
}

}  // namespace
