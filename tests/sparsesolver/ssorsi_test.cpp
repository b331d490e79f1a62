// The SSOR semi-iterative driver against model problems with known
// solutions, every error path with its printed block, the write-back rules
// and golden transcripts of the printed reports.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "sparsesolver/package.hpp"
#include "sparsesolver/systems.hpp"
#include "sparsesolver/zodude.hpp"
#include "support/testsupport.hpp"
#include "support/testsupport.hpp"

// Solves small sparse systems with the SSOR semi-iterative driver and checks the solution, the
// error code, the parameters written back and the printed text. The tests build a Csr with 1-based
// indices, set options in the iparm and rparm arrays of a Solve, run it, and read the results from
// those same arrays. Because iparm[0] goes in as the iteration limit and normally comes back as
// the iteration count, it has to be set again before a Solve is reused. Reference answers come
// from known grid solutions, LAPACK's dgtsv_, a plain SSOR loop or stored golden text.
extern "C" void dgtsv_(const int* n, const int* nrhs, double* dl, double* d, double* du, double* b, const int* ldb,
                       int* info);

namespace {

using qvtest::capture_stdout;

using zodtest::Csr;
using zodtest::laplacian;
using zodtest::rel_error;
using zodtest::Solve;

// ---------------------------------------------------------------- model problems

struct LaplaceResult {
  // Taken from iparm[0] after the run, where the count has replaced the limit.
  int iterations;
  double omega;
};

// Solves the m x m grid problem from a zero guess with a right-hand side made from a known
// solution, checks the accuracy and the adapted factor, and returns the iteration count and OMEGA
// so that the caller can compare grids.
LaplaceResult solve_laplacian(int m, bool symmetric) {
  Csr s = laplacian(m, symmetric);
  const double h = 1.0 / (m + 1);
  const std::vector<double> ustar = zodtest::grid_solution(m);
  std::vector<double> rhs = s.times(ustar, symmetric);
  std::vector<double> u(static_cast<std::size_t>(s.n), 0.0);
  Solve sol;
  // The raised limit leaves the adaptive solve room to finish on the finest grid.
  sol.iparm[0] = 1000;
  sol.iparm[4] = symmetric ? 0 : 1;
  sol.run(s, rhs, u);
  EXPECT_EQ(sol.ier, 0) << "m=" << m;
  // The bound is twice the default stopping value ZETA = 5.0e-6, since the stopping test works
  // with an estimate of the error and not the error itself.
  EXPECT_LE(rel_error(u, ustar), 2.0 * 5.0e-6) << "m=" << m << " sym=" << symmetric;
  // For m = 10, h = 1/11 and the reference is about 1.557, so the adapted OMEGA has to lie between
  // about 1.479 and 1.557. It may approach the reference from below but not pass it.
  const double reference = 2.0 / (1.0 + 2.0 * std::sin(std::numbers::pi * h / 2.0));
  const double omega = sol.rparm[4];
  EXPECT_LE(omega, reference) << "m=" << m;
  EXPECT_GE(omega, 0.95 * reference) << "m=" << m;
  EXPECT_EQ(sol.rparm[6], 0.25) << "BETAB, m=" << m;
  // The driver reports its workspace need, 5 N, in IPARM(8).
  EXPECT_EQ(sol.iparm[7], 5 * s.n);
  return {sol.iparm[0], omega};
}

TEST(SsorsiModel, LaplacianConvergesToKnownSolutionInBothStorageModes) {
  std::vector<int> counts;
  for (const bool symmetric : {true, false}) {
    // The counts are compared within one storage mode, so the previous mode's are dropped.
    counts.clear();
    for (const int m : {10, 20, 31}) counts.push_back(solve_laplacian(m, symmetric).iterations);
    // Iterations of SSOR semi-iteration grow like h^(-1/2).
    const double growth = static_cast<double>(counts[2]) / counts[0];
    // The root of 31/10 is about 1.76, so the count may grow by a factor between about 1.06 and
    // 2.82 from m = 10 to m = 31.
    EXPECT_GT(growth, 0.6 * std::sqrt(31.0 / 10.0)) << counts[0] << " " << counts[2];
    EXPECT_LT(growth, 1.6 * std::sqrt(31.0 / 10.0)) << counts[0] << " " << counts[2];
    EXPECT_LE(counts[0], counts[1]);
    EXPECT_LE(counts[1], counts[2]);
  }
}

// Natural cubic spline moment systems: diagonal 2(h_k + h_k+1), off-diagonal
// h_k+1, against LAPACK's tridiagonal solve.
TEST(SsorsiModel, SplineMomentSystemsMatchDirectSolve) {
  // With the two end knots left out of the unknowns, the systems have order 3, 10 and 38.
  for (const int knots : {5, 12, 40}) {
    for (const bool symmetric : {true, false}) {
      std::vector<double> x(static_cast<std::size_t>(knots)), y(static_cast<std::size_t>(knots));
      for (int k = 0; k < knots; ++k) {
        // The spacing is uneven but stays above 0.3, because the sine term changes by less than
        // 0.68 from one knot to the next. The knots therefore increase, and the divisions by h0
        // and h1 below are well defined.
        x[k] = k + 0.45 * std::sin(1.7 * k);
        y[k] = std::cos(0.8 * x[k]) + 0.1 * k;
      }
      const int n = knots - 2;
      std::vector<double> diag(n), off(n > 1 ? n - 1 : 1), rhs(n);
      for (int i = 0; i < n; ++i) {
        const double h0 = x[i + 1] - x[i], h1 = x[i + 2] - x[i + 1];
        // The diagonal is positive, as the scaling requires, and is twice the sum of both
        // spacings, so it dominates the off-diagonal entries.
        diag[i] = 2.0 * (h0 + h1);
        if (i < n - 1) off[i] = h1;
        rhs[i] = 6.0 * ((y[i + 2] - y[i + 1]) / h1 - (y[i + 1] - y[i]) / h0);
      }
      Csr s;
      s.n = n;
      s.ia.push_back(1);
      for (int i = 1; i <= n; ++i) {
        // The left neighbour is stored in full rows only; in symmetric mode the solver takes it
        // from the row above. off[i - 2] is the coupling between rows i - 1 and i, the same value
        // that row i - 1 stores on its right.
        if (!symmetric && i > 1) {
          s.ja.push_back(i - 1);
          s.a.push_back(off[i - 2]);
        }
        s.ja.push_back(i);
        s.a.push_back(diag[i - 1]);
        if (i < n) {
          s.ja.push_back(i + 1);
          s.a.push_back(off[i - 1]);
        }
        s.ia.push_back(static_cast<int>(s.ja.size()) + 1);
      }
      // dgtsv_ overwrites the three diagonals and the right-hand side, so it works on copies; ref
      // goes in as the right-hand side and comes out as the solution.
      std::vector<double> dl(off), d(diag), du(off), ref(rhs);
      const int one = 1;
      int info = 0;
      dgtsv_(&n, &one, dl.data(), d.data(), du.data(), ref.data(), &n, &info);
      ASSERT_EQ(info, 0);

      std::vector<double> u(n, 0.0), b(rhs);
      Solve sol;
      sol.iparm[0] = 1000;
      sol.iparm[4] = symmetric ? 0 : 1;
      sol.run(s, b, u);
      EXPECT_EQ(sol.ier, 0);
      EXPECT_LE(rel_error(u, ref), 2.0 * 5.0e-6) << "knots=" << knots << " sym=" << symmetric;
      // Without red-black ordering or row removal the integer workspace is not touched.
      EXPECT_EQ(sol.iwork, std::vector<int>(sol.iwork.size(), 12345));
    }
  }
}

// ---------------------------------------------------------------- error paths

Csr one_by_one(double v) {
  Csr s;
  s.n = 1;
  s.ia = {1, 2};
  s.ja = {1};
  s.a = {v};
  return s;
}

// A 7 x 7 tridiagonal system in full rows with a chosen diagonal row.
Csr tridiagonal(int n, int bad_row, double bad_value, bool drop_diagonal) {
  // A bad_row of 0 matches no row and gives the regular matrix with 4 on the diagonal and -1
  // beside it. Otherwise the chosen row gets bad_value on the diagonal, or no diagonal entry at
  // all when drop_diagonal is set, in which case bad_value is not used.
  Csr s;
  s.n = n;
  s.ia.push_back(1);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) {
      s.ja.push_back(i - 1);
      s.a.push_back(-1.0);
    }
    if (!(drop_diagonal && i == bad_row)) {
      s.ja.push_back(i);
      s.a.push_back(i == bad_row ? bad_value : 4.0);
    }
    if (i < n) {
      s.ja.push_back(i + 1);
      s.a.push_back(-1.0);
    }
    // The next row starts one past the entries stored so far, which stays right when a diagonal
    // was left out.
    s.ia.push_back(static_cast<int>(s.ja.size()) + 1);
  }
  return s;
}

const char* const invalid_n0 =
    "0*** F A T A L     E R R O R ************\n"
    "0    CALLED FROM ZODUDE ROUTINE SSORSI \n"
    "     INVALID MATRIX DIMENSION, N =       0\n";
// Four unknowns need 5 * 4 = 20 places, and the case offers 19.
const char* const workspace19 =
    "0*** F A T A L     E R R O R ************\n"
    "0    CALLED FROM ZODUDE ROUTINE SSORSI \n"
    "     NOT ENOUGH WORKSPACE AT         19\n"
    "     SET IPARM(8) =        20 (NW)\n";
// Two blocks appear for one failure: SCAL reports the row, then the driver reports that SCAL
// failed and with which code.
const char* const scal_zero7 =
    "0*** F A T A L     E R R O R ************\n"
    "0    IN ZODUDE ROUTINE SCAL    \n"
    "     DIAGONAL ENTRY IN ROW          7 IS ZERO\n"
    "0*** F A T A L     E R R O R ************\n"
    "0    CALLED FROM ZODUDE ROUTINE SSORSI \n"
    "     ERROR DETECTED IN SUBROUTINE  SCAL  \n"
    "     WHICH SCALES THE SYSTEM   \n"
    "     IER =   401\n";
const char* const scal_neg2 =
    "0*** F A T A L     E R R O R ************\n"
    "0    IN ZODUDE ROUTINE SCAL    \n"
    "     DIAGONAL ENTRY IN ROW          2 NEGATIVE\n"
    "0*** F A T A L     E R R O R ************\n"
    "0    CALLED FROM ZODUDE ROUTINE SSORSI \n"
    "     ERROR DETECTED IN SUBROUTINE  SCAL  \n"
    "     WHICH SCALES THE SYSTEM   \n"
    "     IER =   401\n";
const char* const scal_nodiag3 =
    "0*** F A T A L     E R R O R ************\n"
    "0    IN ZODUDE ROUTINE SCAL    \n"
    "     NO DIAGONAL ENTRY IN ROW         3\n"
    "0*** F A T A L     E R R O R ************\n"
    "0    CALLED FROM ZODUDE ROUTINE SSORSI \n"
    "     ERROR DETECTED IN SUBROUTINE  SCAL  \n"
    "     WHICH SCALES THE SYSTEM   \n"
    "     IER =   402\n";
// A warning and not a fatal error, so it needs level 1 to be printed.
const char* const failure2 =
    "0*** W A R N I N G ************\n"
    "0    IN ZODUDE ROUTINE SSORSI\n"
    "     FAILURE TO CONVERGE IN    2 ITERATIONS\n";

// One row of the error table; name selects the system that run_error_case builds.
struct ErrorCase {
  const char* name;
  int expected_ier;
  const char* block;   // printed from level 0 on
  bool fatal;          // printed at level 0 (else from level 1)
};

// Sets the print level and full-row storage, then builds the system for the named case and runs
// it. sol, rhs and u belong to the caller, which reads the error code from sol afterwards. A name
// that matches no branch runs nothing.
void run_error_case(const std::string& name, int level, Solve& sol, std::vector<double>& rhs, std::vector<double>& u,
                    Csr& s) {
  sol.iparm[1] = level;
  sol.iparm[4] = 1;
  if (name == "invalid") {
    Csr empty;
    empty.n = 0;
    empty.ia = {1};
    // The order 0 has to be rejected before the arrays matter; the last argument is the workspace
    // length, which the other branches leave out unless they test it.
    sol.run(empty, rhs, u, 5);
  } else if (name == "workspace") {
    s = tridiagonal(4, 0, 0.0, false);
    rhs.assign(4, 1.0);
    u.assign(4, 0.0);
    sol.run(s, rhs, u, 19);
  } else if (name == "zero7") {
    s = tridiagonal(9, 7, 0.0, false);
    rhs.assign(9, 4.0);
    u.assign(9, 1.0);
    sol.run(s, rhs, u);
  } else if (name == "neg2") {
    s = tridiagonal(4, 2, -4.0, false);
    rhs.assign(4, 4.0);
    u.assign(4, 1.0);
    sol.run(s, rhs, u);
  } else if (name == "nodiag3") {
    s = tridiagonal(4, 3, 0.0, true);
    rhs.assign(4, 4.0);
    u.assign(4, 1.0);
    sol.run(s, rhs, u);
  } else if (name == "failure") {
    s = laplacian(6, false);
    rhs.assign(36, 1.0);
    u.assign(36, 0.0);
    // Two iterations are too few for 36 unknowns from a zero guess, so the run ends with code 53.
    sol.iparm[0] = 2;
    sol.run(s, rhs, u);
  }
}

TEST(SsorsiErrors, EachCodeWithItsBlockAtTheLevelsThatPrintIt) {
  const ErrorCase cases[] = {
      {"invalid", 51, invalid_n0, true},   {"workspace", 52, workspace19, true}, {"zero7", 401, scal_zero7, true},
      {"neg2", 401, scal_neg2, true},      {"nodiag3", 402, scal_nodiag3, true}, {"failure", 53, failure2, false},
  };
  for (const ErrorCase& c : cases) {
    for (const int level : {-1, 0, 1}) {
      // A fresh Solve for each run, since a run writes results into iparm and rparm that would
      // become the next run's input.
      Solve sol;
      std::vector<double> rhs(1, 0.0), u(1, 0.0);
      Csr s;
      const std::string text = capture_stdout([&] { run_error_case(c.name, level, sol, rhs, u, s); });
      EXPECT_EQ(sol.ier, c.expected_ier) << c.name;
      // Level -1 prints nothing, level 0 prints the fatal blocks only, and level 1 adds the
      // convergence warning.
      const bool printed = level >= 1 || (level == 0 && c.fatal);
      EXPECT_EQ(text, printed ? std::string(c.block) : std::string()) << c.name << " level " << level;
    }
  }
}

TEST(SsorsiErrors, ScalingFailureLeavesEarlierRowsScaledAndMatrixUntouched) {
  Csr s = tridiagonal(9, 7, 0.0, false);
  const Csr before = s;
  std::vector<double> rhs(9, 4.0), u(9, 1.0);
  Solve sol;
  sol.iparm[4] = 1;
  sol.iparm[1] = -1;
  sol.run(s, rhs, u);
  EXPECT_EQ(sol.ier, 401);
  // Rows 1 to 6 were scaled before row 7 failed: with the root 2, rhs goes from 4 to 2 and u from
  // 1 to 2. The driver does not undo this.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(rhs[i], 2.0);
    EXPECT_EQ(u[i], 2.0);
  }
  for (int i = 6; i < 9; ++i) {
    EXPECT_EQ(rhs[i], 4.0);
    EXPECT_EQ(u[i], 1.0);
  }
  EXPECT_EQ(s.ia, before.ia);
  EXPECT_EQ(s.ja, before.ja);
  EXPECT_EQ(s.a, before.a);
  // The workspace need, 5 * 9, is reported even though the solve stopped in the scaling.
  EXPECT_EQ(sol.iparm[7], 45);
}

TEST(SsorsiErrors, WorkspaceFailureChangesNothingButIparm8) {
  Csr s = tridiagonal(4, 0, 0.0, false);
  const Csr before = s;
  std::vector<double> rhs(4, 1.0), u(4, 0.5);
  Solve sol;
  sol.iparm[4] = 1;
  const std::vector<double> rparm_in = sol.rparm;
  // The print level is left at its default of 0, which is enough for a fatal block.
  EXPECT_EQ(capture_stdout([&] { sol.run(s, rhs, u, 19); }), workspace19);
  EXPECT_EQ(sol.ier, 52);
  EXPECT_EQ(sol.iparm[7], 20);
  // The iteration limit is still the default 100 and was not replaced by a count.
  EXPECT_EQ(sol.iparm[0], 100);
  EXPECT_EQ(sol.rparm, rparm_in);
  EXPECT_EQ(u, std::vector<double>(4, 0.5));
  EXPECT_EQ(rhs, std::vector<double>(4, 1.0));
  EXPECT_EQ(s.ja, before.ja);
  EXPECT_EQ(s.a, before.a);
}

// 5 N beyond the 32-bit range: counts as too little workspace and reports
// the largest 32-bit value; no array is touched before the check.
TEST(SsorsiErrors, WorkspaceRequirementBeyond32BitsIsNotEnough) {
  // The driver is called directly here, because Solve would need real arrays of this order. 5 *
  // 500000000 = 2500000000 is above 2147483647, so the product must not be formed in 32 bits.
  std::vector<int> iparm(12);
  std::vector<double> rparm(12);
  zodude::dfault(iparm.data(), rparm.data());
  int ier = 0;
  const std::string text = capture_stdout([&] {
    zodude::ssorsi(500000000, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 7, nullptr, iparm.data(),
                   rparm.data(), ier);
  });
  EXPECT_EQ(ier, 52);
  EXPECT_EQ(iparm[7], 2147483647);
  EXPECT_EQ(text,
            "0*** F A T A L     E R R O R ************\n"
            "0    CALLED FROM ZODUDE ROUTINE SSORSI \n"
            "     NOT ENOUGH WORKSPACE AT          7\n"
            "     SET IPARM(8) =2147483647 (NW)\n");
}

TEST(SsorsiErrors, InvalidOrderLeavesTimesAndArraysAlone) {
  std::vector<int> iparm(12);
  std::vector<double> rparm(12);
  zodude::dfault(iparm.data(), rparm.data());
  // A value that is not a default, so that a write to the time slot would show.
  rparm[9] = 3.5;
  iparm[1] = 1;
  int ier = 0;
  int ia = 1;
  const std::string text = capture_stdout([&] {
    zodude::ssorsi(0, &ia, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, iparm.data(), rparm.data(), ier);
  });
  EXPECT_EQ(ier, 51);
  EXPECT_EQ(rparm[9], 3.5);
  EXPECT_EQ(iparm[7], 0);
  EXPECT_EQ(text, invalid_n0);
}

TEST(SsorsiErrors, ZetaBelowFloorWarnsAndIteratesWithTheFloor) {
  Csr s = one_by_one(4.0);
  std::vector<double> rhs{2.0}, u{0.0};
  Solve sol;
  sol.iparm[1] = 1;
  sol.iparm[10] = 1;
  // Far below the floor of about 5.0e-13, so the driver has to replace it.
  sol.rparm[0] = 1.0e-14;
  const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
  EXPECT_EQ(sol.ier, 0);
  // The floor is used internally only; the caller's value comes back after a converged solve.
  EXPECT_EQ(sol.rparm[0], 1.0e-14);
  // The solve ran with the floor, 500 DRELPR.
  EXPECT_EQ(zodude::package_state().ZETA, 500.0 * static_cast<double>(1.0e-15F));
  EXPECT_EQ(text,
            "0*** W A R N I N G ************\n"
            "0    IN ZODUDE ROUTINE SSORSI\n"
            "     RPARM(1) = 0.100D-13 (ZETA)\n"
            "     A VALUE THIS SMALL MAY HINDER CONVERGENCE \n"
            "     SINCE MACHINE PRECISION DRELPR = 0.100D-14\n"
            "     ZETA RESET TO  0.500D-12\n"
            "\n"
            " SSORSI  HAS CONVERGED IN     1 ITERATIONS\n");
  // Level 0: the warning is not printed.
  Solve quiet;
  // The same small ZETA again, at the default print level.
  quiet.rparm[0] = 1.0e-14;
  std::vector<double> rhs2{2.0}, u2{0.0};
  Csr s2 = one_by_one(4.0);
  EXPECT_EQ(capture_stdout([&] { quiet.run(s2, rhs2, u2); }), "");
}

TEST(SsorsiErrors, ItmaxZeroReturnsAtOnceWithoutWritingIer) {
  // With n = 0 the same early return is expected instead of code 51, so the zero limit is handled
  // before the order is checked.
  for (const int n : {0, 1}) {
    Csr s = one_by_one(4.0);
    s.n = n;
    std::vector<double> rhs{2.0}, u{3.0};
    Solve sol;
    sol.iparm[0] = 0;
    sol.iparm[1] = 5;
    // A value the driver would not return, so that any write to ier is seen.
    sol.ier = -7;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    EXPECT_EQ(sol.ier, -7);
    EXPECT_EQ(u[0], 3.0);
    EXPECT_EQ(text, "");
  }
}

// Red-black ordering makes the method partially adaptive: IADAPT comes back
// as 2, OMEGA stays as given, the black order is reported at level 2 and
// the solve still reaches the solution; row removal leaves IADAPT alone.
TEST(SsorsiPreprocessing, RedBlackOrderingIsPartiallyAdaptiveAndRowRemovalIsNot) {
  for (const bool red_black : {true, false}) {
    Csr s = laplacian(6, false);
    const std::vector<double> ustar = zodtest::grid_solution(6);
    std::vector<double> rhs = s.times(ustar, false), u(36, 0.0);
    Solve sol;
    sol.iparm[1] = 2;
    sol.iparm[4] = 1;
    // One run sets slot 9 to 0 to ask for red-black ordering, the other sets slot 10 to 1 to ask
    // for row removal; the slot not chosen keeps its default.
    sol.iparm[red_black ? 8 : 9] = red_black ? 0 : 1;
    sol.rparm[4] = 1.2;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    EXPECT_EQ(sol.ier, 0);
    EXPECT_LE(rel_error(u, ustar), 2.0 * 5.0e-6);
    EXPECT_EQ(sol.iparm[5], red_black ? 2 : 1);
    // The 6 x 6 grid splits evenly into 18 red and 18 black points, and NB comes back with that
    // count; without the ordering it stays -1.
    EXPECT_EQ(sol.iparm[8], red_black ? 18 : -1);
    if (red_black) {
      EXPECT_EQ(sol.rparm[4], 1.2);
      // Position 0 means that the report is the first thing printed.
      EXPECT_EQ(text.find("\n          ORDER OF BLACK SUBSYSTEM =    18 (NB)\n"), 0U) << text;
    } else {
      // The fully adaptive run raises OMEGA above the given 1.2.
      EXPECT_GT(sol.rparm[4], 1.2);
      EXPECT_EQ(text.find("ORDER OF BLACK SUBSYSTEM"), std::string::npos);
    }
  }
}

// ---------------------------------------------------------------- write-back

TEST(SsorsiWriteBack, IresetZeroWritesTheAdaptiveValuesBack) {
  Csr s = laplacian(8, true);
  std::vector<double> rhs(64, 1.0), u(64, 0.0);
  Solve sol;
  sol.iparm[10] = 1;   // no timing: TIME1, TIME2 come back as passed
  // Marker values for the two time slots, which must survive because timing is off.
  sol.rparm[8] = 7.0;
  sol.rparm[9] = 8.0;
  sol.run(s, rhs, u);
  ASSERT_EQ(sol.ier, 0);
  EXPECT_GT(sol.iparm[0], 3);
  EXPECT_LT(sol.iparm[0], 100);
  EXPECT_GT(sol.rparm[1], 0.5);       // CME
  EXPECT_EQ(sol.rparm[2], -1.0);      // SME from the intake
  EXPECT_GT(sol.rparm[4], 1.0);       // OMEGA
  EXPECT_GT(sol.rparm[5], 0.0);       // SPECR
  EXPECT_EQ(sol.rparm[6], 0.25);      // BETAB
  EXPECT_EQ(sol.rparm[8], 7.0);
  EXPECT_EQ(sol.rparm[9], 8.0);
  EXPECT_GT(sol.rparm[10], 5.0);      // DIGIT1
  EXPECT_GT(sol.rparm[11], 5.0);      // DIGIT2
  EXPECT_EQ(sol.rparm[0], 5.0e-6);

  // A second call starts from the adapted values and needs fewer iterations.
  const int first = sol.iparm[0];
  std::vector<double> rhs2(64, 1.0), u2(64, 0.0);
  // The first solve left its iteration count here; without the reset it would become the limit of
  // the second solve.
  sol.iparm[0] = 100;
  // The matrix can be passed again because the first solve restored it; rhs2 and u2 are new so
  // that both solves start from the same problem.
  sol.run(s, rhs2, u2);
  ASSERT_EQ(sol.ier, 0);
  EXPECT_LT(sol.iparm[0], first);
}

TEST(SsorsiWriteBack, IresetOneLeavesTheArraysExceptNwksp) {
  Csr s = laplacian(5, false);
  std::vector<double> rhs(25, 1.0), u(25, 0.0);
  Solve sol;
  sol.iparm[2] = 1;
  sol.iparm[4] = 1;
  // Copied after the options are set, so that the later comparison covers the whole array.
  std::vector<int> iparm_in = sol.iparm;
  const std::vector<double> rparm_in = sol.rparm;
  sol.run(s, rhs, u);
  ASSERT_EQ(sol.ier, 0);
  // IPARM(8) is the one expected change: 5 * 25 = 125.
  iparm_in[7] = 125;
  EXPECT_EQ(sol.iparm, iparm_in);
  EXPECT_EQ(sol.rparm, rparm_in);
}

TEST(SsorsiWriteBack, FailureOverwritesZetaWithTheLastTestValue) {
  Csr s = laplacian(6, true);
  std::vector<double> rhs(36, 1.0), u(36, 0.0);
  Solve sol;
  sol.iparm[0] = 3;
  sol.run(s, rhs, u);
  EXPECT_EQ(sol.ier, 53);
  EXPECT_EQ(sol.iparm[0], 3);
  // The test value that failed to pass lies above the requested 5.0e-6. A caller who solves again
  // with the same arrays would therefore ask for less accuracy unless RPARM(1) is set again.
  EXPECT_GT(sol.rparm[0], 5.0e-6);
  EXPECT_LT(sol.rparm[0], 10.0);
  // With IRESET = 1 ZETA stays.
  Solve keep;
  keep.iparm[0] = 3;
  keep.iparm[2] = 1;
  std::vector<double> rhs2(36, 1.0), u2(36, 0.0);
  Csr s2 = laplacian(6, true);
  keep.run(s2, rhs2, u2);
  EXPECT_EQ(keep.ier, 53);
  EXPECT_EQ(keep.rparm[0], 5.0e-6);
}

TEST(SsorsiWriteBack, TimingAndDigitSwitches) {
  Csr s = laplacian(6, true);
  std::vector<double> rhs(36, 1.0), u(36, 0.0);
  Solve sol;
  // Negative start values show that the times were really written, since a measured time is not
  // negative.
  sol.rparm[8] = -1.0;
  sol.rparm[9] = -1.0;
  sol.rparm[10] = 99.0;
  sol.rparm[11] = 98.0;
  sol.iparm[11] = -1;   // no error analysis: the digits come back as passed
  sol.run(s, rhs, u);
  ASSERT_EQ(sol.ier, 0);
  EXPECT_GE(sol.rparm[8], 0.0);   // timed
  // The second time is at least as long as the first.
  EXPECT_GE(sol.rparm[9], sol.rparm[8]);
  EXPECT_EQ(sol.rparm[10], 99.0);
  EXPECT_EQ(sol.rparm[11], 98.0);
}

// Rows come back with the diagonal first, the other entries in order, IA
// exactly as passed, values restored.
TEST(SsorsiWriteBack, RowsComeBackDiagonalFirst) {
  // [[4,1,0],[1,16,2],[0,2,64]] in full rows with the diagonal last.
  Csr s;
  s.n = 3;
  s.ia = {1, 3, 6, 8};
  s.ja = {2, 1, 1, 3, 2, 3, 2};
  s.a = {1.0, 4.0, 1.0, 2.0, 16.0, 64.0, 2.0};
  // Row 3 stored as (3, 2): diagonal first already.
  s.ja = {2, 1, 1, 3, 2, 3, 2};
  // The row sums 4 + 1, 1 + 16 + 2 and 2 + 64, so the solution is all ones.
  std::vector<double> rhs{5.0, 19.0, 66.0}, u(3, 0.0);
  Solve sol;
  sol.iparm[4] = 1;
  sol.run(s, rhs, u);
  ASSERT_EQ(sol.ier, 0);
  EXPECT_EQ(s.ia, (std::vector<int>{1, 3, 6, 8}));
  // Row 1 turns from columns 2, 1 into 1, 2, and row 2 from 1, 3, 2 into 2, 1, 3: only the
  // diagonal moves, while 1 and 3 keep their order.
  EXPECT_EQ(s.ja, (std::vector<int>{1, 2, 2, 1, 3, 3, 2}));
  EXPECT_EQ(s.a, (std::vector<double>{4.0, 1.0, 16.0, 1.0, 2.0, 64.0, 2.0}));
  EXPECT_EQ(rhs, (std::vector<double>{5.0, 19.0, 66.0}));
  for (const double v : u) EXPECT_NEAR(v, 1.0, 1e-5);
}

// The returned U is the iterate the last iteration started from.  With
// IADAPT = 0 and SPECR = 0 the method is plain SSOR, so after a failure in
// ITMAX = K the answer is K plain SSOR steps from the initial guess.
TEST(SsorsiWriteBack, ReturnedIterateFollowsTheParityRule) {
  const int m = 4;
  // An odd and an even count, so that both outcomes of the parity rule are covered.
  for (const int k : {3, 4}) {
    Csr s = laplacian(m, false);
    const int n = s.n;
    std::vector<double> rhs(n), u(n, 0.0);
    for (int i = 0; i < n; ++i) rhs[i] = 1.0 + 0.1 * i;
    // Reference: k symmetric SOR steps with omega 1.25 on the unscaled rows.
    const double omega = 1.25;
    std::vector<double> ref(n, 0.0);
    // Relaxes one unknown in place, so later calls in the same sweep already use the new value. It
    // reads s and rhs, and runs before the solver gets to change them.
    auto relax = [&](int i) {
      double sum = rhs[i];
      double diag = 0.0;
      for (int j = s.ia[i]; j < s.ia[i + 1]; ++j) {
        const int c = s.ja[j - 1] - 1;
        if (c == i)
          diag = s.a[j - 1];
        else
          sum -= s.a[j - 1] * ref[c];
      }
      ref[i] = omega * sum / diag + (1.0 - omega) * ref[i];
    };
    for (int step = 0; step < k; ++step) {
      // One SSOR step is a forward sweep followed by a backward sweep, which makes 2 k sweeps in
      // all.
      for (int i = 0; i < n; ++i) relax(i);
      for (int i = n - 1; i >= 0; --i) relax(i);
    }
    Solve sol;
    sol.iparm[0] = k;
    sol.iparm[4] = 1;
    sol.iparm[5] = 0;
    sol.rparm[4] = omega;
    sol.run(s, rhs, u);
    EXPECT_EQ(sol.ier, 53);
    EXPECT_EQ(sol.iparm[0], k);
    EXPECT_EQ(sol.rparm[4], omega);
    EXPECT_LT(rel_error(u, ref), 1e-13) << "k=" << k;
  }
}

TEST(SsorsiWriteBack, ExactInitialGuessConvergesAtIterationZero) {
  Csr s = one_by_one(4.0);
  // 4 * 0.5 = 2, so the guess is the exact solution and the residual is zero.
  std::vector<double> rhs{2.0}, u{0.5};
  Solve sol;
  sol.iparm[1] = 1;
  sol.iparm[5] = 0;      // keep SPECR = 0.5 (not 1)
  sol.rparm[5] = 0.5;
  const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
  EXPECT_EQ(sol.ier, 0);
  EXPECT_EQ(sol.iparm[0], 0);
  EXPECT_EQ(u[0], 0.5);
  EXPECT_EQ(text, "\n SSORSI  HAS CONVERGED IN     0 ITERATIONS\n");
}

// Every output unit is the console; at level 0 the digit estimates are
// computed and written back but never printed.
TEST(SsorsiWriteBack, OutputUnitAndSilentDigitsAtLevelZero) {
  Csr s = one_by_one(4.0);
  std::vector<double> rhs{2.0}, u{0.0};
  Solve sol;
  sol.iparm[1] = 1;
  // Another output unit is asked for, yet the text is still expected on standard output.
  sol.iparm[3] = 7;
  EXPECT_EQ(capture_stdout([&] { sol.run(s, rhs, u); }), "\n SSORSI  HAS CONVERGED IN     1 ITERATIONS\n");
  Solve quiet;
  quiet.iparm[11] = 4;
  std::vector<double> rhs2{2.0}, u2{0.0};
  Csr s2 = one_by_one(4.0);
  EXPECT_EQ(capture_stdout([&] { quiet.run(s2, rhs2, u2); }), "");
  // Both estimates come out as 15 digits, which matches DRELPR = 1.0e-15.
  EXPECT_NEAR(quiet.rparm[10], 15.0, 1e-8);
  EXPECT_NEAR(quiet.rparm[11], 15.0, 1e-8);
}

// The adaptive start estimates BETAB as (1, L U 1) / N when that exceeds the
// given value and 0.25.  Scaled off-diagonal entries 0.8 on 3 x 3: U 1 =
// (-1.6, -0.8, 0), so (1, L U 1) = |U 1|^2 = 3.2.  One iteration leaves no
// room for a parameter change, so the start value is what comes back.
TEST(SsorsiWriteBack, AdaptiveStartEstimatesBetabFromTheSystem) {
  for (const bool symmetric : {true, false}) {
    Csr s;
    s.n = 3;
    s.ia.push_back(1);
    for (int i = 1; i <= 3; ++i) {
      // Symmetric mode starts at the diagonal and stores the upper triangle only; full mode stores
      // all nine entries.
      for (int j = symmetric ? i : 1; j <= 3; ++j) {
        s.ja.push_back(j);
        // The diagonal roots are 2, so scaling turns 3.2 into 3.2 / (2 * 2) = 0.8.
        s.a.push_back(i == j ? 4.0 : 3.2);
      }
      s.ia.push_back(static_cast<int>(s.ja.size()) + 1);
    }
    std::vector<double> rhs{1.0, 2.0, 3.0}, u(3, 0.0);
    Solve sol;
    sol.iparm[0] = 1;
    sol.iparm[4] = symmetric ? 0 : 1;
    sol.run(s, rhs, u);
    // One iteration is not enough, so code 53 is expected here and does not count against the
    // test.
    EXPECT_EQ(sol.ier, 53);
    // 3.2 / 3 is about 1.07, above both the default 0.25 and the threshold, so the estimate
    // replaces the given BETAB.
    EXPECT_DOUBLE_EQ(sol.rparm[6], 3.2 / 3.0) << "symmetric " << symmetric;
  }
}

// ---------------------------------------------------------------- transcripts

// The 1 x 1 system [4] u = [2] from u = 0: every printed value is exact.
TEST(SsorsiTranscript, GoldenAtPrintLevelsOneToFive) {
  for (int level = 1; level <= 5; ++level) {
    Csr s = one_by_one(4.0);
    std::vector<double> rhs{2.0}, u{0.0};
    Solve sol;
    sol.iparm[1] = level;
    // Timing is switched off because measured times would differ from run to run and break the
    // comparison with the golden text.
    sol.iparm[10] = 1;
    sol.iparm[11] = 4;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    EXPECT_EQ(sol.ier, 0);
    EXPECT_EQ(u[0], 0.5);
    const std::string golden = qvtest::read_file(std::string(QV_SOURCE_DIR) + "/tests/sparsesolver/golden/ssorsi_1x1_level" +
                                                 std::to_string(level) + ".txt");
    EXPECT_EQ(text, golden) << "level " << level;
  }
}

// Adaptive solves whose records were computed independently, operation by
// operation, from the method's definition: the parameter changes, the
// OMEGA-STAR switch, the partially adaptive restart, the Rayleigh estimate of
// case II, the system echo, the per-iteration estimates, a failure and the
// error analysis, byte for byte; the final estimates bit for bit.

// Tridiagonal, symmetric, diagonally dominant; full rows or upper triangle.
Csr banded9(bool symmetric) {
  // The entry between rows i and i + 1 is 1 + 0.1 (i mod 3). Row i + 1 uses the same formula for
  // its left neighbour, which keeps the full form symmetric: rows 1 and 2 both store 1.1. The
  // diagonal is at least 4, and the neighbours of a row add up to at most 2.3.
  Csr s;
  s.n = 9;
  s.ia.push_back(1);
  for (int i = 1; i <= s.n; ++i) {
    if (!symmetric && i > 1) {
      s.ja.push_back(i - 1);
      s.a.push_back(1.0 + 0.1 * ((i - 1) % 3));
    }
    s.ja.push_back(i);
    s.a.push_back(4.0 + 0.5 * (i % 4));
    if (i < s.n) {
      s.ja.push_back(i + 1);
      s.a.push_back(1.0 + 0.1 * (i % 3));
    }
    s.ia.push_back(static_cast<int>(s.ja.size()) + 1);
  }
  return s;
}

// One golden solve: the system, the options that differ from the defaults, the start vector and
// the exact values expected back.
struct RecordCase {
  const char* golden;
  // A plain function pointer, which the lambdas in the table convert to because they capture
  // nothing.
  Csr (*system)();
  int level;
  // The slots are numbered from 1, so {5, 1} sets iparm[4] = 1 for full rows. That entry has to
  // agree with the storage form the system function builds.
  std::vector<std::pair<int, int>> iparm;       // 1-based slot, value
  std::vector<std::pair<int, double>> rparm;
  bool banded_rhs;  // else 1 + i/100
  double u0;
  int ier;
  int iterations;
  double cme, omega, specr, betab, u1;
};

TEST(SsorsiTranscript, AdaptiveSolvesMatchIndependentRecords) {
  // In the last case {1, 4} limits the solve to four iterations, which is why it expects code 53
  // and a count of 4.
  const RecordCase cases[] = {
      {"lap12_full_level2", [] { return laplacian(12, false); }, 2, {{5, 1}, {12, -1}}, {}, false, 0.0, 0, 17,
       0x1.f023518f8bbacp-1, 0x1.99f44a2b90cc9p+0, 0x1.8ea8cef976822p-1, 0.25, 0x1.da4146ae23794p+0},
      {"lap6_sym_omegastar_level2", [] { return laplacian(6, true); }, 2, {{6, 3}, {12, -1}}, {{7, 0.2}}, false, 0.0,
       0, 14, 0x1.c9f25c5bfedd9p-1, 0x1.61c8864680b59p+0, 0x1.8722191a02d64p-2, 0.2, 0x1.21d5143d03d1fp+0},
      {"lap6_sym_caseii_level2", [] { return laplacian(6, true); }, 2, {{7, 2}, {12, -1}}, {}, false, 0.0, 0, 13,
       0x1.cd2dc0e7af770p-1, 0x1.623058849a49ep+0, 0x1.456fec5eabb71p-1, 0.25, 0x1.21d52d8b356e4p+0},
      {"lap6_full_partial_level2", [] { return laplacian(6, false); }, 2, {{5, 1}, {6, 2}, {12, -1}}, {}, false, 0.0,
       0, 14, 0.0, 1.0, 0x1.67bd67c891c00p-1, 0.25, 0x1.21d534cfe9a17p+0},
      {"tri9_sym_level5", [] { return banded9(true); }, 5, {{12, 4}}, {}, true, 0.1, 0, 6, 0x1.ba6f0f03a5fbep-2, 1.0,
       0.0, 0.25, -0x1.22dfe83c79266p-2},
      {"tri9_full_failure_level4", [] { return banded9(false); }, 4, {{1, 4}, {5, 1}, {12, 3}}, {}, true, 0.1, 53, 4,
       0x1.ba6f0f03a5fbep-2, 1.0, 0.0, 0.25, -0x1.22e060ba48a70p-2},
  };
  for (const RecordCase& c : cases) {
    Csr s = c.system();
    std::vector<double> rhs(static_cast<std::size_t>(s.n)), u(static_cast<std::size_t>(s.n), c.u0);
    // The banded right-hand side repeats after seven rows and mixes signs: -1.25, 0.25, 1.75,
    // -0.25 and so on.
    for (int i = 0; i < s.n; ++i) rhs[i] = c.banded_rhs ? 0.5 * ((3 * i) % 7) - 1.25 : 1.0 + 0.01 * i;
    Solve sol;
    sol.iparm[1] = c.level;
    sol.iparm[10] = 1;
    // Applied after the common settings, so a case can override the print level or the timing
    // switch as well.
    for (const auto& [slot, v] : c.iparm) sol.iparm[slot - 1] = v;
    for (const auto& [slot, v] : c.rparm) sol.rparm[slot - 1] = v;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    const std::string golden =
        qvtest::read_file(std::string(QV_SOURCE_DIR) + "/tests/sparsesolver/golden/ssorsi_" + c.golden + ".txt");
    EXPECT_EQ(text, golden) << c.golden;
    EXPECT_EQ(sol.ier, c.ier) << c.golden;
    EXPECT_EQ(sol.iparm[0], c.iterations) << c.golden;
    // The results are compared with ==, without a tolerance, so a change in the order of
    // floating-point operations in the solver can fail the test even if the printed text stays the
    // same.
    EXPECT_EQ(sol.rparm[1], c.cme) << c.golden;
    EXPECT_EQ(sol.rparm[4], c.omega) << c.golden;
    EXPECT_EQ(sol.rparm[5], c.specr) << c.golden;
    EXPECT_EQ(sol.rparm[6], c.betab) << c.golden;
    EXPECT_EQ(u[0], c.u1) << c.golden;
  }
}

}  // namespace
