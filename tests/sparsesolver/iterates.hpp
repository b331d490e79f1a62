// The iterates a driver prints at level 4, and plain preconditioned
// conjugate gradients to compare them with.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sparsesolver/systems.hpp"
#include "support/testsupport.hpp"
#include "support/testsupport.hpp"

namespace zodtest {

// The values printed in D format after each "ESTIMATE OF SOLUTION AT
// ITERATION" heading (or "... AT BLACK POINTS AT ITERATION"), one vector of
// n values per iteration.
inline std::vector<std::vector<double>> printed_estimates(const std::string& text, int n) {
  std::vector<std::vector<double>> result;
  const std::vector<std::string> lines = qvtest::lines_of(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].find("ESTIMATE OF SOLUTION AT") == std::string::npos) continue;
    std::vector<double> v;
    for (std::size_t j = k + 1; static_cast<int>(v.size()) < n && j < lines.size(); ++j) {
      std::string line = lines[j];
      for (char& ch : line)
        if (ch == 'D') ch = 'E';
      std::istringstream in(line);
      double x = 0.0;
      while (in >> x) v.push_back(x);
    }
    result.push_back(v);
  }
  return result;
}

// z = M^-1 r for a preconditioner M.
using Preconditioner = std::function<std::vector<double>(const std::vector<double>& r)>;

// Preconditioned conjugate gradients, plainly: the iterates x(0), x(1), ...,
// x(count-1) on the unscaled system.
inline std::vector<std::vector<double>> pcg_iterates(const Csr& s, bool symmetric, const std::vector<double>& b,
                                                     std::vector<double> x, int count, const Preconditioner& solve) {
  const std::size_t n = static_cast<std::size_t>(s.n);
  auto dot = [](const std::vector<double>& p, const std::vector<double>& q) {
    double sum = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) sum += p[i] * q[i];
    return sum;
  };
  std::vector<double> r(n);
  const std::vector<double> ax = s.times(x, symmetric);
  for (std::size_t i = 0; i < n; ++i) r[i] = b[i] - ax[i];
  std::vector<double> z = solve(r);
  std::vector<double> p = z;
  std::vector<std::vector<double>> iterates{x};
  double rz = dot(r, z);
  for (int k = 1; k < count; ++k) {
    const std::vector<double> ap = s.times(p, symmetric);
    const double alpha = rz / dot(p, ap);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] += alpha * p[i];
      r[i] -= alpha * ap[i];
    }
    z = solve(r);
    const double rz_new = dot(r, z);
    for (std::size_t i = 0; i < n; ++i) p[i] = z[i] + rz_new / rz * p[i];
    rz = rz_new;
    iterates.push_back(x);
  }
  return iterates;
}

// The diagonal of a system (every row holds its diagonal entry).
inline std::vector<double> diagonal_of(const Csr& s) {
  std::vector<double> d(static_cast<std::size_t>(s.n));
  for (int i = 1; i <= s.n; ++i)
    for (int j = s.ia[i - 1]; j < s.ia[i]; ++j)
      if (s.ja[j - 1] == i) d[i - 1] = s.a[j - 1];
  return d;
}

// The m x m grid Laplacian with a diagonal that varies from row to row (4
// to 16), so that a preconditioner built from it matters.
inline Csr laplacian_varying_diagonal(int m, bool symmetric) {
  Csr s = laplacian(m, symmetric);
  for (int i = 1; i <= s.n; ++i)
    for (int j = s.ia[i - 1]; j < s.ia[i]; ++j)
      if (s.ja[j - 1] == i) s.a[j - 1] = 4.0 + 3.0 * ((i * 7) % 5);
  return s;
}

// Runs the prepared call at print level 4 on the system, with the right-hand
// side of the grid solution, from u = 0.5, and checks that every printed
// iterate is that of conjugate gradients preconditioned by `solve` to 1e-8.
inline void expect_pcg_iterates(Solve& sol, const Csr& system, int m, bool symmetric, const Preconditioner& solve) {
  Csr s = system;
  std::vector<double> rhs = s.times(grid_solution(m), symmetric);
  const std::vector<double> b = rhs;
  std::vector<double> u(static_cast<std::size_t>(s.n), 0.5);
  const std::vector<double> u0 = u;
  sol.iparm[1] = 4;
  sol.iparm[4] = symmetric ? 0 : 1;
  const std::string text = qvtest::capture_stdout([&] { sol.run(s, rhs, u); });
  ASSERT_EQ(sol.ier, 0);
  const std::vector<std::vector<double>> printed = printed_estimates(text, s.n);
  ASSERT_EQ(static_cast<int>(printed.size()), sol.iparm[0] + 1);
  ASSERT_GT(printed.size(), 5U);
  const std::vector<std::vector<double>> reference = pcg_iterates(system, symmetric, b, u0, sol.iparm[0] + 1, solve);
  for (std::size_t k = 0; k < printed.size(); ++k)
    EXPECT_LE(rel_error(printed[k], reference[k]), 1e-8) << "iteration " << k << " symmetric " << symmetric;
}

// A reduced-system driver's printed iterates on the 8 x 8 grid Laplacian
// with a varying diagonal (so that the scaling matters) in checkerboard
// order, declared with IPARM(9) = NB, from u = 0.5 at print level 4; with
// the reduced system it iterates on and its scaled start, for a plain
// iteration to compare with.
struct ReducedIterates {
  Solve sol;
  ReducedSystem red;
  std::vector<double> y0;
  std::vector<std::vector<double>> printed;
  // The unscaled black values of a scaled iterate.
  std::vector<double> unscaled(std::vector<double> y) const {
    for (std::size_t i = 0; i < y.size(); ++i) y[i] /= red.root[i];
    return y;
  }
};

inline ReducedIterates reduced_iterates(Driver driver, bool symmetric, const std::function<void(Solve&)>& prepare) {
  const int m = 8;
  const int nb = m * m / 2;
  const std::vector<int> order = red_black_order(m);
  Csr s = reordered(laplacian_varying_diagonal(m, false), order, symmetric);
  std::vector<double> rhs = s.times(reordered(grid_solution(m), order), symmetric);
  ReducedIterates r;
  r.red = reduced_system(s, symmetric, nb, rhs);
  for (int k = 0; k < nb; ++k) r.y0.push_back(0.5 * r.red.root[static_cast<std::size_t>(k)]);
  std::vector<double> u(static_cast<std::size_t>(s.n), 0.5);
  r.sol = Solve(driver);
  r.sol.iparm[1] = 4;
  r.sol.iparm[4] = symmetric ? 0 : 1;
  r.sol.iparm[8] = nb;
  prepare(r.sol);
  const std::string text = qvtest::capture_stdout([&] { r.sol.run(s, rhs, u); });
  r.printed = printed_estimates(text, nb);
  return r;
}

// The run of a golden transcript: the m x m grid Laplacian (every scaled
// entry exact) in the natural or the checkerboard order, with the integer
// right-hand side 2 ((5 i + 1) mod 7) - 4, from u = 0, without timing; the
// printed text and the golden file's.
struct Transcript {
  Csr system;  // as passed to the driver
  std::vector<double> rhs;
  std::vector<double> u;
  Solve sol;
  std::string text;
  std::string golden;
  Csr after;  // the system and right-hand side as the driver returned them
  std::vector<double> rhs_after;
};

inline Transcript run_transcript(Driver driver, const std::string& golden, int m, int level, bool symmetric, int nb,
                                 bool checkerboard) {
  Transcript t;
  t.system = checkerboard ? reordered(laplacian(m, false), red_black_order(m), symmetric) : laplacian(m, symmetric);
  const std::size_t n = static_cast<std::size_t>(t.system.n);
  t.rhs.resize(n);
  for (std::size_t i = 0; i < n; ++i) t.rhs[i] = 2.0 * static_cast<double>((5 * i + 1) % 7) - 4.0;
  t.u.assign(n, 0.0);
  t.sol = Solve(driver);
  t.sol.iparm[1] = level;
  t.sol.iparm[4] = symmetric ? 0 : 1;
  t.sol.iparm[8] = nb;
  t.sol.iparm[10] = 1;
  Csr s = t.system;
  std::vector<double> rhs = t.rhs;
  t.text = qvtest::capture_stdout([&] { t.sol.run(s, rhs, t.u); });
  t.after = s;
  t.rhs_after = rhs;
  t.golden = qvtest::read_file(std::string(QV_SOURCE_DIR) + "/tests/sparsesolver/golden/" + golden + ".txt");
  return t;
}

// The transcript's system and right-hand side in the order the driver
// iterated in, when it computed a red-black order: IWORK(N+1..2N) holds the
// old point at each new position.
inline void to_driver_order(const Transcript& t, bool symmetric, Csr& system, std::vector<double>& rhs) {
  const std::vector<int> order(t.sol.iwork.begin() + t.system.n, t.sol.iwork.begin() + 2 * t.system.n);
  system = reordered(laplacian(static_cast<int>(std::lround(std::sqrt(t.system.n))), false), order, symmetric);
  rhs = reordered(t.rhs, order);
}

// The checks every golden transcript of a reduced-system driver makes: the
// text, success, the iterations run, the black order written back, CME and
// the first solution value; then the reduced system the driver iterated on
// (in the order it computed when nb < 0).
inline ReducedSystem expect_reduced_transcript(const Transcript& t, const std::string& name, bool symmetric, int nb,
                                               int iterations, int nb_used, double cme, double u1) {
  EXPECT_EQ(t.text, t.golden) << name;
  EXPECT_EQ(t.sol.ier, 0) << name;
  EXPECT_EQ(t.sol.iparm[0], iterations) << name;
  EXPECT_EQ(t.sol.iparm[8], nb_used) << name;
  EXPECT_EQ(t.sol.rparm[1], cme) << name;
  EXPECT_EQ(t.u[0], u1) << name;
  if (!symmetric) {
    // DIGIT2: the digits of the relative residual of the solution returned,
    // in the system returned; in full rows a plain loop over each row in its
    // stored order forms the same residual.
    double rr = 0.0, bb = 0.0;
    for (int i = 1; i <= t.after.n; ++i) {
      double w = 0.0;
      for (int j = t.after.ia[i - 1]; j < t.after.ia[i]; ++j) w += t.after.a[j - 1] * t.u[t.after.ja[j - 1] - 1];
      const double r = t.rhs_after[i - 1] - w;
      rr += r * r;
      bb += t.rhs_after[i - 1] * t.rhs_after[i - 1];
    }
    EXPECT_NEAR(t.sol.rparm[11], -0.5 * std::log10(rr / bb), 1e-12) << name;
  }
  Csr system = t.system;
  std::vector<double> rhs = t.rhs;
  if (nb < 0) to_driver_order(t, symmetric, system, rhs);
  return reduced_system(system, symmetric, nb_used, rhs);
}

// The fields of the lines of a per-iteration table whose lines are `width`
// characters long: the iteration number, then the D-format values of
// `count` fields of `field` columns starting at column 13.
inline std::vector<std::vector<double>> table_rows(const std::string& text, std::size_t width, int count,
                                                   std::size_t field) {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : qvtest::lines_of(text)) {
    if (line.size() != width || std::isdigit(static_cast<unsigned char>(line[8])) == 0) continue;
    std::string e = line;
    for (char& ch : e)
      if (ch == 'D') ch = 'E';
    std::vector<double> row{std::stod(e.substr(0, 9))};
    for (int k = 0; k < count; ++k) {
      const std::string f = e.substr(12 + field * static_cast<std::size_t>(k), field);
      row.push_back(f.find_first_not_of(' ') == std::string::npos ? 0.0 : std::stod(f));
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace zodtest
