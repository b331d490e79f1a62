// Field-solver timings on a tank of 2000 x 10 cells: one potential solve
// beside LAPACK's banded symmetric solver on the same system, the second
// solve on the same mesh (the time-derivative solve) beside a full one,
// point location for the pressure output (full scan against the tank
// locator), and one phi_bvp per velocity method.
//
// The solves print their console lines; run with standard output sent to
// /dev/null and --benchmark_out=<file> --benchmark_out_format=console.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "bench/band_system.hpp"

#include "fieldsolver/lindata.hpp"
#include "fieldsolver/meshingdep.hpp"
#include "fieldsolver/phi_bvp.hpp"
#include "fieldsolver/potential.hpp"
#include "model/fem_globalmodule.hpp"
#include "tests/support/tank_state.hpp"

namespace {

constexpr int kNx = 2000, kNz = 10;
constexpr double kL = 40.0, kH = 1.0;

// The model state of the benchmark tank with a small standing wave.
void setup_tank(const char* meth) {
  qv::FemGlobalModule& g = qvtest::flat_tank(kNx, kNz, kL, kH, 0.5);
  qvtest::connect_tank(g);
  const double k = 2.0 * std::numbers::pi / 4.0;
  for (int j = 1; j <= kNx + 1; ++j) {
    g.eta(j) = 0.02 * std::cos(k * g.x(j));
    g.fps(j) = 0.05 * std::cosh(k * (g.eta(j) + kH)) * std::cos(k * g.x(j));
  }
  g.inpvel.allocate(1);
  g.inpvel(1) = 0.01;
  g.t = 1;
  g.meth = meth;
  qv::meshingdep(g.node, g.nx, g.nz, g.alpha, g.slopeab, g.slopebb, g.slopecb, g.slopedb, g.eta, g.x, g.h, g.h0,
                 g.coord, g.bedcase);
}

// A full solve at every call (the mesh is that of the last call, so the
// kept system is forgotten first).
void BM_potential(benchmark::State& state) {
  setup_tank("LSQ");
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  for (auto _ : state) {
    qvbench::full_potential(g.node, g.element, g.nz, g.bcdof, g.fps, g.nfps, g.elenod, g.coord, g.inpvel(1), g.nhbw,
                            g.pp);
    benchmark::DoNotOptimize(g.pp.data());
  }
}
BENCHMARK(BM_potential)->Unit(benchmark::kMillisecond);

// LAPACK's Cholesky band solve of the same assembled and imposed system; the
// copy of matrix and right-hand side that dpbsv overwrites is not timed.
void BM_dpbsv_same_system(benchmark::State& state) {
  setup_tank("LSQ");
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  const qvbench::LapackBand sys =
      qvbench::lapack_band(g.node, g.element, g.nz, g.bcdof, g.fps, g.nfps, g.elenod, g.coord, g.inpvel(1), g.nhbw);
  std::vector<double> ab(sys.ab.size()), b(sys.b.size());
  double maxdiff = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    ab = sys.ab;
    b = sys.b;
    state.ResumeTiming();
    qvbench::dpbsv_solve(sys, ab, b);
    benchmark::DoNotOptimize(b.data());
  }
  qvbench::full_potential(g.node, g.element, g.nz, g.bcdof, g.fps, g.nfps, g.elenod, g.coord, g.inpvel(1), g.nhbw,
                          g.pp);
  for (int i = 1; i <= sys.n; ++i) maxdiff = std::max(maxdiff, std::fabs(b[i - 1] - g.pp(i)));
  state.counters["max_diff_vs_potential"] = maxdiff;
}
BENCHMARK(BM_dpbsv_same_system)->Unit(benchmark::kMillisecond);

// The time-derivative solve of phit_bvp beside the potential solve of
// phi_bvp before it, taken in turn on the same tank: each iteration a full
// solve with the surface potential and the paddle velocity, then the second
// solve on that mesh with other prescribed values and the paddle
// acceleration.  "full_ms" and "second_ms" are their means, "ratio" the
// second over the full.
void BM_second_solve(benchmark::State& state) {
  setup_tank("LSQ");
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  rt::Array1<double> ptem(g.nfps), phit(g.node);
  for (int k = 1; k <= g.nfps; ++k) ptem(k) = -9.81 * g.eta(k) - 0.5 * 0.01 * g.fps(k) * g.fps(k);
  using clock = std::chrono::steady_clock;
  clock::duration full{}, second{};
  for (auto _ : state) {
    const clock::time_point t0 = clock::now();
    qvbench::full_potential(g.node, g.element, g.nz, g.bcdof, g.fps, g.nfps, g.elenod, g.coord, g.inpvel(1), g.nhbw,
                            g.pp);
    const clock::time_point t1 = clock::now();
    qv::potential(g.node, g.element, g.nz, g.bcdof, ptem, g.nfps, g.elenod, g.coord, -0.3, g.nhbw, phit);
    const clock::time_point t2 = clock::now();
    benchmark::DoNotOptimize(phit.data());
    full += t1 - t0;
    second += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["full_ms"] = std::chrono::duration<double, std::milli>(full).count() / n;
  state.counters["second_ms"] = std::chrono::duration<double, std::milli>(second).count() / n;
  state.counters["ratio"] = std::chrono::duration<double>(second).count() / std::chrono::duration<double>(full).count();
}
BENCHMARK(BM_second_solve)->Unit(benchmark::kMillisecond);

// The points of the pressure output: 11 vertical sections of 20 points each
// from the bed to the surface, and 10 gauges.
struct Points {
  std::vector<double> x, y;
};
Points pressure_points() {
  const qv::FemGlobalModule& g = qv::fem_globalmodule();
  Points p;
  for (int s = 0; s <= 10; ++s) {
    const double xs = 2.0 + 3.0 * s;
    int i = 2;
    while (g.x(i) <= xs) ++i;
    const double eta = g.eta(i - 1) + (g.eta(i) - g.eta(i - 1)) * (xs - g.x(i - 1)) / (g.x(i) - g.x(i - 1));
    for (int k = 0; k < 20; ++k) {
      p.x.push_back(xs);
      p.y.push_back(-kH + (eta + kH) * k / 19.0);
    }
  }
  for (int k = 0; k < 10; ++k) {
    p.x.push_back(1.5 + 3.7 * k);
    p.y.push_back(-0.5);
  }
  return p;
}

void run_lindata(benchmark::State& state, bool locator) {
  setup_tank("LSQ");
  const qv::FemGlobalModule& g = qv::fem_globalmodule();
  Points p = pressure_points();
  if (state.range(0) > 0) {  // one section's call: its first points only
    p.x.resize(static_cast<std::size_t>(state.range(0)));
    p.y.resize(static_cast<std::size_t>(state.range(0)));
  }
  const int npts = static_cast<int>(p.x.size());
  std::vector<double> vnod(2 * static_cast<std::size_t>(g.node), 0.5), spt(npts), vpt(2 * npts);
  // Copies of the mesh are not the model state's own, so they get the full scan.
  const rt::Array2<double> coord = g.coord;
  const rt::Array2<int> elenod = g.elenod;
  const double* xn = locator ? g.coord.data() : coord.data();
  const int* ien = locator ? g.elenod.data() : elenod.data();
  for (auto _ : state) {
    qv::lindata(g.node, npts, xn, xn + g.node, vnod.data(), g.pp.data(), p.x.data(), p.y.data(), vpt.data(),
                spt.data(), ien, g.element);
    benchmark::DoNotOptimize(spt.data());
  }
  state.counters["points"] = npts;
}
void BM_lindata_full_scan(benchmark::State& state) { run_lindata(state, false); }
void BM_lindata_locator(benchmark::State& state) { run_lindata(state, true); }
// Argument 0: all 230 points in one call; 5: one section of 5 points per call.
BENCHMARK(BM_lindata_full_scan)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_lindata_locator)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_phi_bvp(benchmark::State& state, const char* meth) {
  setup_tank(meth);
  for (auto _ : state) {
    qvbench::forget_potential_system();
    qv::phi_bvp();
  }
}
BENCHMARK_CAPTURE(BM_phi_bvp, LAN, "LAN")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_phi_bvp, FEM, "FEM")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_phi_bvp, EUL, "EUL")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_phi_bvp, SIG, "SIG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_phi_bvp, SIGL, "SIGL")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_phi_bvp, LSQ, "LSQ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_phi_bvp, ELSQ, "ELSQ")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
