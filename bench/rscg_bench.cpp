// rscg on the 5-point Laplacian of a 200 x 200 grid in checkerboard order
// (declared, IPARM(9) = NB) and symmetric storage: CPU time per iteration,
// beside a plain conjugate-gradient loop on the same reduced system over the
// same compressed rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "sparsesolver/zodude.hpp"

namespace {

constexpr int side = 200;

// The upper triangle of the Laplacian (diagonal 4, -1 to each neighbour) in
// checkerboard order, 1-based: the points with x + y even (red) first, each
// colour in natural order.  A red row holds its diagonal and its couplings
// to the black points; a black row only its diagonal.
struct RedBlackLaplacian {
  int n = side * side;
  int nb = n / 2;
  int nr = n - nb;
  std::vector<int> ia{1}, ja;
  std::vector<double> a, rhs;
  RedBlackLaplacian() {
    std::vector<int> position(static_cast<std::size_t>(n));
    int red = 0, black = nr;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) position[static_cast<std::size_t>(y * side + x)] = (x + y) % 2 == 0 ? ++red : ++black;
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(n));
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const int p = position[static_cast<std::size_t>(y * side + x)];
        if (p > nr) continue;
        auto& row = rows[static_cast<std::size_t>(p - 1)];
        if (x > 0) row.push_back(position[static_cast<std::size_t>(y * side + x - 1)]);
        if (x + 1 < side) row.push_back(position[static_cast<std::size_t>(y * side + x + 1)]);
        if (y > 0) row.push_back(position[static_cast<std::size_t>((y - 1) * side + x)]);
        if (y + 1 < side) row.push_back(position[static_cast<std::size_t>((y + 1) * side + x)]);
      }
    for (int i = 1; i <= n; ++i) {
      ja.push_back(i);
      a.push_back(4.0);
      std::vector<int>& row = rows[static_cast<std::size_t>(i - 1)];
      std::sort(row.begin(), row.end());
      for (const int c : row) {
        ja.push_back(c);
        a.push_back(-1.0);
      }
      ia.push_back(static_cast<int>(ja.size()) + 1);
    }
    rhs.assign(static_cast<std::size_t>(n), 1.0);
  }
};

constexpr int itmax = 2000;

// One rscg solve from u = 0; returns the number of iterations run.
int solve_with_rscg(RedBlackLaplacian& s, std::vector<double>& u, std::vector<double>& work) {
  std::vector<int> iwork(1), iparm(12);
  std::vector<double> rparm(12);
  zodude::dfault(iparm.data(), rparm.data());
  iparm[0] = itmax;
  iparm[8] = s.nb;
  iparm[10] = 1;   // no timing inside
  iparm[11] = -1;  // no error analysis
  std::fill(u.begin(), u.end(), 0.0);
  int ier = 0;
  zodude::rscg(s.n, s.ia.data(), s.ja.data(), s.a.data(), s.rhs.data(), u.data(), iwork.data(),
               static_cast<int>(work.size()), work.data(), iparm.data(), rparm.data(), ier);
  return ier == 0 ? iparm[0] + 1 : -1;
}

std::size_t rscg_workspace(const RedBlackLaplacian& s) {
  return static_cast<std::size_t>(s.n + 3 * s.nb + 2 * itmax);
}

void BM_rscg(benchmark::State& state) {
  RedBlackLaplacian s;
  std::vector<double> u(static_cast<std::size_t>(s.n)), work(rscg_workspace(s));
  double iterations = 0.0;
  int last = 0;
  for (auto _ : state) {
    last = solve_with_rscg(s, u, work);
    if (last < 0) state.SkipWithError("rscg failed");
    iterations += last;
    benchmark::DoNotOptimize(u.data());
  }
  state.counters["iterations"] = last;
  state.counters["time_per_iteration"] =
      benchmark::Counter(iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_rscg)->Unit(benchmark::kMillisecond);

// Conjugate gradients on the scaled reduced system (I - K H) y = c from
// y = 0, for as many iterations as rscg takes, with the products over the
// red rows (H p, then K t by scattering them): two block products, two inner
// products and three vector updates over the black points per iteration.
void BM_plain_reduced_cg(benchmark::State& state) {
  RedBlackLaplacian s;
  const std::size_t nb = static_cast<std::size_t>(s.nb), nr = static_cast<std::size_t>(s.nr);
  int count = 0;
  {
    std::vector<double> u(static_cast<std::size_t>(s.n)), work(rscg_workspace(s));
    count = solve_with_rscg(s, u, work);
  }
  // The red rows' couplings, scaled by the square roots of the diagonal (2
  // everywhere), and the scaled right-hand side.
  std::vector<int> start{0}, col;
  std::vector<double> h;
  for (std::size_t i = 0; i < nr; ++i) {
    for (int j = s.ia[i]; j < s.ia[i + 1] - 1; ++j) {
      col.push_back(s.ja[static_cast<std::size_t>(j)] - s.nr - 1);
      h.push_back(s.a[static_cast<std::size_t>(j)] / 4.0);
    }
    start.push_back(static_cast<int>(col.size()));
  }
  std::vector<double> c(nb, 0.5), t(nr);
  for (std::size_t i = 0; i < nr; ++i)
    for (int j = start[i]; j < start[i + 1]; ++j) c[static_cast<std::size_t>(col[static_cast<std::size_t>(j)])] -= h[static_cast<std::size_t>(j)] * 0.5;

  std::vector<double> y(nb), r(nb), p(nb), q(nb);
  double iterations = 0.0;
  for (auto _ : state) {
    std::fill(y.begin(), y.end(), 0.0);
    r = c;
    p = c;
    double rr = 0.0;
    for (std::size_t k = 0; k < nb; ++k) rr += r[k] * r[k];
    for (int it = 0; it < count; ++it) {
      for (std::size_t i = 0; i < nr; ++i) {
        double sum = 0.0;
        for (int j = start[i]; j < start[i + 1]; ++j)
          sum += h[static_cast<std::size_t>(j)] * p[static_cast<std::size_t>(col[static_cast<std::size_t>(j)])];
        t[i] = sum;
      }
      q = p;
      for (std::size_t i = 0; i < nr; ++i) {
        const double ti = t[i];
        for (int j = start[i]; j < start[i + 1]; ++j)
          q[static_cast<std::size_t>(col[static_cast<std::size_t>(j)])] -= h[static_cast<std::size_t>(j)] * ti;
      }
      double pq = 0.0;
      for (std::size_t k = 0; k < nb; ++k) pq += p[k] * q[k];
      const double alpha = rr / pq;
      double rr_new = 0.0;
      for (std::size_t k = 0; k < nb; ++k) {
        y[k] += alpha * p[k];
        r[k] -= alpha * q[k];
        rr_new += r[k] * r[k];
      }
      const double beta = rr_new / rr;
      rr = rr_new;
      for (std::size_t k = 0; k < nb; ++k) p[k] = r[k] + beta * p[k];
    }
    iterations += count;
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["iterations"] = count;
  state.counters["time_per_iteration"] =
      benchmark::Counter(iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_plain_reduced_cg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
