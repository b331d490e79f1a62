// Whole time steps of a long "RK4"/"LAN" tank (nx = 1000, nz = 10), and the
// share of a step that five full Laplace solves take (five times
// BM_PotentialSolve against BM_TimeStep, and BM_StepShare measuring both in
// turn); one "ABM" predictor-corrector step beside one "RK4" step of the same
// run and five LAPACK dpbsv solves of the same system (BM_AbmStep).  The
// steps print their console lines on standard output like the program, so
// run it as
//   steploop_bench --benchmark_out=steploop.txt --benchmark_out_format=console > /dev/null
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/band_system.hpp"
#include "fieldsolver/matrix_details.hpp"
#include "fieldsolver/meshingdep.hpp"
#include "fieldsolver/phi_bvp.hpp"
#include "fieldsolver/phit_bvp.hpp"
#include "fieldsolver/potential.hpp"
#include "runtime/files.hpp"
#include "model/fem_globalmodule.hpp"
#include "simulation/input_femdata.hpp"
#include "simulation/store_data.hpp"
#include "simulation/time_step_loop.hpp"

namespace {

// Sets up the tank in a scratch folder, as the program's start-up does.  The
// time step, a quarter of the period/40 that "RK4" takes, keeps the shortest
// waves of this mesh from growing under "ABM"; the cost of a step does not
// depend on it.
void start_tank() {
  static bool started = false;
  if (started) return;
  started = true;
  char tmpl[] = "/tmp/qvbench-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (dir == nullptr || chdir(dir) != 0) std::abort();
  std::ofstream f("FEMINPUT.dat");
  f << "steploop benchmark\n\n\n\n\n1\n1.0 1.0\n50.0\n2\n0.01 0.01\n4.18667\n100000\n0.009375\n0.0 100.0 100000000\n"
       "0\n1\n10.0\n1000\n10\n1.0\n1.0 5.0 10.0 20.0 30.0 45.0\nABM\nbench\n5.0 25.0 1 5\n1\n10.0 -0.5\n"
       "5 2.0 5.0\n";
  f.close();
  qv::input_femdata();
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  // The settings say "ABM", so that start-up allocates its history as the
  // program does; the run takes "RK4" steps until BM_AbmStep switches.
  s.tmeth = "RK4";
  qv::meshingdep(s.node, s.nx, s.nz, s.alpha, s.slopeab, s.slopebb, s.slopecb, s.slopedb, s.eta, s.x, s.h, s.h0,
                 s.coord, s.bedcase);
  qv::matrix_details();
  s.mcycle = 1;
  qv::time_step();  // step 1 creates the files; the waves start
  ++s.mcycle;
}

void BM_TimeStep(benchmark::State& state) {
  start_tank();
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  for (auto _ : state) {
    qv::time_step();
    ++s.mcycle;
  }
  rt::OutFile::flush_all();
}
BENCHMARK(BM_TimeStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One full solve on the current mesh, as the four potential solves of a
// step are.
void BM_PotentialSolve(benchmark::State& state) {
  start_tank();
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  rt::Array1<double> result(s.node);
  for (auto _ : state) {
    qvbench::full_potential(s.node, s.element, s.nz, s.bcdof, s.fps, s.nfps, s.elenod, s.coord, s.inpvel(s.t), s.nhbw,
                            result);
    benchmark::DoNotOptimize(result.data());
  }
  rt::OutFile::flush_all();
}
BENCHMARK(BM_PotentialSolve)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The share itself, from steps and solves taken in turn, so that both see
// the same machine load: "share" is the time of five solves on the step's
// mesh over the time of the step.
void BM_StepShare(benchmark::State& state) {
  start_tank();
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  rt::Array1<double> result(s.node);
  using clock = std::chrono::steady_clock;
  clock::duration steps{}, solves{};
  for (auto _ : state) {
    const clock::time_point t0 = clock::now();
    qv::time_step();
    ++s.mcycle;
    const clock::time_point t1 = clock::now();
    for (int i = 0; i < 5; ++i) {
      qvbench::full_potential(s.node, s.element, s.nz, s.bcdof, s.fps, s.nfps, s.elenod, s.coord, s.inpvel(s.t),
                              s.nhbw, result);
      benchmark::DoNotOptimize(result.data());
    }
    const clock::time_point t2 = clock::now();
    steps += t1 - t0;
    solves += t2 - t1;
  }
  rt::OutFile::flush_all();
  const double n = static_cast<double>(state.iterations());
  state.counters["step_ms"] = std::chrono::duration<double, std::milli>(steps).count() / n;
  state.counters["solves_ms"] = std::chrono::duration<double, std::milli>(solves).count() / n;
  state.counters["share"] = std::chrono::duration<double>(solves).count() / std::chrono::duration<double>(steps).count();
}
BENCHMARK(BM_StepShare)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One "ABM" predictor-corrector step beside one "RK4" step from the same
// state and five LAPACK dpbsv solves of the step's system: each iteration
// takes an "RK4" step, puts the model state back, takes the "ABM" step with
// which the run goes on, then solves the system of the mesh it leaves five
// times with dpbsv (the copies that dpbsv overwrites are made outside the
// timing).  The run's first four "ABM" steps are its start-up steps, taken
// before the timing.  "rk4_ms", "abm_ms" and "dpbsv5_ms" are the means,
// "ratio" abm over rk4, "rk4_dpbsv5" and "abm_dpbsv5" each step over the
// five dpbsv solves.
void BM_AbmStep(benchmark::State& state) {
  start_tank();
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  s.tmeth = "ABM";
  s.selfstarter = s.mcycle + 4;
  qv::abm_storage().prev = 0;
  for (int k = 0; k < 4; ++k) {
    qv::time_step();
    ++s.mcycle;
  }
  using clock = std::chrono::steady_clock;
  clock::duration rk4{}, abm{}, lapack{};
  qv::FemGlobalModule saved;
  std::vector<double> ab, b;
  for (auto _ : state) {
    saved = s;
    s.tmeth = "RK4";
    const clock::time_point t0 = clock::now();
    qv::time_step();
    const clock::time_point t1 = clock::now();
    s = saved;
    const clock::time_point t2 = clock::now();
    qv::time_step();
    const clock::time_point t3 = clock::now();
    ++s.mcycle;
    rk4 += t1 - t0;
    abm += t3 - t2;
    const qvbench::LapackBand sys = qvbench::lapack_band(s.node, s.element, s.nz, s.bcdof, s.fps, s.nfps, s.elenod,
                                                         s.coord, s.inpvel(s.t), s.nhbw);
    for (int i = 0; i < 5; ++i) {
      ab = sys.ab;
      b = sys.b;
      const clock::time_point t4 = clock::now();
      qvbench::dpbsv_solve(sys, ab, b);
      lapack += clock::now() - t4;
      benchmark::DoNotOptimize(b.data());
    }
  }
  rt::OutFile::flush_all();
  s.tmeth = "RK4";
  const double n = static_cast<double>(state.iterations());
  const auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
  state.counters["rk4_ms"] = 1e3 * seconds(rk4) / n;
  state.counters["abm_ms"] = 1e3 * seconds(abm) / n;
  state.counters["dpbsv5_ms"] = 1e3 * seconds(lapack) / n;
  state.counters["ratio"] = seconds(abm) / seconds(rk4);
  state.counters["rk4_dpbsv5"] = seconds(rk4) / seconds(lapack);
  state.counters["abm_dpbsv5"] = seconds(abm) / seconds(lapack);
}
BENCHMARK(BM_AbmStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The parts of a step, for the breakdown: one potential solve with its
// meshing and velocity recovery (a full solve), the time-derivative solve
// with the pressure output (on the mesh of the solve before it, as in a
// step), and the per-step result files.
void BM_PhiBvp(benchmark::State& state) {
  start_tank();
  for (auto _ : state) {
    qvbench::forget_potential_system();
    qv::phi_bvp();
  }
  rt::OutFile::flush_all();
}
BENCHMARK(BM_PhiBvp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PhitBvp(benchmark::State& state) {
  start_tank();
  for (auto _ : state) qv::phit_bvp();
  rt::OutFile::flush_all();
}
BENCHMARK(BM_PhitBvp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StoreData(benchmark::State& state) {
  start_tank();
  for (auto _ : state) qv::store_data();
  rt::OutFile::flush_all();
}
BENCHMARK(BM_StoreData)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
