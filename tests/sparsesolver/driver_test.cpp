// The driver frames with every driver: model problems with and without
// red-black ordering, the error codes with their printed blocks, the
// preprocessing paths (red-black ordering, row removal) and their errors,
// and golden transcripts of the printed reports; for the reduced-system
// drivers the computed and the declared black order, its check and its
// reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "sparsesolver/systems.hpp"
#include "sparsesolver/zodude.hpp"
#include "support/testsupport.hpp"
#include "support/testsupport.hpp"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
                       int* info);

namespace {

using qvtest::capture_stdout;
using zodtest::Csr;
using zodtest::Driver;
using zodtest::Solve;

struct DriverCase {
  const char* name;
  Driver driver;
  int code;  // method code: errors are 10 code + 1, 2, 3
  bool banner;
  long long (*need)(int n, int itmax, bool full);
};

const DriverCase drivers[] = {
    {"JCG", zodude::jcg, 1, true, [](int n, int itmax, bool full) { return 4LL * n + (full ? 4LL : 2LL) * itmax; }},
    {"JSI", zodude::jsi, 2, true, [](int n, int, bool) { return 2LL * n; }},
    {"SSORCG", zodude::ssorcg, 4, false,
     [](int n, int itmax, bool full) { return 6LL * n + (full ? 4LL : 2LL) * itmax; }},
    {"SSORSI", zodude::ssorsi, 5, false, [](int n, int, bool) { return 5LL * n; }},
    {"SOR", zodude::sor, 3, true, [](int n, int, bool) { return static_cast<long long>(n); }},
};

// The reduced-system drivers: their workspace depends on the black order nb.
struct ReducedCase {
  const char* name;
  Driver driver;
  int code;
  bool banner;
  long long (*need)(int n, int nb, int itmax, bool full);
};

const ReducedCase reduced_drivers[] = {
    {"RSCG", zodude::rscg, 6, true,
     [](int n, int nb, int itmax, bool full) { return n + 3LL * nb + (full ? 4LL : 2LL) * itmax; }},
    {"RSSI", zodude::rssi, 7, true, [](int n, int nb, int, bool) { return static_cast<long long>(n) + nb; }},
};

template <class D>
std::string banner_of(const D& d, int level) {
  if (!d.banner || level < 1) return "";
  return std::string("0\n\n\n BEGINNING OF ZODUDE SOLUTION MODULE  ") + d.name + "\n";
}

template <class D>
std::string fatal_head(const D& d) {
  return std::string("0*** F A T A L     E R R O R ************\n0    CALLED FROM ZODUDE ROUTINE ") + d.name + " \n";
}

// The workspace block with NW and the requirement.
std::string workspace_block(int nw, long long need) {
  const std::string nw_text = std::to_string(nw), need_text = std::to_string(need);
  return "     NOT ENOUGH WORKSPACE AT " + std::string(10 - nw_text.size(), ' ') + nw_text +
         "\n     SET IPARM(8) =" + std::string(10 - need_text.size(), ' ') + need_text + " (NW)\n";
}

// The dense matrix of a system, column by column.
std::vector<double> dense(const Csr& s, bool symmetric) {
  const std::size_t n = static_cast<std::size_t>(s.n);
  std::vector<double> m(n * n, 0.0);
  for (int i = 1; i <= s.n; ++i)
    for (int j = s.ia[i - 1]; j < s.ia[i]; ++j) {
      const std::size_t r = static_cast<std::size_t>(i - 1), c = static_cast<std::size_t>(s.ja[j - 1] - 1);
      m[r + n * c] += s.a[j - 1];
      if (symmetric && r != c) m[c + n * r] += s.a[j - 1];
    }
  return m;
}

std::vector<double> dense_solve(std::vector<double> m, std::vector<double> b) {
  const int n = static_cast<int>(b.size());
  std::vector<int> ipiv(b.size());
  const int one = 1;
  int info = 0;
  dgesv_(&n, &one, m.data(), &n, ipiv.data(), b.data(), &n, &info);
  EXPECT_EQ(info, 0);
  return b;
}

// |x - y| in units of the last place of y.
double ulps_apart(double x, double y) {
  const double ulp = std::nextafter(std::fabs(y), INFINITY) - std::fabs(y);
  return std::fabs(x - y) / ulp;
}

// ---------------------------------------------------------------- model problems

// A call with ITMAX 1000 and IPARM(9) = nb on s, with the right-hand side
// of the solution ustar, from u = 0 (the solution comes back in u).
Solve solve_model(Driver driver, Csr& s, const std::vector<double>& ustar, bool symmetric, int nb,
                  std::vector<double>& u) {
  std::vector<double> rhs = s.times(ustar, symmetric);
  u.assign(ustar.size(), 0.0);
  Solve sol(driver);
  sol.iparm[0] = 1000;
  sol.iparm[4] = symmetric ? 0 : 1;
  sol.iparm[8] = nb;
  sol.run(s, rhs, u);
  return sol;
}

// The 5-point Laplacian with a known solution, h = 1/(m+1), in the
// caller's order and in red-black order (NB = 0 asks for the ordering).
TEST(DriverModel, LaplacianWithAndWithoutRedBlackOrdering) {
  for (const DriverCase& d : drivers) {
    for (const int m : {10, 20, 31}) {
      for (const bool symmetric : {true, false}) {
        for (const int nb : {-1, 0}) {
          Csr s = zodtest::laplacian(m, symmetric);
          const std::vector<double> ustar = zodtest::grid_solution(m);
          std::vector<double> u;
          const Solve sol = solve_model(d.driver, s, ustar, symmetric, nb, u);
          const std::string where = std::string(d.name) + " m=" + std::to_string(m) + " sym=" +
                                    std::to_string(symmetric) + " nb=" + std::to_string(nb);
          EXPECT_EQ(sol.ier, 0) << where;
          EXPECT_LE(zodtest::rel_error(u, ustar), 2.0 * 5.0e-6) << where;
          EXPECT_EQ(sol.iparm[8], nb < 0 ? -1 : m * m / 2) << where;
        }
      }
    }
  }
}

// After a call with red-black ordering every row is sorted by column and
// holds its entries within a few ulps; RHS likewise; the integer workspace
// holds the permutation and its inverse.
TEST(DriverModel, RedBlackOrderingRestoresTheSystemWithSortedRows) {
  for (const DriverCase& d : drivers) {
    for (const bool symmetric : {true, false}) {
      Csr s = zodtest::laplacian(7, symmetric);
      // Values that do not scale exactly, rows reversed.
      for (std::size_t k = 0; k < s.a.size(); ++k) s.a[k] *= 1.0 + 0.01 * std::sin(static_cast<double>(k));
      for (int i = 1; i <= s.n; ++i)
        for (int j = s.ia[i - 1]; j < s.ia[i]; ++j)
          if (s.ja[j - 1] == i) s.a[j - 1] = 4.3 + 0.1 * (i % 3);
      Csr reversed = s;
      for (int i = 1; i <= s.n; ++i) {
        std::reverse(reversed.ja.begin() + (s.ia[i - 1] - 1), reversed.ja.begin() + (s.ia[i] - 1));
        std::reverse(reversed.a.begin() + (s.ia[i - 1] - 1), reversed.a.begin() + (s.ia[i] - 1));
      }
      std::vector<double> rhs(49), u(49, 0.0);
      for (int i = 0; i < 49; ++i) rhs[i] = std::cos(0.3 * i);
      const std::vector<double> rhs_in = rhs;
      Solve sol(d.driver);
      sol.iparm[4] = symmetric ? 0 : 1;
      sol.iparm[8] = 0;
      sol.run(reversed, rhs, u);
      ASSERT_EQ(sol.ier, 0) << d.name;
      EXPECT_EQ(reversed.ia, s.ia);
      EXPECT_EQ(reversed.ja, s.ja) << d.name << " sym " << symmetric;
      for (std::size_t k = 0; k < s.a.size(); ++k) EXPECT_LE(ulps_apart(reversed.a[k], s.a[k]), 4.0) << k;
      for (int i = 0; i < 49; ++i) EXPECT_LE(ulps_apart(rhs[i], rhs_in[i]), 4.0) << i;
      // The permutation is the integer workspace's first third, its inverse the second.
      for (int i = 1; i <= 49; ++i) EXPECT_EQ(sol.iwork[49 + sol.iwork[i - 1] - 1], i);
      const std::vector<double> ref = dense_solve(dense(s, symmetric), rhs_in);
      EXPECT_LE(zodtest::rel_error(u, ref), 2.0 * 5.0e-6) << d.name;
    }
  }
}

// ---------------------------------------------------------------- reported success

// The 5-point operator of -div(k grad u) on the m x m interior points of the
// unit square, Dirichlet boundary, k = c inside [1/4, 3/4]^2 and 1 outside,
// each edge coefficient taken at the edge's midpoint (the factor 1/h^2
// left out).  A jump of c in k makes the estimates of the adaptive
// procedures go wrong where a plain Laplacian lets them be.
Csr diffusion(int m, double c, bool symmetric) {
  const double h = 1.0 / (m + 1);
  const auto k = [c](double x, double y) { return x >= 0.25 && x <= 0.75 && y >= 0.25 && y <= 0.75 ? c : 1.0; };
  const auto id = [m](int x, int y) { return (y - 1) * m + x; };
  Csr s;
  s.n = m * m;
  s.ia.push_back(1);
  for (int y = 1; y <= m; ++y)
    for (int x = 1; x <= m; ++x) {
      const double south = k(x * h, (y - 0.5) * h), west = k((x - 0.5) * h, y * h);
      const double east = k((x + 0.5) * h, y * h), north = k(x * h, (y + 0.5) * h);
      if (!symmetric && y > 1) s.add(id(x, y - 1), -south);
      if (!symmetric && x > 1) s.add(id(x - 1, y), -west);
      s.add(id(x, y), south + west + east + north);
      if (x < m) s.add(id(x + 1, y), -east);
      if (y < m) s.add(id(x, y + 1), -north);
      s.end_row();
    }
  return s;
}

extern "C" void dposv_(const char* uplo, const int* n, const int* nrhs, double* a, const int* lda, double* b,
                       const int* ldb, int* info);

// Every driver (SSORCG and SSORSI with BETAB estimated and fixed) on the
// diffusion problems, from u = 0 with ZETA = 1e-8 and ITMAX = 3000: a call
// that reports success returns the solution within 1e-5 (relative 2-norm)
// of a dense Cholesky solve; any other call ends with its driver's code for
// no convergence.
TEST(DriverSuccess, ReportedSuccessIsASolutionOfTheDiffusionProblems) {
  struct Method {
    const char* name;
    Driver driver;
    int code;
    std::vector<int> iadapt;
  };
  const Method methods[] = {
      {"JCG", zodude::jcg, 1, {1}},          {"JSI", zodude::jsi, 2, {1}},
      {"SOR", zodude::sor, 3, {1}},          {"SSORCG", zodude::ssorcg, 4, {1, 3}},
      {"SSORSI", zodude::ssorsi, 5, {1, 3}}, {"RSCG", zodude::rscg, 6, {1}},
      {"RSSI", zodude::rssi, 7, {1}},
  };
  int solved = 0;
  for (const double c : {10.0, 100.0, 1000.0}) {
    for (const int m : {8, 16, 24, 32}) {
      const Csr full = diffusion(m, c, false);
      const std::vector<double> ustar = zodtest::grid_solution(m);
      const std::vector<double> b = full.times(ustar, false);
      std::vector<double> ref = b, chol = dense(full, false);
      const int n = full.n, one = 1;
      int info = 0;
      dposv_("L", &n, &one, chol.data(), &n, ref.data(), &n, &info);
      ASSERT_EQ(info, 0);
      for (const Method& d : methods) {
        for (const int iadapt : d.iadapt) {
          for (const bool symmetric : {true, false}) {
            Csr s = diffusion(m, c, symmetric);
            std::vector<double> rhs = b, u(ustar.size(), 0.0);
            Solve sol(d.driver);
            sol.iparm[0] = 3000;
            sol.iparm[4] = symmetric ? 0 : 1;
            sol.iparm[5] = iadapt;
            sol.rparm[0] = 1.0e-8;
            sol.run(s, rhs, u);
            const double error = zodtest::rel_error(u, ref);
            const std::string where = std::string(d.name) + " c=" + std::to_string(static_cast<int>(c)) +
                                      " m=" + std::to_string(m) + " IADAPT=" + std::to_string(iadapt) +
                                      (symmetric ? " symmetric" : " full") + " IER=" + std::to_string(sol.ier) +
                                      " ITER=" + std::to_string(sol.iparm[0]) + " error=" + std::to_string(error);
            if (sol.ier == 0) {
              ++solved;
              EXPECT_LT(error, 1.0e-5) << where;
            } else {
              EXPECT_EQ(sol.ier, 10 * d.code + 3) << where;
            }
          }
        }
      }
    }
  }
  // Most calls succeed: the table tests solutions, not failures.
  EXPECT_GE(solved, 140);
}

// ---------------------------------------------------------------- error codes

// A 4 x 4 tridiagonal system in full rows.
Csr tridiagonal4() {
  Csr s;
  s.n = 4;
  s.ia.push_back(1);
  for (int i = 1; i <= 4; ++i) {
    if (i > 1) s.add(i - 1, -1.0);
    s.add(i, 4.0);
    if (i < 4) s.add(i + 1, -1.0);
    s.end_row();
  }
  return s;
}

// One case of the error tables: the code, the block, whether level 0
// prints it (a fatal block) and how the call goes wrong, from a call
// prepared with the tridiagonal 4 x 4 system in full rows, RHS 1 and U 0.
struct ErrorCase {
  const char* what;
  int ier;
  std::string block;
  bool fatal;
  std::function<void(Solve&, Csr&, std::vector<double>&, std::vector<double>&)> run;
};

template <class D>
ErrorCase invalid_order(const D& d) {
  return {"invalid", 10 * d.code + 1, fatal_head(d) + "     INVALID MATRIX DIMENSION, N =       0\n", true,
          [](Solve& sol, Csr& s, std::vector<double>& rhs, std::vector<double>& u) {
            s.n = 0;
            sol.run(s, rhs, u, 5);
          }};
}

template <class D>
ErrorCase short_workspace(const D& d, long long need) {
  const int nw = static_cast<int>(need) - 1;
  return {"workspace", 10 * d.code + 2, fatal_head(d) + workspace_block(nw, need), true,
          [nw](Solve& sol, Csr& s, std::vector<double>& rhs, std::vector<double>& u) { sol.run(s, rhs, u, nw); }};
}

// The 6 x 6 grid with ITMAX = 2.
template <class D>
ErrorCase no_convergence(const D& d) {
  return {"failure", 10 * d.code + 3,
          std::string("0*** W A R N I N G ************\n0    IN ZODUDE ROUTINE ") + d.name +
              "\n     FAILURE TO CONVERGE IN    2 ITERATIONS\n",
          false, [](Solve& sol, Csr& s, std::vector<double>& rhs, std::vector<double>& u) {
            s = zodtest::laplacian(6, false);
            rhs.assign(36, 1.0);
            u.assign(36, 0.0);
            sol.iparm[0] = 2;
            sol.run(s, rhs, u);
          }};
}

// A zero diagonal at position `entry` of A, which the scaling meets in `row`.
template <class D>
ErrorCase zero_diagonal(const D& d, int entry, int row) {
  return {"scaling", 401,
          "0*** F A T A L     E R R O R ************\n0    IN ZODUDE ROUTINE SCAL    \n"
          "     DIAGONAL ENTRY IN ROW          " +
              std::to_string(row) + " IS ZERO\n" + fatal_head(d) +
              "     ERROR DETECTED IN SUBROUTINE  SCAL  \n     WHICH SCALES THE SYSTEM   \n     IER =   401\n",
          true, [entry](Solve& sol, Csr& s, std::vector<double>& rhs, std::vector<double>& u) {
            s.a[static_cast<std::size_t>(entry)] = 0.0;
            sol.run(s, rhs, u);
          }};
}

// Runs each case at the levels -1, 0 and 1: the code, and the banner and the
// block where the level prints them; then the case's further checks.
using ErrorCheck = std::function<void(const ErrorCase&, const Solve&, const Csr& before, const Csr& after,
                                      const std::vector<double>& rhs, const std::vector<double>& u)>;

template <class D>
void expect_error_blocks(const D& d, const std::vector<ErrorCase>& cases, const ErrorCheck& check) {
  for (const ErrorCase& c : cases) {
    for (const int level : {-1, 0, 1}) {
      Solve sol(d.driver);
      sol.iparm[1] = level;
      sol.iparm[4] = 1;
      const Csr before = tridiagonal4();
      Csr s = before;
      std::vector<double> rhs(4, 1.0), u(4, 0.0);
      const std::string text = capture_stdout([&] { c.run(sol, s, rhs, u); });
      EXPECT_EQ(sol.ier, c.ier) << d.name << " " << c.what;
      const bool printed = level >= 1 || (level == 0 && c.fatal);
      EXPECT_EQ(text, banner_of(d, level) + (printed ? c.block : std::string()))
          << d.name << " " << c.what << " level " << level;
      check(c, sol, before, s, rhs, u);
    }
  }
}

TEST(DriverErrors, EachCodeWithItsBlockAtTheLevelsThatPrintIt) {
  for (const DriverCase& d : drivers) {
    const long long need = d.need(4, 100, true);
    expect_error_blocks(d, {invalid_order(d), short_workspace(d, need), no_convergence(d), zero_diagonal(d, 6, 3)},
                        [&](const ErrorCase& c, const Solve& sol, const Csr&, const Csr&, const std::vector<double>&,
                            const std::vector<double>& u) {
                          if (std::string(c.what) != "workspace") return;
                          EXPECT_EQ(sol.iparm[7], need);
                          EXPECT_EQ(u, std::vector<double>(4, 0.0));
                        });
  }
}

// The conjugate-gradient drivers need 2 ITMAX reals more in full rows than
// in symmetric storage (the eigenvalue routine's scratch) and report on
// return only the tridiagonal columns used: 2 (full rows 4) per iteration.
TEST(DriverWorkspace, ConjugateGradientDriversReportTheColumnsUsed) {
  for (const DriverCase& d : {drivers[0], drivers[2]}) {
    for (const bool symmetric : {true, false}) {
      Csr s = zodtest::laplacian(5, symmetric);
      std::vector<double> rhs(25, 1.0), u(25, 0.0);
      Solve sol(d.driver);
      sol.iparm[4] = symmetric ? 0 : 1;
      sol.iparm[0] = 40;
      const int base = static_cast<int>(d.need(25, 0, false));
      sol.run(s, rhs, u, base + 2 * 40);
      if (!symmetric) {
        EXPECT_EQ(sol.ier, 10 * d.code + 2) << d.name;
        EXPECT_EQ(sol.iparm[7], base + 4 * 40);
        sol.run(s, rhs, u);
      }
      ASSERT_EQ(sol.ier, 0) << d.name;
      EXPECT_EQ(sol.iparm[7], base + (symmetric ? 2 : 4) * sol.iparm[0]) << d.name;
    }
  }
}

// ---------------------------------------------------------------- refused parameters

// The block of a refused parameter: slot, value as D10.3, name, reason.
template <class D>
std::string refusal_block(const D& d, int slot, const char* value, const char* name, const std::string& reason) {
  return fatal_head(d) + "     INVALID PARAMETER, RPARM(" + std::to_string(slot) + ") =" + value + " (" + name +
         ")\n     " + reason + "\n";
}

// A refused call changes nothing: the system, U, both workspaces and both
// parameter arrays (IPARM(8) included) are as they came.
struct Untouched {
  Csr s;
  std::vector<double> rhs, u;
  std::vector<int> iparm;
  std::vector<double> rparm;
};

void expect_untouched(const Untouched& before, const Solve& sol, const Csr& s, const std::vector<double>& rhs,
                      const std::vector<double>& u, const std::string& where) {
  EXPECT_EQ(s.ia, before.s.ia) << where;
  EXPECT_EQ(s.ja, before.s.ja) << where;
  EXPECT_EQ(s.a, before.s.a) << where;
  EXPECT_EQ(rhs, before.rhs) << where;
  EXPECT_EQ(u, before.u) << where;
  EXPECT_EQ(sol.work, std::vector<double>(sol.work.size(), 0.0)) << where;
  EXPECT_EQ(sol.iwork, std::vector<int>(sol.iwork.size(), 12345)) << where;
  EXPECT_EQ(sol.iparm, before.iparm) << where;
  for (std::size_t k = 0; k < 12; ++k)
    EXPECT_TRUE(sol.rparm[k] == before.rparm[k] || (std::isnan(sol.rparm[k]) && std::isnan(before.rparm[k])))
        << where << " RPARM(" << k + 1 << ")";
}

// SOR, SSORCG and SSORSI refuse a caller's OMEGA outside (0, 2), adaptive or
// not, before anything is touched, with their block at level 0 and above;
// factors inside (0.5, 1.9) are taken.  The other drivers never read OMEGA.
TEST(DriverRefusals, OmegaOutsideZeroToTwoIsRefusedWhateverIadapt) {
  const std::string reason = "THE RELAXATION FACTOR MUST LIE STRICTLY BETWEEN 0 AND 2";
  struct Value {
    double omega;
    const char* printed;
  };
  const Value refused[] = {{0.0, " 0.000D+00"},
                           {-1.0, "-0.100D+01"},
                           {2.0, " 0.200D+01"},
                           {2.5, " 0.250D+01"},
                           {std::nan(""), "       NaN"},
                           {INFINITY, "  Infinity"}};
  for (const DriverCase& d : {drivers[2], drivers[3], drivers[4]}) {
    for (const Value& v : refused) {
      for (const int iadapt : {0, 1}) {
        for (const int level : {-1, 0, 1}) {
          Csr s = tridiagonal4();
          std::vector<double> rhs(4, 1.0), u(4, 0.25);
          Solve sol(d.driver);
          sol.iparm[1] = level;
          sol.iparm[4] = 1;
          sol.iparm[5] = iadapt;
          sol.rparm[4] = v.omega;
          const Untouched before{s, rhs, u, sol.iparm, sol.rparm};
          const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
          const std::string where = std::string(d.name) + " OMEGA " + v.printed + " IADAPT " +
                                    std::to_string(iadapt) + " level " + std::to_string(level);
          EXPECT_EQ(sol.ier, 10 * d.code + 6) << where;
          EXPECT_EQ(text, banner_of(d, level) +
                              (level >= 0 ? refusal_block(d, 5, v.printed, "OMEGA", reason) : std::string()))
              << where;
          expect_untouched(before, sol, s, rhs, u, where);
        }
      }
    }
    for (const double omega : {0.5, 1.9}) {
      Csr s = tridiagonal4();
      std::vector<double> rhs(4, 1.0), u(4, 0.0);
      Solve sol(d.driver);
      sol.iparm[0] = 3000;
      sol.iparm[4] = 1;
      sol.iparm[5] = 0;
      sol.rparm[4] = omega;
      sol.run(s, rhs, u);
      EXPECT_EQ(sol.ier, 0) << d.name << " OMEGA " << omega;
    }
  }
  for (const Driver driver : {zodude::jcg, zodude::jsi, zodude::rscg, zodude::rssi}) {
    Csr s = tridiagonal4();
    std::vector<double> rhs(4, 1.0), u(4, 0.0);
    Solve sol(driver);
    sol.iparm[4] = 1;
    sol.rparm[4] = 2.0;
    sol.run(s, rhs, u);
    EXPECT_EQ(sol.ier, 0);
    EXPECT_EQ(sol.rparm[4], 2.0);
  }
}

// A ZETA of +inf would pass the first stopping test and return the guess:
// every driver refuses it before anything is touched.  Every other value
// below the floor 500 DRELPR (-inf, NaN, negative, zero) is raised to it
// with the warning, and the solve goes on.
TEST(DriverRefusals, InfiniteZetaIsRefusedAndSmallOnesRaised) {
  const std::string reason = "THE STOPPING TOLERANCE MUST BE FINITE";
  const auto each_driver = [](const auto& body) {
    for (const DriverCase& d : drivers) body(d);
    for (const ReducedCase& d : reduced_drivers) body(d);
  };
  each_driver([&](const auto& d) {
    for (const int level : {-1, 0, 1}) {
      Csr s = tridiagonal4();
      std::vector<double> rhs(4, 1.0), u(4, 0.25);
      Solve sol(d.driver);
      sol.iparm[1] = level;
      sol.iparm[4] = 1;
      sol.rparm[0] = INFINITY;
      const Untouched before{s, rhs, u, sol.iparm, sol.rparm};
      const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
      const std::string where = std::string(d.name) + " level " + std::to_string(level);
      EXPECT_EQ(sol.ier, 10 * d.code + 6) << where;
      EXPECT_EQ(text, banner_of(d, level) +
                          (level >= 0 ? refusal_block(d, 1, "  Infinity", "ZETA", reason) : std::string()))
          << where;
      expect_untouched(before, sol, s, rhs, u, where);
    }
    struct Raised {
      double zeta;
      const char* printed;
    };
    for (const Raised& r : {Raised{-INFINITY, " -Infinity"}, Raised{std::nan(""), "       NaN"},
                            Raised{-1.0, "-0.100D+01"}, Raised{0.0, " 0.000D+00"}}) {
      Csr s = tridiagonal4();
      std::vector<double> rhs(4, 1.0), u(4, 0.0);
      const std::vector<double> ref = dense_solve(dense(s, false), rhs);
      Solve sol(d.driver);
      sol.iparm[1] = 1;
      sol.iparm[4] = 1;
      sol.rparm[0] = r.zeta;
      const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
      const std::string where = std::string(d.name) + " ZETA " + r.printed;
      EXPECT_EQ(sol.ier, 0) << where;
      EXPECT_NE(text.find(std::string("     RPARM(1) =") + r.printed + " (ZETA)\n"), std::string::npos)
          << where << "\n" << text;
      EXPECT_NE(text.find("     ZETA RESET TO  0.500D-12\n"), std::string::npos) << where;
      EXPECT_LT(zodtest::rel_error(u, ref), 1.0e-11) << where;
    }
  });
}

// ---------------------------------------------------------------- preprocessing

// A triangle of couplings cannot be ordered red-black; an empty row fails
// the permutation, which leaves the arrays as they came.  Each error prints
// the routine's block, then the driver's.  nb_triangle and nb_gap are the
// IPARM(9) that ask the driver for the ordering.
template <class D>
void expect_red_black_errors(const D& d, int nb_triangle, int nb_gap) {
  Csr triangle;
  triangle.n = 3;
  triangle.ia = {1, 4, 7, 10};
  triangle.ja = {1, 2, 3, 1, 2, 3, 1, 2, 3};
  triangle.a = {4, -1, -1, -1, 4, -1, -1, -1, 4};
  std::vector<double> rhs(3, 1.0), u(3, 0.0);
  Solve sol(d.driver);
  sol.iparm[4] = 1;
  sol.iparm[8] = nb_triangle;
  std::string text = capture_stdout([&] { sol.run(triangle, rhs, u); });
  EXPECT_EQ(sol.ier, 201) << d.name;
  const std::string nb_text = std::to_string(nb_triangle);
  EXPECT_EQ(text,
            "0*** F A T A L     E R R O R ************\n0    IN ZODUDE ROUTINE PRBNDX  \n"
            "     RED-BLACK INDEXING NOT POSSIBLE\n" +
                fatal_head(d) +
                "     ERROR DETECTED IN SUBROUTINE  PRBNDX\n     WHICH COMPUTES THE RED-BLACK INDEXING\n"
                "     IER =   201 IPARM(9) = " +
                std::string(5 - nb_text.size(), ' ') + nb_text + " (NB)\n");
  EXPECT_EQ(sol.iparm[8], nb_triangle);

  Csr gap;
  gap.n = 3;
  gap.ia = {1, 3, 3, 5};
  gap.ja = {1, 3, 1, 3};
  gap.a = {4, -1, -1, 4};
  const Csr before = gap;
  Solve sol2(d.driver);
  sol2.iparm[4] = 1;
  sol2.iparm[8] = nb_gap;
  text = capture_stdout([&] { sol2.run(gap, rhs, u); });
  EXPECT_EQ(sol2.ier, 301) << d.name;
  EXPECT_EQ(text,
            "0*** F A T A L     E R R O R ************\n0    IN ZODUDE ROUTINE PERMAT  \n"
            "     NO ENTRY IN ROW          2 OF ORIGINAL MATRIX \n" +
                fatal_head(d) +
                "     ERROR DETECTED IN SUBROUTINE  PERMAT\n     WHICH DOES THE RED-BLACK PERMUTATION\n"
                "     IER =   301\n");
  EXPECT_EQ(gap.ja, before.ja);
  EXPECT_EQ(gap.a, before.a);
  EXPECT_EQ(rhs, std::vector<double>(3, 1.0));
}

TEST(DriverPreprocessing, RedBlackErrorsPassTheirCodesWithBothBlocks) {
  for (const DriverCase& d : drivers) expect_red_black_errors(d, 2, 0);
}

// A 6 x 6 grid whose rows 8, 15 and 29 have so large a diagonal that their
// couplings fall below TOL: they come back as identity rows holding
// RHS(i) / diag, and the rest of the solution is that of the reduced system
// (a dense solve of the system the removal leaves).  Returns the integer
// workspace after the call.
std::vector<int> expect_negligible_rows_removed(Driver driver, const char* name, bool symmetric, int nb) {
  const std::vector<int> big{8, 15, 29};
  Csr s = zodtest::laplacian(6, symmetric);
  for (const int r : big)
    for (int j = s.ia[r - 1]; j < s.ia[r]; ++j)
      if (s.ja[j - 1] == r) s.a[j - 1] = 4.0e5;
  std::vector<double> rhs(36);
  for (int i = 0; i < 36; ++i) rhs[i] = 1.0 + 0.25 * (i % 5);
  const std::vector<double> rhs_in = rhs;

  // The reduced system: removed rows solved, their couplings moved to
  // the right-hand side.
  std::vector<double> m = dense(s, symmetric), b = rhs_in;
  for (const int r : big) {
    const std::size_t i = static_cast<std::size_t>(r - 1);
    const double diag = m[i + 36 * i];
    b[i] = rhs_in[i] / diag;
    for (std::size_t k = 0; k < 36; ++k) {
      if (k == i) continue;
      if (std::find(big.begin(), big.end(), static_cast<int>(k) + 1) == big.end()) b[k] -= m[k + 36 * i] * b[i];
      m[k + 36 * i] = 0.0;
      m[i + 36 * k] = 0.0;
    }
    m[i + 36 * i] = 1.0;
  }
  const std::vector<double> ref = dense_solve(m, b);

  std::vector<double> u(36, 0.0);
  Solve sol(driver);
  sol.iparm[4] = symmetric ? 0 : 1;
  sol.iparm[8] = nb;
  sol.iparm[9] = 1;
  sol.rparm[7] = 1.0e-4;
  sol.run(s, rhs, u);
  EXPECT_EQ(sol.ier, 0) << name;
  EXPECT_LE(zodtest::rel_error(u, ref), 2.0 * 5.0e-6) << name << " sym " << symmetric << " nb " << nb;
  for (const int r : big) {
    EXPECT_EQ(rhs[r - 1], rhs_in[r - 1] / 4.0e5);
    for (int j = s.ia[r - 1]; j < s.ia[r]; ++j) EXPECT_EQ(s.a[j - 1], s.ja[j - 1] == r ? 1.0 : 0.0);
  }
  return sol.iwork;
}

TEST(DriverPreprocessing, RowRemovalSolvesNegligibleRowsAtOnce) {
  for (const DriverCase& d : drivers) {
    for (const bool symmetric : {true, false}) {
      for (const int nb : {-1, 0}) {
        const std::vector<int> iwork = expect_negligible_rows_removed(d.driver, d.name, symmetric, nb);
        // Without red-black ordering the removal uses N integers only.
        if (nb < 0) {
          EXPECT_EQ(std::count(iwork.begin(), iwork.end(), 12345), 72);
        }
      }
    }
  }
}

// The removal writes N reals of WORK: with NW = N - 1 the call ends with the
// workspace code before anything is changed (WORK is exactly NW long, so an
// overrun shows under the address sanitizer).
TEST(DriverPreprocessing, RowRemovalWithTooLittleWorkspaceChangesNothing) {
  for (const DriverCase& d : drivers) {
    Csr s = tridiagonal4();
    const Csr before = s;
    std::vector<double> rhs(4, 1.0), u(4, 0.5);
    Solve sol(d.driver);
    sol.iparm[4] = 1;
    sol.iparm[9] = 1;
    sol.rparm[7] = 0.5;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u, 3); });
    const int need = static_cast<int>(d.need(4, 100, true));
    EXPECT_EQ(sol.ier, 10 * d.code + 2) << d.name;
    EXPECT_EQ(sol.iparm[7], need);
    EXPECT_EQ(s.a, before.a);
    EXPECT_EQ(rhs, std::vector<double>(4, 1.0));
    EXPECT_EQ(u, std::vector<double>(4, 0.5));
    EXPECT_EQ(sol.iwork, std::vector<int>(12, 12345));
    EXPECT_NE(text.find("NOT ENOUGH WORKSPACE AT          3"), std::string::npos) << text;
  }
}

// A removal error: the routine's block, then the driver's with the code and
// TOL; IPARM(8) is not stored and the system is left as it came.
TEST(DriverPreprocessing, RowRemovalErrorsPassTheirCodes) {
  struct Case {
    int ier;
    const char* routine_block;
  };
  const Case cases[] = {
      {101,
       "0*** F A T A L     E R R O R ************\n0    IN ZODUDE ROUTINE SBELM   \n"
       "     DIAGONAL ELEMENT         2 NOT POSITIVE  \n     CURRENT VALUE = -0.40000000D+01\n"},
      {102,
       "0*** F A T A L     E R R O R ************\n0    IN ZODUDE ROUTINE SBELM   \n"
       "     NO DIAGONAL ENTRY IN ROW           2\n"},
  };
  for (const DriverCase& d : drivers) {
    for (const Case& c : cases) {
      Csr s = tridiagonal4();
      if (c.ier == 101)
        s.a[3] = -4.0;  // the diagonal of row 2
      else
        s.ja[3] = 4;    // row 2 without its diagonal
      const Csr before = s;
      std::vector<double> rhs(4, 1.0), u(4, 0.0);
      Solve sol(d.driver);
      sol.iparm[4] = 1;
      sol.iparm[9] = 1;
      const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
      EXPECT_EQ(sol.ier, c.ier);
      EXPECT_EQ(sol.iparm[7], 0);
      EXPECT_EQ(s.a, before.a);
      EXPECT_EQ(rhs, std::vector<double>(4, 1.0));
      EXPECT_EQ(text, c.routine_block + fatal_head(d) +
                          "     ERROR DETECTED IN SUBROUTINE  SBELM \n     WHICH REMOVES ROWS AND COLUMNS OF SYSTEM \n"
                          "     WHEN DIAGONAL ENTRY TOO LARGE  \n     IER =   " +
                          std::to_string(c.ier) + "      RPARM(8) =  0.100D-12 (TOL)\n");
    }
  }
}

// ---------------------------------------------------------------- reduced-system drivers

// The 5-point Laplacian with a known solution, h = 1/(m+1): in the caller's
// order with the ordering computed (IPARM(9) = -1), and in checkerboard
// order declared with IPARM(9) = NB.
TEST(ReducedDriverModel, LaplacianInComputedAndDeclaredOrder) {
  for (const ReducedCase& d : reduced_drivers) {
    for (const int m : {10, 20, 31}) {
      for (const bool symmetric : {true, false}) {
        const std::string where =
            std::string(d.name) + " m=" + std::to_string(m) + " sym=" + std::to_string(symmetric);
        const std::vector<double> ustar = zodtest::grid_solution(m);
        const int nb = m * m / 2;
        {
          Csr s = zodtest::laplacian(m, symmetric);
          const Csr before = s;
          std::vector<double> u;
          const Solve sol = solve_model(d.driver, s, ustar, symmetric, -1, u);
          EXPECT_EQ(sol.ier, 0) << where;
          EXPECT_LE(zodtest::rel_error(u, ustar), 2.0 * 5.0e-6) << where;
          EXPECT_EQ(sol.iparm[8], nb) << where;
          // Back in the caller's order, rows sorted by column as they came.
          EXPECT_EQ(s.ia, before.ia) << where;
          EXPECT_EQ(s.ja, before.ja) << where;
        }
        {
          const std::vector<int> order = zodtest::red_black_order(m);
          Csr s = zodtest::reordered(zodtest::laplacian(m, false), order, symmetric);
          const std::vector<double> ustar_rb = zodtest::reordered(ustar, order);
          std::vector<double> u;
          const Solve sol = solve_model(d.driver, s, ustar_rb, symmetric, nb, u);
          EXPECT_EQ(sol.ier, 0) << where << " declared";
          EXPECT_LE(zodtest::rel_error(u, ustar_rb), 2.0 * 5.0e-6) << where << " declared";
          EXPECT_EQ(sol.iparm[8], nb) << where;
          // Nothing was ordered.
          EXPECT_EQ(sol.iwork, std::vector<int>(static_cast<std::size_t>(3 * m * m), 12345)) << where;
        }
      }
    }
  }
}

TEST(ReducedDriverErrors, EachCodeWithItsBlockAtTheLevelsThatPrintIt) {
  for (const ReducedCase& d : reduced_drivers) {
    // The path 1-2-3-4 orders as red 1, 3 and black 4, 2: NB = 2.
    const long long need = d.need(4, 2, 100, true);
    const ErrorCase index{"index", 10 * d.code + 4,
                          "\n          ERROR DETECTED IN RED-BLACK SUBSYSTEM INDEX\n          IER =   " +
                              std::to_string(10 * d.code + 4) + " IPARM(9) =    5 (NB)\n",
                          false, [](Solve& sol, Csr& s, std::vector<double>& rhs, std::vector<double>& u) {
                            sol.iparm[8] = 5;
                            sol.run(s, rhs, u);
                          }};
    // Row 1 stays row 1 in the red-black order.
    expect_error_blocks(
        d, {invalid_order(d), short_workspace(d, need), no_convergence(d), index, zero_diagonal(d, 0, 1)},
        [&](const ErrorCase& c, const Solve& sol, const Csr& before, const Csr& after, const std::vector<double>& rhs,
            const std::vector<double>& u) {
          if (std::string(c.what) != "workspace") return;
          // The ordering is undone: the system is as it came, nothing solved.
          EXPECT_EQ(sol.iparm[7], need);
          EXPECT_EQ(after.ja, before.ja);
          EXPECT_EQ(after.a, before.a);
          EXPECT_EQ(rhs, std::vector<double>(4, 1.0));
          EXPECT_EQ(u, std::vector<double>(4, 0.0));
        });
  }
}

// The ordering errors as for the other drivers, with the ordering asked for
// by IPARM(9) = -1; a removal error passes its code likewise.
TEST(ReducedDriverErrors, PreprocessingErrorsPassTheirCodesWithBothBlocks) {
  for (const ReducedCase& d : reduced_drivers) {
    expect_red_black_errors(d, -1, -1);
    Csr s = tridiagonal4();
    s.a[3] = -4.0;  // the diagonal of row 2
    std::vector<double> rhs(4, 1.0), u(4, 0.0);
    Solve sol(d.driver);
    sol.iparm[4] = 1;
    sol.iparm[9] = 1;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    EXPECT_EQ(sol.ier, 101) << d.name;
    EXPECT_EQ(text,
              "0*** F A T A L     E R R O R ************\n0    IN ZODUDE ROUTINE SBELM   \n"
              "     DIAGONAL ELEMENT         2 NOT POSITIVE  \n     CURRENT VALUE = -0.40000000D+01\n" +
                  fatal_head(d) +
                  "     ERROR DETECTED IN SUBROUTINE  SBELM \n     WHICH REMOVES ROWS AND COLUMNS OF SYSTEM \n"
                  "     WHEN DIAGONAL ENTRY TOO LARGE  \n     IER =   101      RPARM(8) =  0.100D-12 (TOL)\n");
  }
}

// The removal writes N reals of WORK: with NW = N - 1 the call ends with the
// workspace code before anything is changed, reporting the requirement for
// the declared black order, or for N black points when it is to be computed.
TEST(ReducedDriverPreprocessing, RowRemovalWithTooLittleWorkspaceChangesNothing) {
  for (const ReducedCase& d : reduced_drivers) {
    for (const int nb : {-1, 2}) {
      Csr s = tridiagonal4();
      const Csr before = s;
      std::vector<double> rhs(4, 1.0), u(4, 0.5);
      Solve sol(d.driver);
      sol.iparm[4] = 1;
      sol.iparm[8] = nb;
      sol.iparm[9] = 1;
      sol.rparm[7] = 0.5;
      const std::string text = capture_stdout([&] { sol.run(s, rhs, u, 3); });
      const long long need = d.need(4, nb < 0 ? 4 : nb, 100, true);
      EXPECT_EQ(sol.ier, 10 * d.code + 2) << d.name;
      EXPECT_EQ(sol.iparm[7], need);
      EXPECT_EQ(s.a, before.a);
      EXPECT_EQ(rhs, std::vector<double>(4, 1.0));
      EXPECT_EQ(u, std::vector<double>(4, 0.5));
      EXPECT_EQ(sol.iwork, std::vector<int>(12, 12345));
      EXPECT_EQ(text, fatal_head(d) + workspace_block(3, need)) << d.name << " nb " << nb;
    }
  }
}

TEST(ReducedDriverPreprocessing, RowRemovalSolvesNegligibleRowsAtOnce) {
  for (const ReducedCase& d : reduced_drivers)
    for (const bool symmetric : {true, false}) expect_negligible_rows_removed(d.driver, d.name, symmetric, -1);
}

// A declared order is checked before anything is scaled: the natural order
// of the grid is no red-black order for any NB.  A second call that reuses
// IPARM after a call with the order computed declares the black order that
// call wrote back, for a system in the caller's order again: it fails the
// same way.  (Under the address sanitizer the products with the coupling
// blocks would show any access outside their vectors.)
TEST(ReducedDriverPreprocessing, DeclaredOrderThatIsNoRedBlackOrderIsRefused) {
  for (const ReducedCase& d : reduced_drivers) {
    for (const bool symmetric : {true, false}) {
      const int m = 10;
      Csr s = zodtest::laplacian(m, symmetric);
      const Csr before = s;
      std::vector<double> rhs = s.times(zodtest::grid_solution(m), symmetric);
      const std::vector<double> rhs_in = rhs;
      std::vector<double> u(100, 0.25);
      Solve sol(d.driver);
      sol.iparm[1] = 1;
      sol.iparm[4] = symmetric ? 0 : 1;
      sol.iparm[8] = m * m / 2;
      const std::string block = banner_of(d, 1) +
                                "\n          ERROR DETECTED IN RED-BLACK SUBSYSTEM INDEX\n          IER =   " +
                                std::to_string(10 * d.code + 4) + " IPARM(9) =   50 (NB)\n";
      EXPECT_EQ(capture_stdout([&] { sol.run(s, rhs, u); }), block) << d.name;
      EXPECT_EQ(sol.ier, 10 * d.code + 4);
      EXPECT_EQ(s.a, before.a);
      EXPECT_EQ(rhs, rhs_in);
      EXPECT_EQ(u, std::vector<double>(100, 0.25));
      EXPECT_EQ(sol.iparm[7], 0);

      Solve reuse(d.driver);
      reuse.iparm[4] = symmetric ? 0 : 1;
      reuse.run(s, rhs, u);
      ASSERT_EQ(reuse.ier, 0);
      ASSERT_EQ(reuse.iparm[8], 50);
      reuse.run(s, rhs, u);
      EXPECT_EQ(reuse.ier, 10 * d.code + 4) << d.name << " sym " << symmetric;
    }
  }
}

// Red rows that couple only to black points are not enough: red 1, 2 and
// black 3, 4 declared, with the black points 3 and 4 coupled to each other.
// In full rows the black row 3 holds column 4; in symmetric storage it holds
// it above its diagonal, where the products with the coupling blocks would
// not see it.
TEST(ReducedDriverPreprocessing, DeclaredOrderWithCoupledBlackPointsIsRefused) {
  for (const ReducedCase& d : reduced_drivers) {
    for (const bool symmetric : {true, false}) {
      Csr s;
      s.n = 4;
      s.ia.push_back(1);
      const std::vector<std::vector<std::pair<int, double>>> rows = {
          {{1, 4.0}, {3, -1.0}},
          {{2, 4.0}, {4, -1.0}},
          {{1, -1.0}, {3, 4.0}, {4, -1.0}},
          {{2, -1.0}, {3, -1.0}, {4, 4.0}},
      };
      for (int i = 1; i <= 4; ++i) {
        for (const auto& [col, v] : rows[static_cast<std::size_t>(i - 1)])
          if (!symmetric || col >= i) s.add(col, v);
        s.end_row();
      }
      const Csr before = s;
      std::vector<double> rhs{1.0, 2.0, 3.0, 4.0}, u(4, 0.25);
      Solve sol(d.driver);
      sol.iparm[1] = 1;
      sol.iparm[4] = symmetric ? 0 : 1;
      sol.iparm[8] = 2;
      const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
      EXPECT_EQ(sol.ier, 10 * d.code + 4) << d.name << " sym " << symmetric;
      EXPECT_EQ(text, banner_of(d, 1) + "\n          ERROR DETECTED IN RED-BLACK SUBSYSTEM INDEX\n          IER =   " +
                          std::to_string(10 * d.code + 4) + " IPARM(9) =    2 (NB)\n")
          << d.name << " sym " << symmetric;
      EXPECT_EQ(s.a, before.a);
      EXPECT_EQ(rhs, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
      EXPECT_EQ(u, std::vector<double>(4, 0.25));
    }
  }
}

// A diagonal matrix: a declared black order of 0 or N is reset to N / 2 and
// reported; the computed order has no black point and is reset likewise.
// With no couplings the solution is exact.
TEST(ReducedDriverPreprocessing, DiagonalMatrixResetsTheBlackOrderToHalf) {
  for (const ReducedCase& d : reduced_drivers) {
    for (const bool symmetric : {true, false}) {
      for (const int nb : {0, 5, -1}) {
        Csr s;
        s.n = 5;
        s.ia = {1, 2, 3, 4, 5, 6};
        s.ja = {1, 2, 3, 4, 5};
        s.a = {4.0, 16.0, 1.0, 64.0, 4.0};
        std::vector<double> rhs{2.0, 4.0, -3.0, 8.0, 1.0}, u(5, 0.0);
        Solve sol(d.driver);
        sol.iparm[1] = 2;
        sol.iparm[4] = symmetric ? 0 : 1;
        sol.iparm[8] = nb;
        const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
        const std::string where = std::string(d.name) + " nb " + std::to_string(nb);
        EXPECT_EQ(sol.ier, 0) << where;
        EXPECT_EQ(sol.iparm[8], 2) << where;
        EXPECT_EQ(u, (std::vector<double>{0.5, 0.25, -3.0, 0.125, 0.25})) << where;
        const std::string reset = "\n           IPARM(9) =     " + std::to_string(nb) +
                                  " IMPLIES MATRIX IS DIAGONAL\n           NB RESET TO     2\n";
        const std::string order = "\n          ORDER OF BLACK SUBSYSTEM =     2 (NB)\n";
        EXPECT_EQ(text.find(nb < 0 ? order : reset), banner_of(d, 2).size()) << where << "\n" << text;
        EXPECT_EQ(text.find(nb < 0 ? reset : order), std::string::npos) << where;
      }
    }
  }
}

// One point: U(1) = RHS(1) / A(1,1) without an iteration, converged at 0;
// rscg reports none of its tridiagonal columns as used.
TEST(ReducedDriverModel, OnePointIsSolvedAtOnce) {
  for (const ReducedCase& d : reduced_drivers) {
    Csr s;
    s.n = 1;
    s.ia = {1, 2};
    s.ja = {1};
    s.a = {4.0};
    std::vector<double> rhs{3.0}, u{7.0};
    Solve sol(d.driver);
    sol.iparm[1] = 1;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    EXPECT_EQ(text, banner_of(d, 1) + "\n " + d.name + "  HAS CONVERGED IN     0 ITERATIONS\n");
    EXPECT_EQ(sol.ier, 0);
    EXPECT_EQ(u[0], 0.75);
    EXPECT_EQ(sol.iparm[0], 0);
    EXPECT_EQ(sol.iparm[8], 0);
    EXPECT_EQ(sol.iparm[7], 1);
  }
}

// At level 3, SOR and RSCG print the line about CME only while adaptive;
// SOR's line about OMEGA and RSCG's about RHO and GAMMA come in every case.
TEST(DriverLegend, EigenvalueLineOnlyWhileAdaptive) {
  const std::string cme = " CME IS THE ESTIMATE OF THE LARGEST EIGENVALUE OF THE JACOBI MATRIX\n";
  const std::string omega = " OMEGA IS THE RELAXATION FACTOR\n";
  const std::string rho = "\n\n\n IN THE FOLLOWING, RHO AND GAMMA ARE ACCELERATION PARAMETERS\n";
  const std::string table = "\n\n\n\n               INTERMEDIATE OUTPUT";
  struct Case {
    Driver driver;
    int iadapt;
    std::string before;  // the end of the record before the legend
    std::string legend;  // the legend and the start of the table
  };
  const Case cases[] = {
      {zodude::sor, 1, "(DIGIT2)\n", "\n\n\n" + cme + omega + table},
      {zodude::sor, 0, "(DIGIT2)\n", omega + table},
      {zodude::rscg, 1, "(NB)\n", rho + cme + table},
      {zodude::rscg, 0, "(NB)\n", rho + table},
  };
  for (const Case& c : cases) {
    Csr s = tridiagonal4();
    std::vector<double> rhs(4, 1.0), u(4, 0.0);
    Solve sol(c.driver);
    sol.iparm[1] = 3;
    sol.iparm[4] = 1;
    sol.iparm[5] = c.iadapt;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    EXPECT_EQ(sol.ier, 0);
    const std::size_t at = text.find(c.before);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at + c.before.size(), c.legend.size()), c.legend) << "IADAPT " << c.iadapt;
  }
}

// ---------------------------------------------------------------- row structure

// All seven drivers, for the checks that every one of them makes.
struct AnyDriver {
  const char* name;
  Driver driver;
  int code;
  bool banner;
  bool reduced;
};

const AnyDriver all_drivers[] = {
    {"JCG", zodude::jcg, 1, true, false},       {"JSI", zodude::jsi, 2, true, false},
    {"SOR", zodude::sor, 3, true, false},       {"SSORCG", zodude::ssorcg, 4, false, false},
    {"SSORSI", zodude::ssorsi, 5, false, false}, {"RSCG", zodude::rscg, 6, true, true},
    {"RSSI", zodude::rssi, 7, true, true},
};

// The tridiagonal 4 x 4 system of the error tables, in symmetric storage
// (IA = 1 3 5 7 8, JA = 1 2 2 3 3 4 4) or full rows
// (IA = 1 3 6 9 11, JA = 1 2 1 2 3 2 3 4 3 4).
Csr tridiagonal4_in(bool symmetric) {
  if (!symmetric) return tridiagonal4();
  Csr s;
  s.n = 4;
  s.ia.push_back(1);
  for (int i = 1; i <= 4; ++i) {
    s.add(i, 4.0);
    if (i < 4) s.add(i + 1, -1.0);
    s.end_row();
  }
  return s;
}

std::string printed(const char* layout, long long a, long long b = 0, long long c = 0) {
  char line[160];
  std::snprintf(line, sizeof line, layout, a, b, c);
  return line;
}

// The fault lines of the structure block.
std::string column_fault(int row, int position, int value, const char* what) {
  return printed("     INVALID ROW STRUCTURE IN ROW%10lld\n", row) +
         printed("     JA(%10lld) =%11lld IS ", position, value) + what + "\n";
}

struct StructureCase {
  const char* what;
  bool symmetric_only;
  std::function<void(Csr&)> spoil;
  // The fault lines for the storage (symmetric or full rows).
  std::function<std::string(bool symmetric)> lines;
};

std::vector<StructureCase> structure_cases() {
  std::vector<StructureCase> cases;
  // A column outside 1..N as the second entry of row 1 (both storages).
  for (const int bad : {0, -1, -3, 5, INT_MAX, INT_MIN})
    cases.push_back({"column", false, [bad](Csr& s) { s.ja[1] = bad; },
                     [bad](bool) { return column_fault(1, 2, bad, "OUTSIDE 1..N"); }});
  cases.push_back({"column N+1 in the last row", false, [](Csr& s) { s.ja.back() = 5; },
                   [](bool sym) { return column_fault(4, sym ? 7 : 10, 5, "OUTSIDE 1..N"); }});
  for (const int first : {0, -5})
    cases.push_back({"IA(1)", false, [first](Csr& s) { s.ia[0] = first; }, [first](bool) {
                       return printed("     INVALID ROW STRUCTURE, IA(1) =%11lld (NOT 1)\n", first);
                     }});
  // Row 2 ends before it starts; IA(N+1) left at 0.
  cases.push_back({"IA decreasing", false, [](Csr& s) { s.ia[2] = s.ia[1] - 1; }, [](bool sym) {
                     return printed("     INVALID ROW STRUCTURE IN ROW%10lld\n", 2) +
                            printed("     IA(I+1) =%11lld IS BELOW IA(I) =%11lld\n", sym ? 2 : 2, 3);
                   }});
  cases.push_back({"IA(N+1) = 0", false, [](Csr& s) { s.ia[4] = 0; }, [](bool sym) {
                     return printed("     INVALID ROW STRUCTURE IN ROW%10lld\n", 4) +
                            printed("     IA(I+1) =%11lld IS BELOW IA(I) =%11lld\n", 0, sym ? 7 : 9);
                   }});
  // Row 2's last entry (column 3) turned into a second diagonal entry:
  // position 4 in symmetric storage, 5 in full rows.
  cases.push_back({"diagonal twice", false, [](Csr& s) { s.ja[static_cast<std::size_t>(s.ia[2] - 2)] = 2; },
                   [](bool sym) { return column_fault(2, sym ? 4 : 5, 2, "A SECOND DIAGONAL ENTRY"); }});
  // Row 2's column 3 turned into column 1: below the diagonal.
  cases.push_back({"below the diagonal", true, [](Csr& s) { s.ja[3] = 1; },
                   [](bool) { return column_fault(2, 4, 1, "BELOW THE DIAGONAL (ISYM = 0)"); }});
  return cases;
}

// Every driver, in both storages, with the plain sequence, with row removal
// and with red-black ordering (declared for the reduced-system drivers):
// a malformed structure gives 10 m + 5 with its block at level 0 and above
// and leaves the system, the initial guess and both workspaces as they came
// (before the check, these calls read outside IA, JA or the workspace).
TEST(DriverStructure, MalformedRowsAreRefusedBeforeAnythingIsTouched) {
  enum Variant { plain, removal, red_black };
  for (const AnyDriver& d : all_drivers)
    for (const bool symmetric : {true, false})
      for (const StructureCase& c : structure_cases()) {
        if (c.symmetric_only && !symmetric) continue;
        for (const Variant v : {plain, removal, red_black})
          for (const int level : {-1, 0, 1}) {
            const std::string where = std::string(d.name) + " " + c.what + (symmetric ? " sym" : " full") +
                                      " variant " + std::to_string(v) + " level " + std::to_string(level);
            Csr s = tridiagonal4_in(symmetric);
            c.spoil(s);
            const Csr before = s;
            std::vector<double> rhs = {1.0, 2.0, 3.0, 4.0}, u = {0.5, -0.5, 0.25, -0.25};
            const std::vector<double> rhs_in = rhs, u_in = u;
            Solve sol(d.driver);
            sol.iparm[1] = level;
            sol.iparm[4] = symmetric ? 0 : 1;
            if (v == removal) sol.iparm[9] = 1;
            if (v == red_black) sol.iparm[8] = d.reduced ? 2 : 0;
            const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
            EXPECT_EQ(sol.ier, 10 * d.code + 5) << where;
            const std::string block = level >= 0 ? fatal_head(d) + c.lines(symmetric) : std::string();
            EXPECT_EQ(text, banner_of(d, level) + block) << where;
            EXPECT_EQ(s.ia, before.ia) << where;
            EXPECT_EQ(s.ja, before.ja) << where;
            EXPECT_EQ(s.a, before.a) << where;
            EXPECT_EQ(rhs, rhs_in) << where;
            EXPECT_EQ(u, u_in) << where;
            EXPECT_EQ(sol.iwork, std::vector<int>(12, 12345)) << where;
            EXPECT_TRUE(std::all_of(sol.work.begin(), sol.work.end(), [](double w) { return w == 0.0; })) << where;
          }
      }
}

// A column index of N+1 (an off-by-one of the caller) in a red row's
// coupling of the 5-point Laplacian in declared red-black order (the red
// points first, 18 black): the reduced-system drivers took it for a black
// point and read one past the diagonal and the black unknowns (here to a
// NaN solution and 63; on other systems to 0 with a wrong solution); now
// the call is refused and U is the initial guess.
TEST(DriverStructure, ColumnBeyondTheOrderIsNoSuccessOfTheReducedDrivers) {
  for (const AnyDriver& d : {all_drivers[5], all_drivers[6]})
    for (const bool symmetric : {true, false}) {
      const std::vector<int> order = zodtest::red_black_order(6);
      Csr s = zodtest::reordered(zodtest::laplacian(6, false), order, symmetric);
      const std::vector<double> ustar = zodtest::reordered(zodtest::grid_solution(6), order);
      std::vector<double> rhs = s.times(ustar, symmetric), u(36, 0.0);
      // The last entry of red row 8, a coupling to a black point.
      s.ja[static_cast<std::size_t>(s.ia[8] - 2)] = 37;
      Solve sol(d.driver);
      sol.iparm[0] = 1000;
      sol.iparm[4] = symmetric ? 0 : 1;
      sol.iparm[8] = 18;
      const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
      EXPECT_EQ(sol.ier, 10 * d.code + 5) << d.name << " sym " << symmetric;
      EXPECT_NE(text.find("     INVALID ROW STRUCTURE IN ROW         8\n"), std::string::npos) << text;
      EXPECT_EQ(u, std::vector<double>(36, 0.0));
    }
}

// What the package reads correctly stays accepted: a coupling stored as two
// entries of the same column (each kernel sums them) solves the summed
// system in every driver and storage, and a row without its diagonal is
// still refused by the scaling (402), not by the structure check.
TEST(DriverStructure, WhatThePackageReadsRightIsStillAccepted) {
  for (const AnyDriver& d : all_drivers)
    for (const bool symmetric : {true, false}) {
      const std::string where = std::string(d.name) + (symmetric ? " sym" : " full");
      const Csr whole = zodtest::laplacian(6, symmetric);
      Csr split;  // every row's first off-diagonal entry as two halves
      split.n = whole.n;
      split.ia.push_back(1);
      for (int i = 1; i <= whole.n; ++i) {
        bool done = false;
        for (int k = whole.ia[i - 1]; k < whole.ia[i]; ++k) {
          const int col = whole.ja[k - 1];
          const double v = whole.a[k - 1];
          if (col != i && !done) {
            split.add(col, 0.5 * v);
            split.add(col, 0.5 * v);
            done = true;
          } else {
            split.add(col, v);
          }
        }
        split.end_row();
      }
      const std::vector<double> ustar = zodtest::grid_solution(6);
      std::vector<double> rhs = whole.times(ustar, symmetric), u(36, 0.0);
      const std::vector<double> ref = dense_solve(dense(whole, symmetric), rhs);
      Solve sol(d.driver);
      sol.iparm[0] = 1000;
      sol.iparm[4] = symmetric ? 0 : 1;
      sol.rparm[0] = 1e-8;
      sol.run(split, rhs, u);
      EXPECT_EQ(sol.ier, 0) << where;
      EXPECT_LE(zodtest::rel_error(u, ref), 1e-6) << where;

      Csr nodiag = tridiagonal4_in(symmetric);  // row 1 without its diagonal entry (the first)
      nodiag.ja.erase(nodiag.ja.begin());
      nodiag.a.erase(nodiag.a.begin());
      for (std::size_t r = 1; r < nodiag.ia.size(); ++r) --nodiag.ia[r];
      std::vector<double> rhs4(4, 1.0), u4(4, 0.0);
      Solve sol4(d.driver);
      sol4.iparm[1] = -1;
      sol4.iparm[4] = symmetric ? 0 : 1;
      sol4.run(nodiag, rhs4, u4);
      EXPECT_EQ(sol4.ier, 402) << where;
    }
}

// Where the check stands in the sequence: ITMAX = 0 still returns at once
// (IER unchanged, nothing printed), N = 0 still gives 10 m + 1; a short
// workspace found before the check keeps its code (the drivers with their
// own ordering check the workspace first, the reduced-system drivers, whose
// need depends on the black order, after it).
TEST(DriverStructure, TheCheckKeepsThePlaceOfTheOtherChecks) {
  for (const AnyDriver& d : all_drivers) {
    Csr s = tridiagonal4_in(false);
    s.ia[0] = 0;
    std::vector<double> rhs(4, 1.0), u(4, 0.0);
    Solve sol(d.driver);
    sol.iparm[0] = 0;
    EXPECT_EQ(capture_stdout([&] { sol.run(s, rhs, u); }), "") << d.name;
    EXPECT_EQ(sol.ier, -7) << d.name;

    sol.iparm[0] = 100;
    sol.iparm[1] = -1;
    Csr none = s;
    none.n = 0;
    sol.run(none, rhs, u);
    EXPECT_EQ(sol.ier, 10 * d.code + 1) << d.name;

    sol.iparm[4] = 1;
    sol.run(s, rhs, u, 1);
    EXPECT_EQ(sol.ier, 10 * d.code + (d.reduced ? 5 : 2)) << d.name;
  }
}

// ---------------------------------------------------------------- transcripts

// Grid Laplacians of 3 x 3 and 4 x 4 points (every scaled entry exact) with
// an integer right-hand side, from u = 0, without timing.  The records were
// checked independently: the conjugate-gradient tables against plain
// (preconditioned) conjugate gradients with Rayleigh-Ritz estimates, the
// semi-iterative ones against a separate transcription of the method.
TEST(DriverTranscript, GoldenAtPrintLevelsTwoAndThree) {
  struct Case {
    const char* golden;
    Driver driver;
    int m;
    int level;
    bool symmetric;
    int nb;
    int icase;
    double zeta;
    int iterations;
    double cme, u1;
  };
  const Case cases[] = {
      {"jcg_lap4_sym_level2", zodude::jcg, 4, 2, true, -1, 1, 1e-3, 8, 0x1.9e36fa5242b43p-1, 0x1.ea12d6f76c156p-1},
      {"jcg_lap4_full_level3", zodude::jcg, 4, 3, false, -1, 1, 1e-3, 8, 0x1.9e3682c26eeaap-1, 0x1.ea12d6f76c156p-1},
      {"jsi_lap3_full_level2", zodude::jsi, 3, 2, false, -1, 1, 5e-6, 20, 0x1.69b51fca7b7f7p-1,
       0x1.5b6c4baec6638p-2},
      {"jsi_lap3_sym_caseii_level3", zodude::jsi, 3, 3, true, -1, 2, 5e-6, 19, 0x1.68366ce0062d4p-1,
       0x1.5b6c97fed8b3fp-2},
      {"ssorcg_lap4_sym_level2", zodude::ssorcg, 4, 2, true, -1, 1, 5e-6, 6, 0x1.80050fccfcb8cp-1,
       0x1.e9d06cdbe4131p-1},
      {"ssorcg_lap4_full_redblack_level3", zodude::ssorcg, 4, 3, false, 0, 1, 1e-3, 4, 0.0, 0x1.e9f01e63d89fbp-1},
  };
  for (const Case& c : cases) {
    Csr s = zodtest::laplacian(c.m, c.symmetric);
    std::vector<double> rhs(static_cast<std::size_t>(s.n)), u(static_cast<std::size_t>(s.n), 0.0);
    for (int i = 0; i < s.n; ++i) rhs[i] = 2.0 * ((5 * i + 1) % 7) - 4.0;
    Solve sol(c.driver);
    sol.iparm[1] = c.level;
    sol.iparm[4] = c.symmetric ? 0 : 1;
    sol.iparm[6] = c.icase;
    sol.iparm[8] = c.nb;
    sol.iparm[10] = 1;
    sol.rparm[0] = c.zeta;
    const std::string text = capture_stdout([&] { sol.run(s, rhs, u); });
    const std::string golden =
        qvtest::read_file(std::string(QV_SOURCE_DIR) + "/tests/sparsesolver/golden/" + c.golden + ".txt");
    EXPECT_EQ(text, golden) << c.golden;
    EXPECT_EQ(sol.ier, 0) << c.golden;
    EXPECT_EQ(sol.iparm[0], c.iterations) << c.golden;
    EXPECT_EQ(sol.rparm[1], c.cme) << c.golden;
    EXPECT_EQ(u[0], c.u1) << c.golden;
  }
}

}  // namespace
