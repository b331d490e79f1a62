// The SOR driver: its adapted relaxation factor against the known optimum,
// its iterates with a fixed factor against a plain SOR loop, the factor
// table and the waits derived from it, the start of the adaptation, and a
// golden transcript checked against a plain SOR loop.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "sparsesolver/iterates.hpp"
#include "sparsesolver/package.hpp"
#include "sparsesolver/systems.hpp"
#include "sparsesolver/zodude.hpp"
#include "support/testsupport.hpp"
#include "support/testsupport.hpp"

extern "C" void dpbsv_(const char* uplo, const int* n, const int* kd, const int* nrhs, double* ab, const int* ldab,
                       double* b, const int* ldb, int* info);

namespace {

using qvtest::capture_stdout;
using zodtest::Csr;
using zodtest::Solve;
using zodude::DVec;
using zodude::IVec;

// One plain SOR sweep on the unscaled system in full rows.
void sor_sweep(const Csr& full, const std::vector<double>& b, double omega, std::vector<double>& x) {
  for (int i = 1; i <= full.n; ++i) {
    double sum = b[i - 1], diag = 0.0;
    for (int j = full.ia[i - 1]; j < full.ia[i]; ++j) {
      const int c = full.ja[j - 1];
      if (c == i)
        diag = full.a[j - 1];
      else
        sum -= full.a[j - 1] * x[c - 1];
    }
    x[i - 1] = (1.0 - omega) * x[i - 1] + omega * sum / diag;
  }
}

// The rows of the level-2 table, "(4X,I5,3X,4D14.7)": ITER, the stopping
// test, CME, OMEGA, SPECR.
std::vector<std::vector<double>> table_rows(const std::string& text) { return zodtest::table_rows(text, 68, 4, 14); }

// The solution of the m x m grid Laplacian for the right-hand side 1, by a
// band Cholesky solve.
std::vector<double> unit_load_solution(int m) {
  const Csr full = zodtest::laplacian(m, false);
  const int n = full.n, kd = m, ldab = m + 1, one = 1;
  std::vector<double> ab(static_cast<std::size_t>(ldab * n), 0.0), b(static_cast<std::size_t>(n), 1.0);
  for (int i = 1; i <= n; ++i)
    for (int j = full.ia[i - 1]; j < full.ia[i]; ++j) {
      const int col = full.ja[j - 1];
      if (col >= i) ab[static_cast<std::size_t>(kd + i - col + (col - 1) * ldab)] = full.a[j - 1];
    }
  int info = 0;
  dpbsv_("U", &n, &kd, &one, ab.data(), &ldab, b.data(), &n, &info);
  EXPECT_EQ(info, 0);
  return b;
}

// The factor adapts to within 0.03 of the optimum 2 / (1 + sin(pi h)) of the
// 5-point Laplacian and is written back with CME; SPECR and BETAB are not.
// The iteration counts are those of the adaptation's schedule: on the
// 40 x 40 grid with a unit load a new factor waits for a spectral radius
// that has not fallen by 5e-5 or more since the sweep before (with 5e-4 it
// would change sooner and stop at 131).
TEST(Sor, AdaptedFactorApproachesTheOptimum) {
  struct Case {
    int m;
    bool unit_load;  // right-hand side 1, else that of the grid solution
    int iterations;
  };
  for (const Case c : {Case{10, false, 40}, Case{20, false, 72}, Case{31, false, 94}, Case{40, true, 163}}) {
    const int m = c.m;
    const std::vector<double> ustar = c.unit_load ? unit_load_solution(m) : zodtest::grid_solution(m);
    for (const bool symmetric : {true, false}) {
      Csr s = zodtest::laplacian(m, symmetric);
      std::vector<double> rhs = c.unit_load ? std::vector<double>(ustar.size(), 1.0) : s.times(ustar, symmetric);
      std::vector<double> u(ustar.size(), 0.0);
      Solve sol(zodude::sor);
      sol.iparm[0] = 1000;
      sol.iparm[4] = symmetric ? 0 : 1;
      sol.rparm[5] = 0.125;
      sol.rparm[6] = 0.375;
      sol.run(s, rhs, u);
      const std::string where = "m=" + std::to_string(m) + " sym=" + std::to_string(symmetric);
      ASSERT_EQ(sol.ier, 0) << where;
      EXPECT_EQ(sol.iparm[0], c.iterations) << where;
      EXPECT_LE(zodtest::rel_error(u, ustar), 2.0 * 5.0e-6) << where;
      const double h = 1.0 / (m + 1);
      EXPECT_NEAR(sol.rparm[4], 2.0 / (1.0 + std::sin(std::numbers::pi * h)), 0.03) << where;
      EXPECT_NEAR(sol.rparm[1], std::cos(std::numbers::pi * h), 2e-3) << where;
      EXPECT_EQ(sol.rparm[5], 0.125);
      EXPECT_EQ(sol.rparm[6], 0.375);
    }
  }
}

// Not adaptive, the method is plain SOR with the caller's factor (OMEGA = 1:
// Gauss-Seidel); CME and OMEGA come back as they went in.  The iterate
// printed after iteration k is that of k + 1 plain sweeps.
TEST(Sor, FixedFactorIteratesAreThoseOfPlainSor) {
  const int m = 6;
  const Csr full0 = zodtest::laplacian_varying_diagonal(m, false);
  for (const double omega : {1.0, 1.3}) {
    for (const bool symmetric : {true, false}) {
      Csr s = zodtest::laplacian_varying_diagonal(m, symmetric);
      std::vector<double> rhs = s.times(zodtest::grid_solution(m), symmetric);
      const std::vector<double> b = rhs;
      std::vector<double> u(static_cast<std::size_t>(s.n), 0.5);
      Solve sol(zodude::sor);
      sol.iparm[0] = 12;
      sol.iparm[1] = 4;
      sol.iparm[4] = symmetric ? 0 : 1;
      sol.iparm[5] = 0;
      sol.rparm[0] = 1e-10;
      sol.rparm[1] = 0.6;
      sol.rparm[4] = omega;
      const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
      EXPECT_EQ(sol.ier, 33);
      EXPECT_EQ(sol.rparm[1], 0.6);
      EXPECT_EQ(sol.rparm[4], omega);
      const std::vector<std::vector<double>> printed = zodtest::printed_estimates(text, s.n);
      ASSERT_EQ(printed.size(), 13U);
      std::vector<double> x(static_cast<std::size_t>(s.n), 0.5);
      for (std::size_t k = 0; k < printed.size(); ++k) {
        sor_sweep(full0, b, omega, x);
        EXPECT_LE(zodtest::rel_error(printed[k], x), 1e-11) << "omega " << omega << " iteration " << k;
      }
      EXPECT_LE(zodtest::rel_error(u, x), 1e-13);
    }
  }
}

// The factor table, the wait before change tests (ipstr) and the wait before
// stopping tests that a setting of each factor gives; for 1.9 the quotient
// 0.9 / 0.1 is just below 9 in double precision and 9 in single.
TEST(Sor, FactorTableAndTheWaitsItGives) {
  struct Case {
    double factor;
    int ipstr, iptest;
  };
  const Case cases[] = {{1.5, 6, 3},    {1.8, 17, 4},   {1.85, 26, 5},   {1.9, 44, 9},   {1.94, 84, 15},
                        {1.96, 139, 24}, {1.975, 246, 39}, {1.985, 452, 65}, {1.992, 940, 124}};
  for (int i = 1; i <= 9; ++i) {
    const Case& c = cases[i - 1];
    EXPECT_EQ(zodude::tau(i), c.factor);
    EXPECT_EQ(zodude::ipstr(c.factor), c.ipstr) << c.factor;

    // Setting factor i: the i-th setting of this solve, proposing more.
    std::vector<int> ia{2, 2};
    std::vector<int> ja{1};
    std::vector<double> a{1.0}, rhs{1.0}, u{0.0}, w{0.0};
    zodude::State st;
    st.ISYM = 1;
    st.ITER = 3;
    st.ITCHG = i - 1;
    st.ZETA = 5.0e-6;
    zodude::SorRecurrence rec;
    rec.omchg = true;
    rec.omprop = 1.999;
    zodude::itsor(st, 1, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{rhs.data()}, DVec{u.data()},
                  DVec{w.data()}, rec);
    EXPECT_EQ(st.ITCHG, i);
    EXPECT_EQ(st.OMEGA, c.factor);
    EXPECT_EQ(rec.iptest, c.iptest) << c.factor;
    EXPECT_EQ(rec.ipchg, c.ipstr) << c.factor;
  }
  EXPECT_EQ(zodude::tau(30), 1.992);
  EXPECT_EQ(zodude::ipstr(2.0), 940);
}

// Adaptive from the default OMEGA = 1: the first iterations sweep with 1
// until four have passed, and the first factor set is capped at 1.5 (the
// initial error is the grid's smoothest mode, so that the first estimate of
// CME is close and proposes a factor near the optimum 1.74); a caller's 1.7
// is capped at 1.5 at once.
TEST(Sor, AdaptationStartsFromOneOrFromTheFirstTableEntry) {
  const int m = 20;
  for (const double start : {1.0, 1.7}) {
    Csr s = zodtest::laplacian(m, true);
    const std::vector<double> ustar = zodtest::grid_solution(m);
    std::vector<double> rhs = s.times(ustar, true);
    std::vector<double> u = ustar;
    for (int y = 1; y <= m; ++y)
      for (int x = 1; x <= m; ++x)
        u[static_cast<std::size_t>((y - 1) * m + x - 1)] +=
            std::sin(std::numbers::pi * x / (m + 1)) * std::sin(std::numbers::pi * y / (m + 1));
    Solve sol(zodude::sor);
    sol.iparm[1] = 2;
    sol.rparm[4] = start;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    ASSERT_EQ(sol.ier, 0);
    const std::vector<std::vector<double>> rows = table_rows(text);
    ASSERT_GT(rows.size(), 8U);
    if (start == 1.0) {
      std::size_t k = 0;
      while (rows[k][3] == 1.0) ++k;
      EXPECT_EQ(k, 5U);
      EXPECT_EQ(rows[k][3], 1.5);
    } else {
      EXPECT_EQ(rows[0][3], 1.5);
    }
    EXPECT_GT(sol.rparm[4], 1.5);
  }
}

// A guess that solves the system: the sweep changes nothing, and the
// stopping test runs even right after a factor was set.
TEST(Sor, SweepThatChangesNothingStopsAtOnce) {
  for (const bool symmetric : {true, false}) {
    Csr s = zodtest::laplacian(3, symmetric);
    const std::vector<double> ustar{1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<double> rhs = s.times(ustar, symmetric);
    std::vector<double> u = ustar;
    Solve sol(zodude::sor);
    sol.iparm[1] = 1;
    sol.iparm[4] = symmetric ? 0 : 1;
    sol.rparm[4] = 1.7;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    EXPECT_EQ(text,
              "0\n\n\n BEGINNING OF ZODUDE SOLUTION MODULE  SOR\n\n SOR  HAS CONVERGED IN     0 ITERATIONS\n");
    EXPECT_EQ(sol.ier, 0);
    EXPECT_EQ(sol.rparm[4], 1.5);
    EXPECT_EQ(u, ustar);
  }
}

// The 4 x 4 grid Laplacian (every scaled entry exact) with an integer
// right-hand side, from u = 0, without timing.  The printed SPECR of every
// iteration after the first is the ratio of the change norms of successive
// sweeps, which a plain SOR loop with the printed factors reproduces (to
// the digits the printed factors keep).
TEST(SorTranscript, GoldenAtPrintLevelsTwoAndThree) {
  struct Case {
    const char* golden;
    int level;
    bool symmetric;
    int nb;
    int iterations;
    double omega, u1;
  };
  const Case cases[] = {
      {"sor_lap4_sym_level2", 2, true, -1, 17, 0x1.44cb725b434ep+0, 0x1.e9d00e7ae894ap-1},
      {"sor_lap4_full_redblack_level3", 3, false, 0, 15, 0x1.421a4e053dff6p+0, 0x1.e9d009d9373a3p-1},
  };
  for (const Case& c : cases) {
    const zodtest::Transcript t = zodtest::run_transcript(zodude::sor, c.golden, 4, c.level, c.symmetric, c.nb, false);
    EXPECT_EQ(t.text, t.golden) << c.golden;
    EXPECT_EQ(t.sol.ier, 0) << c.golden;
    EXPECT_EQ(t.sol.iparm[0], c.iterations) << c.golden;
    EXPECT_EQ(t.sol.rparm[4], c.omega) << c.golden;
    EXPECT_EQ(t.u[0], c.u1) << c.golden;

    // The plain loop, in the order the driver iterates in.
    Csr full = zodtest::laplacian(4, false);
    std::vector<double> b = t.rhs;
    if (c.nb >= 0) zodtest::to_driver_order(t, false, full, b);
    const std::vector<std::vector<double>> rows = table_rows(t.golden);
    ASSERT_EQ(static_cast<int>(rows.size()), c.iterations + 1);
    std::vector<double> x(16, 0.0);
    double previous = 0.0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const std::vector<double> before = x;
      sor_sweep(full, b, rows[k][3], x);
      double change = 0.0;
      for (int i = 0; i < 16; ++i) change += (x[i] - before[i]) * (x[i] - before[i]);
      change = std::sqrt(change);
      if (k > 0) {
        EXPECT_NEAR(rows[k][4], change / previous, 2e-5 * change / previous) << c.golden << " " << k;
      }
      previous = change;
    }
  }
}

}  // namespace
