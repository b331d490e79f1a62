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

// The checkerboard order of the m x m grid: new position -> old point, the
// points with x + y even (red) first, then the others (black), each in
// their natural order.
inline std::vector<int> red_black_order(int m) {
  std::vector<int> order;
  for (const int colour : {0, 1})
    for (int y = 1; y <= m; ++y)
      for (int x = 1; x <= m; ++x)
        if ((x + y) % 2 == colour) order.push_back((y - 1) * m + x);
  return order;
}

// The system `full` (every entry stored) with its points renumbered: new
// point i is old point order[i-1]; with `symmetric` each row keeps only its
// diagonal and the columns above it.
inline Csr reordered(const Csr& full, const std::vector<int>& order, bool symmetric) {
  std::vector<int> position(order.size() + 1);
  for (std::size_t k = 0; k < order.size(); ++k) position[static_cast<std::size_t>(order[k])] = static_cast<int>(k) + 1;
  Csr s;
  s.n = full.n;
  s.ia.push_back(1);
  for (int i = 1; i <= s.n; ++i) {
    const int old = order[static_cast<std::size_t>(i - 1)];
    for (int j = full.ia[old - 1]; j < full.ia[old]; ++j) {
      const int col = position[static_cast<std::size_t>(full.ja[j - 1])];
      if (!symmetric || col >= i) s.add(col, full.a[j - 1]);
    }
    s.end_row();
  }
  return s;
}

// v in the new numbering of `order`.
inline std::vector<double> reordered(const std::vector<double>& v, const std::vector<int>& order) {
  std::vector<double> w;
  for (const int old : order) w.push_back(v[static_cast<std::size_t>(old - 1)]);
  return w;
}

// The path 1-2-...-10 (diagonal 2.5, -1 to each neighbour) in checkerboard
// order: the odd points red, the even ones black (NB = 5).
inline Csr path_in_checkerboard_order(bool symmetric) {
  Csr path;
  path.n = 10;
  path.ia.push_back(1);
  for (int i = 1; i <= 10; ++i) {
    if (i > 1) path.add(i - 1, -1.0);
    path.add(i, 2.5);
    if (i < 10) path.add(i + 1, -1.0);
    path.end_row();
  }
  return reordered(path, {1, 3, 5, 7, 9, 2, 4, 6, 8, 10}, symmetric);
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

// The reduced system of a system in red-black order with the last nb
// points black, in the scaled unknowns y = D^(1/2) u (D the diagonal): with
// the scaled matrix [I H; K I], S y_B = c for S = I - K H and
// c = b_B - K b_R (b the scaled right-hand side).
struct ReducedSystem {
  int nb = 0;
  std::vector<std::vector<double>> s;  // S, row by row
  std::vector<double> c;
  std::vector<double> root;  // square roots of the black diagonal entries
  std::vector<double> times(const std::vector<double>& y) const {
    std::vector<double> w(y.size(), 0.0);
    for (std::size_t i = 0; i < y.size(); ++i)
      for (std::size_t j = 0; j < y.size(); ++j) w[i] += s[i][j] * y[j];
    return w;
  }
  // S in full rows.
  Csr csr() const {
    Csr m;
    m.n = nb;
    m.ia.push_back(1);
    for (int i = 0; i < nb; ++i) {
      for (int j = 0; j < nb; ++j) m.add(j + 1, s[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
      m.end_row();
    }
    return m;
  }
};

inline ReducedSystem reduced_system(const Csr& sys, bool symmetric, int nb, const std::vector<double>& rhs) {
  const std::size_t n = static_cast<std::size_t>(sys.n), nr = n - static_cast<std::size_t>(nb);
  std::vector<std::vector<double>> m(n, std::vector<double>(n, 0.0));
  for (int i = 1; i <= sys.n; ++i)
    for (int j = sys.ia[i - 1]; j < sys.ia[i]; ++j) {
      const std::size_t r = static_cast<std::size_t>(i - 1), c = static_cast<std::size_t>(sys.ja[j - 1] - 1);
      m[r][c] += sys.a[j - 1];
      if (symmetric && r != c) m[c][r] += sys.a[j - 1];
    }
  std::vector<double> d(n), b(n);
  for (std::size_t i = 0; i < n; ++i) {
    d[i] = std::sqrt(m[i][i]);
    b[i] = rhs[i] / d[i];
  }
  ReducedSystem red;
  red.nb = nb;
  red.s.assign(static_cast<std::size_t>(nb), std::vector<double>(static_cast<std::size_t>(nb), 0.0));
  for (std::size_t k = 0; k < static_cast<std::size_t>(nb); ++k) {
    const std::size_t bk = nr + k;
    red.root.push_back(d[bk]);
    double ck = b[bk];
    for (std::size_t r = 0; r < nr; ++r) ck -= m[bk][r] / (d[bk] * d[r]) * b[r];
    red.c.push_back(ck);
    for (std::size_t l = 0; l < static_cast<std::size_t>(nb); ++l) {
      double khl = 0.0;
      for (std::size_t r = 0; r < nr; ++r) khl += m[bk][r] / (d[bk] * d[r]) * (m[r][nr + l] / (d[r] * d[nr + l]));
      red.s[k][l] = (k == l ? 1.0 : 0.0) - khl;
    }
  }
  return red;
}

inline double dot(const std::vector<double>& p, const std::vector<double>& q) {
  double sum = 0.0;
  for (std::size_t i = 0; i < p.size(); ++i) sum += p[i] * q[i];
  return sum;
}

inline double rel_error(const std::vector<double>& u, const std::vector<double>& ref) {
  double e = 0.0, r = 0.0;
  for (std::size_t i = 0; i < u.size(); ++i) {
    e += (u[i] - ref[i]) * (u[i] - ref[i]);
    r += ref[i] * ref[i];
  }
  return std::sqrt(e / r);
}

}  // namespace zodtest
