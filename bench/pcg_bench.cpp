// The SSOR-preconditioned conjugate-gradient solver against the banded
// direct solve on the potential system of a tank of 200 x 8 cells: the whole
// potential call (assembly, imposition, band elimination; a full solve at
// every call), the band elimination alone, and pcg from a zero start on the
// same assembled and imposed system in the topology builder's compressed
// rows.  pcg's iteration count, relative residual and largest difference
// from the direct solution (beside the solution's largest magnitude) are
// reported as counters.
//
// The solves print their console lines; run with standard output sent to
// /dev/null and --benchmark_out=<file> --benchmark_out_format=console.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>

#include "bench/band_system.hpp"
#include "fieldsolver/bandsolve.hpp"
#include "fieldsolver/matrix_details.hpp"
#include "fieldsolver/meshingdep.hpp"
#include "fieldsolver/pcg.hpp"
#include "fieldsolver/potential.hpp"
#include "model/fem_globalmodule.hpp"
#include "runtime/files.hpp"
// The test suite's capture of standard output.
#include "support/testsupport.hpp"

namespace {

constexpr int kNx = 200, kNz = 8;
constexpr double kL = 10.0, kH = 1.0, kQ = 0.01;  // kQ: paddle velocity

// The assembled and imposed system, once in band storage and once in
// compressed rows, and its direct solution.
struct System {
  qv::BandMatrix band;
  rt::Array1<double> rhs, direct;
  rt::Array1<double> a;  // values on the topology builder's ia/ja
};

// The model state of the tank with a small standing wave, its topology
// (built in a scratch folder, which takes the adjacency file) and mesh.
System& tank() {
  static System s = [] {
    qv::reset_model_state();
    qv::FemGlobalModule& g = qv::fem_globalmodule();
    g.nx = kNx;
    g.nz = kNz;
    g.node = (kNx + 1) * (kNz + 1);
    g.element = 2 * kNx * kNz;
    g.elenod.allocate(g.element, 3);
    char dir[] = "/tmp/pcg_bench_XXXXXX";
    const std::string here = std::filesystem::current_path().string();
    if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) std::abort();
    qv::matrix_details();
    std::remove("ID.dat");
    if (::chdir(here.c_str()) != 0 || ::rmdir(dir) != 0) std::abort();

    g.h = g.h0 = kH;
    g.alpha = 0.5;
    g.slopeab = g.slopebb = g.slopecb = g.slopedb = 10000.0;
    g.nfps = g.nfps1 = kNx + 1;
    g.bcdof.allocate(kNx + 1);
    g.x.allocate(kNx + 1);
    g.eta.allocate(kNx + 1);
    g.fps.allocate(kNx + 1);
    const double k = 2.0 * std::numbers::pi / 4.0;
    for (int j = 1; j <= kNx + 1; ++j) {
      g.bcdof(j) = j * (kNz + 1);
      g.x(j) = ((j - 1) * kL) / kNx;
      g.eta(j) = 0.02 * std::cos(k * g.x(j));
      g.fps(j) = 0.05 * std::cosh(k * (g.eta(j) + kH)) * std::cos(k * g.x(j));
    }
    g.bedcase = qv::bed_case(g.slopecb, g.x(kNx + 1));
    g.coord.allocate(g.node, 2);
    qv::meshingdep(g.node, g.nx, g.nz, g.alpha, g.slopeab, g.slopebb, g.slopecb, g.slopedb, g.eta, g.x, g.h, g.h0,
                   g.coord, g.bedcase);

    System t;
    qv::potential_assemble(g.node, g.element, g.nz, g.elenod, g.coord, kQ, g.nhbw, t.band, t.rhs);
    qv::potential_impose(g.bcdof, g.fps, g.nfps, t.band, t.rhs);
    t.a.allocate(g.nz_num);
    for (int i = 1; i <= g.node; ++i)
      for (int p = g.ia(i); p < g.ia(i + 1); ++p) {
        const int lo = std::min(i, g.ja(p)), hi = std::max(i, g.ja(p));
        t.a(p) = t.band(lo, hi - lo + 1);
      }
    t.direct.allocate(g.node);
    qv::potential(g.node, g.element, g.nz, g.bcdof, g.fps, g.nfps, g.elenod, g.coord, kQ, g.nhbw, t.direct);
    return t;
  }();
  return s;
}

void BM_potential(benchmark::State& state) {
  tank();
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  rt::Array1<double> result(g.node);
  for (auto _ : state) {
    qvbench::full_potential(g.node, g.element, g.nz, g.bcdof, g.fps, g.nfps, g.elenod, g.coord, kQ, g.nhbw, result);
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["nodes"] = g.node;
}
BENCHMARK(BM_potential)->Unit(benchmark::kMillisecond);

// The elimination and back substitution alone, timed by hand around the
// solve: the copy of the system it overwrites is not counted.
void BM_band_elimination(benchmark::State& state) {
  System& s = tank();
  qv::BandMatrix k;
  rt::Array1<double> f;
  for (auto _ : state) {
    k.copy_from(s.band);
    f = s.rhs;
    const auto t0 = std::chrono::steady_clock::now();
    qv::band_eliminate(k, f);
    qv::band_backsubstitute(k, f);
    benchmark::DoNotOptimize(f.data());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
BENCHMARK(BM_band_elimination)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_pcg(benchmark::State& state) {
  System& s = tank();
  const qv::FemGlobalModule& g = qv::fem_globalmodule();
  rt::Array1<double> b, x;
  for (auto _ : state) {
    b = s.rhs;
    x.allocate(g.node);
    const auto t0 = std::chrono::steady_clock::now();
    qv::pcg(s.a, b, g.ia, g.ja, g.nz_num, g.node, x);
    benchmark::DoNotOptimize(b.data());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  b = s.rhs;
  x.allocate(g.node);
  // pcg's console record "RESID,Iteration no.", res, count.
  const std::string text = qvtest::capture_stdout([&] { qv::pcg(s.a, b, g.ia, g.ja, g.nz_num, g.node, x); });
  std::istringstream record(text.substr(std::string(" RESID,Iteration no.").size()));
  double res = 0.0;
  int count = 0;
  record >> res >> count;
  double diff = 0.0, size = 0.0;
  for (int i = 1; i <= g.node; ++i) {
    diff = std::max(diff, std::fabs(b(i) - s.direct(i)));
    size = std::max(size, std::fabs(s.direct(i)));
  }
  state.counters["iterations"] = count;
  state.counters["rel_residual"] = res;
  state.counters["max_diff_vs_band"] = diff;
  state.counters["max_abs_solution"] = size;
}
BENCHMARK(BM_pcg)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
