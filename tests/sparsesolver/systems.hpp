// Test systems of the solver package and a driver call with its workspace:
// compressed rows (1-based), the 5-point Laplacian with a known solution,
// and the relative error of a solution.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "sparsesolver/zodude.hpp"

namespace zodtest {

// A system in compressed rows, 1-based indices.
struct Csr {
  int n = 0;
  std::vector<int> ia, ja;
  std::vector<double> a;
  // A u; with `symmetric` the rows hold the upper triangle only.
  std::vector<double> times(const std::vector<double>& u, bool symmetric) const {
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    for (int i = 1; i <= n; ++i)
      for (int j = ia[i - 1]; j < ia[i]; ++j) {
        const int c = ja[j - 1];
        w[i - 1] += a[j - 1] * u[c - 1];
        if (symmetric && c != i) w[c - 1] += a[j - 1] * u[i - 1];
      }
    return w;
  }
  // Appends entry (row being built, col) and closes rows with end_row().
  void add(int col, double v) {
    ja.push_back(col);
    a.push_back(v);
  }
  void end_row() { ia.push_back(static_cast<int>(ja.size()) + 1); }
};

// The 5-point Laplacian (4 on the diagonal, -1 to each neighbour) of an
// m x m grid, in symmetric (upper triangle) or full rows.
inline Csr laplacian(int m, bool symmetric) {
  Csr s;
  s.n = m * m;
  s.ia.push_back(1);
  auto id = [m](int x, int y) { return (y - 1) * m + x; };
  for (int y = 1; y <= m; ++y)
    for (int x = 1; x <= m; ++x) {
      if (!symmetric && y > 1) s.add(id(x, y - 1), -1.0);
      if (!symmetric && x > 1) s.add(id(x - 1, y), -1.0);
      s.add(id(x, y), 4.0);
      if (x < m) s.add(id(x + 1, y), -1.0);
      if (y < m) s.add(id(x, y + 1), -1.0);
      s.end_row();
    }
  return s;
}

// A smooth solution on the m x m grid, h = 1/(m+1).
inline std::vector<double> grid_solution(int m) {
  const double h = 1.0 / (m + 1);
  std::vector<double> u(static_cast<std::size_t>(m * m));
  for (int y = 1; y <= m; ++y)
    for (int x = 1; x <= m; ++x)
      u[static_cast<std::size_t>((y - 1) * m + x - 1)] =
          std::sin(std::numbers::pi * x * h) * (1.0 + y * h) + x * h * h * y;
  return u;
}

using Driver = void (*)(int, int*, int*, double*, double*, double*, int*, int, double*, int*, double*, int&);

// One driver call with default parameters (dfault) and workspace enough for
// every driver unless nw is given; WORK is exactly nw long, IWORK 3n with a
// sentinel that shows whether it was touched.
struct Solve {
  Driver driver = zodude::ssorsi;
  std::vector<int> iparm = std::vector<int>(12);
  std::vector<double> rparm = std::vector<double>(12);
  std::vector<int> iwork;
  std::vector<double> work;
  int ier = -7;
  explicit Solve(Driver d = zodude::ssorsi) : driver(d) { zodude::dfault(iparm.data(), rparm.data()); }
  void run(Csr& s, std::vector<double>& rhs, std::vector<double>& u, int nw = -1) {
    if (nw < 0) nw = 6 * s.n + 4 * std::max(iparm[0], 0);
    work.assign(static_cast<std::size_t>(std::max(nw, 1)), 0.0);
    iwork.assign(static_cast<std::size_t>(3 * std::max(s.n, 1)), 12345);
    driver(s.n, s.ia.data(), s.ja.data(), s.a.data(), rhs.data(), u.data(), iwork.data(), nw, work.data(),
           iparm.data(), rparm.data(), ier);
  }
};

inline double rel_error(const std::vector<double>& u, const std::vector<double>& ref) {
  double e = 0.0, r = 0.0;
  for (std::size_t i = 0; i < u.size(); ++i) {
    e += (u[i] - ref[i]) * (u[i] - ref[i]);
    r += ref[i] * ref[i];
  }
  return std::sqrt(e / r);
}

}  // namespace zodtest
