// ssorsi on the 5-point Laplacian of a 200 x 200 grid: CPU time per
// iteration, beside one plain symmetric Gauss-Seidel sweep pair (forward and
// backward) over the same compressed rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "sparsesolver/zodude.hpp"

namespace {

constexpr int grid = 200;

// Five-point matrix in 1-based compressed rows, numbered along x first: id(1, 2) is 201. The
// symmetric form leaves out the left and lower couplings, so a solver must apply each stored
// off-diagonal to both of its rows.
struct Laplacian {
  int n = grid * grid;
  std::vector<int> ia, ja;
  std::vector<double> a, rhs;
  explicit Laplacian(bool symmetric) {
    ia.push_back(1);
    auto id = [](int x, int y) { return (y - 1) * grid + x; };
    for (int y = 1; y <= grid; ++y)
      for (int x = 1; x <= grid; ++x) {
        auto add = [&](int col, double v) {
          ja.push_back(col);
          a.push_back(v);
        };
        // Pushing in this order keeps the columns of a row ascending. Neighbours outside the grid
        // are dropped, so a corner row of the full form has three entries.
        if (!symmetric && y > 1) add(id(x, y - 1), -1.0);
        if (!symmetric && x > 1) add(id(x - 1, y), -1.0);
        add(id(x, y), 4.0);
        if (x < grid) add(id(x + 1, y), -1.0);
        if (y < grid) add(id(x, y + 1), -1.0);
        // One past the row's last entry, 1-based: the first row stores 3 values, so ia becomes {1,
        // 4}.
        ia.push_back(static_cast<int>(ja.size()) + 1);
      }
    rhs.assign(static_cast<std::size_t>(n), 1.0);
  }
};

void BM_ssorsi(benchmark::State& state) {
  const bool symmetric = state.range(0) == 0;
  Laplacian s(symmetric);
  std::vector<double> u(static_cast<std::size_t>(s.n)), work(static_cast<std::size_t>(5 * s.n));
  std::vector<int> iwork(1), iparm(12);
  std::vector<double> rparm(12);
  double iterations = 0.0;
  int last = 0;
  for (auto _ : state) {
    // Reloaded for every solve because iparm[0] goes in as the iteration limit and is read back
    // afterwards for the count.
    zodude::dfault(iparm.data(), rparm.data());
    iparm[0] = 1000;
    // Must agree with the storage built above: 0 for the upper triangle, 1 for full rows.
    iparm[4] = symmetric ? 0 : 1;
    iparm[10] = 1;   // no timing inside
    iparm[11] = -1;  // no error analysis
    std::fill(u.begin(), u.end(), 0.0);
    int ier = 0;
    zodude::ssorsi(s.n, s.ia.data(), s.ja.data(), s.a.data(), s.rhs.data(), u.data(), iwork.data(),
                   static_cast<int>(work.size()), work.data(), iparm.data(), rparm.data(), ier);
    if (ier != 0) state.SkipWithError("ssorsi failed");
    last = iparm[0] + 1;
    iterations += last;
    benchmark::DoNotOptimize(u.data());
  }
  state.counters["iterations"] = last;
  // Inverted rate, that is elapsed time divided by the summed iterations: 50 iterations in 0.1 s
  // give 0.002 s.
  state.counters["time_per_iteration"] =
      benchmark::Counter(iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ssorsi)->Arg(0)->Arg(1)->ArgName("full")->Unit(benchmark::kMillisecond);

// Forward then backward Gauss-Seidel over full rows, diagonal included.
void BM_gauss_seidel_pair(benchmark::State& state) {
  Laplacian s(false);
  const int n = s.n;
  std::vector<double> u(static_cast<std::size_t>(n), 0.0);
  const int* ia = s.ia.data();
  const int* ja = s.ja.data();
  const double* a = s.a.data();
  const double* b = s.rhs.data();
  // Updates u in place, so later rows see the new values: from zero, row 0 becomes 1/4 = 0.25 and
  // row 1 then (1 + 0.25)/4 = 0.3125. It needs full rows, since couplings missing from a row would
  // be ignored.
  auto relax = [&](int i) {
    double sum = b[i];
    double diag = 1.0;
    for (int j = ia[i] - 1; j < ia[i + 1] - 1; ++j) {
      const int c = ja[j] - 1;
      if (c == i)
        diag = a[j];
      else
        sum -= a[j] * u[static_cast<std::size_t>(c)];
    }
    u[static_cast<std::size_t>(i)] = sum / diag;
  };
  for (auto _ : state) {
    // u carries over between passes; the work per pair depends only on the matrix pattern.
    for (int i = 0; i < n; ++i) relax(i);
    for (int i = n - 1; i >= 0; --i) relax(i);
    benchmark::DoNotOptimize(u.data());
  }
  state.counters["time_per_iteration"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_gauss_seidel_pair)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
