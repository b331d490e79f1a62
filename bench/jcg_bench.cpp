// jcg on the 5-point Laplacian of a 200 x 200 grid in symmetric storage: CPU
// time per iteration, beside a plain diagonally preconditioned
// conjugate-gradient loop over the same compressed rows, and beside the
// row-structure check that every driver call makes once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "sparsesolver/driver.hpp"
#include "sparsesolver/zodude.hpp"

namespace {

constexpr int side = 200;

// The upper triangle of the Laplacian (diagonal 4, -1 to the right and upper
// neighbours), row by row, 1-based.
struct UpperLaplacian {
  int n = side * side;
  std::vector<int> ia{1}, ja;
  std::vector<double> a, rhs;
  UpperLaplacian() {
    for (int i = 1; i <= n; ++i) {
      const int x = (i - 1) % side + 1;
      ja.push_back(i);
      a.push_back(4.0);
      if (x < side) {
        ja.push_back(i + 1);
        a.push_back(-1.0);
      }
      if (i + side <= n) {
        ja.push_back(i + side);
        a.push_back(-1.0);
      }
      ia.push_back(static_cast<int>(ja.size()) + 1);
    }
    rhs.assign(static_cast<std::size_t>(n), 1.0);
  }
};

constexpr int itmax = 2000;

// One jcg solve from u = 0; returns the number of iterations run.
int solve_with_jcg(UpperLaplacian& s, std::vector<double>& u, std::vector<double>& work) {
  std::vector<int> iwork(1), iparm(12);
  std::vector<double> rparm(12);
  zodude::dfault(iparm.data(), rparm.data());
  iparm[0] = itmax;
  iparm[10] = 1;   // no timing inside
  iparm[11] = -1;  // no error analysis
  std::fill(u.begin(), u.end(), 0.0);
  int ier = 0;
  zodude::jcg(s.n, s.ia.data(), s.ja.data(), s.a.data(), s.rhs.data(), u.data(), iwork.data(),
              static_cast<int>(work.size()), work.data(), iparm.data(), rparm.data(), ier);
  return ier == 0 ? iparm[0] + 1 : -1;
}

void BM_jcg(benchmark::State& state) {
  UpperLaplacian s;
  std::vector<double> u(static_cast<std::size_t>(s.n)), work(static_cast<std::size_t>(4 * s.n + 2 * itmax));
  double iterations = 0.0;
  int last = 0;
  for (auto _ : state) {
    last = solve_with_jcg(s, u, work);
    if (last < 0) state.SkipWithError("jcg failed");
    iterations += last;
    benchmark::DoNotOptimize(u.data());
  }
  state.counters["iterations"] = last;
  state.counters["time_per_iteration"] =
      benchmark::Counter(iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_jcg)->Unit(benchmark::kMillisecond);

// Conjugate gradients preconditioned by the diagonal, from x = 0 for as many
// iterations as jcg takes, with the product of the upper-triangle rows (each
// stored coupling also acting as its mirror): one product, two inner
// products and three vector updates per iteration.
void BM_plain_jacobi_cg(benchmark::State& state) {
  UpperLaplacian s;
  const std::size_t n = static_cast<std::size_t>(s.n);
  int count = 0;
  {
    std::vector<double> u(n), work(4 * n + 2 * itmax);
    count = solve_with_jcg(s, u, work);
  }
  const int* ia = s.ia.data();
  const int* ja = s.ja.data();
  const double* a = s.a.data();
  std::vector<double> x(n), r(n), z(n), p(n), q(n), inv_diag(n);
  for (std::size_t i = 0; i < n; ++i) inv_diag[i] = 1.0 / a[ia[i] - 1];  // the diagonal stands first
  double iterations = 0.0;
  for (auto _ : state) {
    std::fill(x.begin(), x.end(), 0.0);
    double rz = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      r[i] = s.rhs[i];
      p[i] = z[i] = r[i] * inv_diag[i];
      rz += r[i] * z[i];
    }
    for (int k = 0; k < count; ++k) {
      std::fill(q.begin(), q.end(), 0.0);
      for (std::size_t i = 0; i < n; ++i) {
        double sum = q[i];
        const double pi = p[i];
        for (int j = ia[i] - 1; j < ia[i + 1] - 1; ++j) {
          const std::size_t c = static_cast<std::size_t>(ja[j] - 1);
          sum += a[j] * p[c];
          if (c != i) q[c] += a[j] * pi;
        }
        q[i] = sum;
      }
      double pq = 0.0;
      for (std::size_t i = 0; i < n; ++i) pq += p[i] * q[i];
      const double alpha = rz / pq;
      double rz_new = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        x[i] += alpha * p[i];
        r[i] -= alpha * q[i];
        z[i] = r[i] * inv_diag[i];
        rz_new += r[i] * z[i];
      }
      const double beta = rz_new / rz;
      rz = rz_new;
      for (std::size_t i = 0; i < n; ++i) p[i] = z[i] + beta * p[i];
    }
    iterations += count;
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["iterations"] = count;
  state.counters["time_per_iteration"] =
      benchmark::Counter(iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_plain_jacobi_cg)->Unit(benchmark::kMillisecond);

// The structure check of a driver call on the same rows: one pass over IA
// and JA.
void BM_structure_check(benchmark::State& state) {
  UpperLaplacian s;
  const zodude::IVec ia{s.ia.data()};
  const zodude::IVec ja{s.ja.data()};
  for (auto _ : state) {
    const zodude::StructureFault f = zodude::find_structure_fault(s.n, ia, ja, 0);
    if (f.kind != zodude::StructureFault::Kind::none) state.SkipWithError("structure refused");
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_structure_check)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
