// output_need against the files that runs really write: the program runs in
// a folder of its own, and every file it leaves there must have the size
// that the counts of its settings gave before it started.
//
// GCC 12 at -O3 reports overlapping copies of impossible sizes in the string
// assignments it inlines into the test table below, a false positive of
// -Wrestrict.
#pragma GCC diagnostic ignored "-Wrestrict"
#include "simulation/output_need.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/fem_globalmodule.hpp"
#include "runtime/available_memory.hpp"
#include "runtime/files.hpp"
#include "simulation/input_femdata.hpp"
#include "simulation/output_names.hpp"
#include "simulation/quorvantium.hpp"
#include "support/testsupport.hpp"
#include "startup_support.hpp"

namespace {

namespace fs = std::filesystem;
using qvtest::Settings;

std::map<std::string, std::uint64_t> sizes_in(const std::string& folder) {
  std::map<std::string, std::uint64_t> sizes;
  for (const auto& e : fs::directory_iterator(folder)) sizes[e.path().filename().string()] = e.file_size();
  return sizes;
}

// One run of a case: its settings, the console replies of a continuation
// and the records of the platform it writes.
struct RunOf {
  Settings settings;
  std::string replies;  // a continuation's name and steps; empty for a new run
  qv::Platform platform = qv::build_platform;
};

// The need of a run, from a start-up in a folder of its own holding copies
// of the given input files.
qv::OutputNeed need_of(const RunOf& run, const std::map<std::string, std::string>& inputs) {
  qvtest::ScratchDir elsewhere;
  for (const auto& [name, text] : inputs) qvtest::write_file(elsewhere.file(name), text);
  qv::reset_model_state();
  qv::fem_globalmodule().platform = run.platform;
  rt::InFile replies = rt::InFile::from_text("standard input", run.replies);
  qvtest::capture_stdout([&] { qv::input_femdata(rt::available_memory(), rt::DiskSpace{}, replies); });
  const qv::OutputNeed need = qv::output_need(qv::fem_globalmodule());
  qv::reset_model_state();
  return need;
}

// Runs the program in the current folder: the program itself for this
// platform's records, its main routine in a child for the other's.
qvtest::RunResult run_here(const std::string& folder, const RunOf& run) {
  if (run.platform == qv::build_platform) {
    qvtest::ChildConsole console;
    console.input = run.replies;
    return qvtest::run_program(folder, 100, 50.0, console);
  }
  return qvtest::run_in_child([&run] {
    qv::reset_model_state();
    qv::fem_globalmodule().platform = run.platform;
    qv::quorvantium();
  });
}

// A run of each case (and for a chain, each run of the chain, each checked):
// every file it writes or rewrites has the size the need gives it, and the
// need names no file it does not write.  The node file's temporary, gone at
// the end, is the size of the node file.
TEST(OutputNeed, EveryFileAtTheSizeTheRunGivesIt) {
  const std::string series = "3\n-1.0 0.0\n2.0 0.02\n100.0 0.0\n";
  const auto base = [] {
    Settings s;
    s.nx = "8";
    s.nz = "3";
    s.length = "4.0";
    s.gauges = "0.0 0.5 1.0 1.5 2.5 3.5";
    s.sections = "0.5 3.5 4 5";
    s.probes = "5 0.25 0.5";
    s.rec10 = "0.02 0.02";  // a gentle wave
    s.dt = "0.1";
    return s;
  };
  struct Case {
    const char* what;
    std::vector<std::function<void(RunOf&)>> runs;  // a chain: the new run, then its continuations
  };
  const auto continued = [](const char* steps) {
    return [steps](RunOf& r) {
      r.settings.start = "2";
      r.replies = std::string("tiny\n") + steps + "\n";
    };
  };
  const std::vector<Case> cases = {
      {"no steps: the start-up files only", {[](RunOf&) {}}},
      {"one step, FEM and RK4", {[](RunOf& r) { r.settings.ncycle = "1"; }}},
      {"snapshots at steps 1, 6, 11 and 12, LAN and ABM, 10 gauges in records of 30 and 1 values",
       {[](RunOf& r) {
         r.settings.ncycle = "12";
         r.settings.rec14 = "0.0 1.0 5";
         r.settings.method = "1";
         r.settings.tmeth = "ABM";
         r.settings.press.assign(10, "1.0 -0.5");
       }}},
      {"no snapshot interval, LSQ and RK2, a time series, 9 gauges in 28 values",
       {[](RunOf& r) {
         r.settings.series("paddle.dat");
         r.settings.ncycle = "4";
         r.settings.rec14 = "0.0 1.0 0";
         r.settings.method = "4";
         r.settings.tmeth = "RK2";
         r.settings.press.assign(9, "2.0 -0.25");
       }}},
      {"55 steps: surface snapshots at steps 1 and 51; one section, no pressure gauge",
       {[](RunOf& r) {
         r.settings.ncycle = "55";
         r.settings.dt = "0.05";
         r.settings.sections = "1.0 2.0 0 4";
         r.settings.press.clear();
       }}},
      {"the macOS records: four values a gauge",
       {[](RunOf& r) {
         r.settings.ncycle = "3";
         r.settings.press.assign(7, "1.0 -0.5");
         r.platform = qv::build_platform == qv::Platform::linux_records ? qv::Platform::macos_records
                                                                         : qv::Platform::linux_records;
       }}},
      {"a chain of RK4 runs: 3 steps, 2 more, then 1",
       {[](RunOf& r) { r.settings.ncycle = "3"; }, continued("2"), continued("1")}},
      {"an ABM run of 6 steps continued by 7",
       {[](RunOf& r) {
          r.settings.ncycle = "6";
          r.settings.method = "1";
          r.settings.tmeth = "ABM";
        },
        continued("7")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir dir;
    for (std::size_t k = 0; k < c.runs.size(); ++k) {
      SCOPED_TRACE("run " + std::to_string(k + 1));
      RunOf run{base(), "", qv::build_platform};
      for (std::size_t j = 0; j <= k; ++j) c.runs[j](run);
      const std::string settings_name = run.platform == qv::Platform::macos_records ? "FEMINPUT.DAT" : "FEMINPUT.dat";
      qvtest::write_file(dir.file(settings_name), run.settings.text());
      qvtest::write_file(dir.file("paddle.dat"), series);
      std::map<std::string, std::string> inputs = {{settings_name, run.settings.text()}, {"paddle.dat", series}};
      if (!run.replies.empty()) inputs["tiny .CON"] = qvtest::read_file(dir.file("tiny .CON"));
      const qv::OutputNeed need = need_of(run, inputs);

      const std::map<std::string, std::uint64_t> before = sizes_in(dir.path());
      const qvtest::RunResult r = run_here(dir.path(), run);
      ASSERT_EQ(r.exit_status, 0) << r.err;
      const std::map<std::string, std::uint64_t> after = sizes_in(dir.path());

      std::set<std::string> estimated;
      std::uint64_t sum = 0;
      for (const qv::OutputFile& f : need.files) {
        estimated.insert(f.name);
        sum += f.bytes;
        if (f.name == "FEMNODE.DAT.tmp") {
          EXPECT_EQ(f.bytes, after.at("FEMNODE.DAT"));
          continue;
        }
        ASSERT_EQ(after.count(f.name), 1U) << f.name << " is not written";
        EXPECT_EQ(f.bytes, after.at(f.name)) << f.name;
      }
      EXPECT_EQ(need.total(), sum);
      // Whatever is new or has changed its size is in the need.
      for (const auto& [name, size] : after) {
        if (before.count(name) == 1 && before.at(name) == size) continue;
        EXPECT_EQ(estimated.count(name), 1U) << name << " is written but not in the need";
      }
    }
  }
}

// The schedules behind the sizes, by hand: the mesh snapshot steps of
// itervec and ncycle, and the surface snapshots every 50th step up to step
// 3001 and every 25th after it; a count below 1 writes nothing of what it
// counts.
TEST(OutputNeed, SnapshotSchedulesAndCountsBelowOne) {
  const auto need_of_counts = [](const int ncycle, const int itervec, const std::function<void(qv::FemGlobalModule&)>& more) {
    qv::reset_model_state();
    qv::FemGlobalModule& fem = qv::fem_globalmodule();
    fem.ncycle = ncycle;
    fem.itervec = itervec;
    fem.nx = 1;
    fem.nz = 1;
    fem.noxwp = 1;
    fem.nxmov = 0;
    fem.nymov = 1;
    more(fem);
    qv::build_output_names();
    std::map<std::string, std::uint64_t> files;
    for (const qv::OutputFile& f : qv::output_need(fem).files) files[f.name] = f.bytes;
    qv::reset_model_state();
    return files;
  };
  const auto none = [](qv::FemGlobalModule&) {};
  // One zone of a one-cell mesh: the zone line (68), 4 nodes of 50, 2 elements of 38.
  constexpr std::uint64_t zone = 68 + 4 * 50 + 2 * 38;
  constexpr std::uint64_t vheader = 23;  // the header record
  struct Schedule {
    int ncycle, itervec;
    std::uint64_t zones;
  };
  const std::vector<Schedule> zones = {
      {1, 5, 1}, {12, 5, 4}, {11, 5, 3}, {10, 3, 4}, {12, 11, 2}, {12, 1, 12}, {12, 0, 2}, {12, -3, 2},
      {3, 2147483647, 2}, {3, -2147483647 - 1, 2},
  };
  for (const Schedule& z : zones) {
    SCOPED_TRACE("ncycle " + std::to_string(z.ncycle) + ", itervec " + std::to_string(z.itervec));
    EXPECT_EQ(need_of_counts(z.ncycle, z.itervec, none).at("V.PLT"), vheader + z.zones * zone);
  }
  // A surface snapshot of 2 nodes: the time record (31) and two of 50.
  constexpr std::uint64_t block = 31 + 2 * 50;
  const std::vector<std::pair<int, std::uint64_t>> blocks = {{1, 1},     {50, 1},    {51, 2},    {101, 3},
                                                              {3001, 61}, {3025, 61}, {3026, 62}, {3051, 63}};
  for (const auto& [ncycle, n] : blocks) {
    SCOPED_TRACE("ncycle " + std::to_string(ncycle));
    EXPECT_EQ(need_of_counts(ncycle, 1, none).at("XY_FEM.DAT"), n * block);
  }
  // No steps: only the start-up files, and a signal table of 2*ncycle+1 rows
  // of 65 bytes while that is positive.
  for (const int ncycle : {0, -1, -5}) {
    const std::map<std::string, std::uint64_t> files = need_of_counts(ncycle, 1, none);
    EXPECT_EQ(files.size(), 3U);
    EXPECT_EQ(files.at("INPUTSIGNAL.DAT"), ncycle == 0 ? 65U : 0U);
    EXPECT_EQ(files.at("ID.dat"), 4U * 30U);
  }
  // Sections and gauges below 1: no field records, a gauge record of ti alone.
  const std::map<std::string, std::uint64_t> empty = need_of_counts(2, 1, [](qv::FemGlobalModule& f) {
    f.nxmov = -1;
    f.nopress = -4;
  });
  EXPECT_EQ(empty.at("PHIT.dat"), 0U);
  EXPECT_EQ(empty.at("PRESS.dat"), 2U * 16U);
  // The largest counts saturate instead of wrapping.
  const std::map<std::string, std::uint64_t> huge = need_of_counts(1073741823, 1, [](qv::FemGlobalModule& f) {
    f.nxmov = 2147483646;
    f.nymov = 2147483646;
  });
  EXPECT_EQ(huge.at("PHIT.dat"), UINT64_MAX);
}

}  // namespace
