// input_femdata in process: the model state it builds.
#include "simulation/input_femdata.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/available_memory.hpp"
#include "runtime/fatal.hpp"
#include "runtime/format.hpp"
#include "runtime/free_disk_space.hpp"
#include "model/fem_globalmodule.hpp"
#include "simulation/memory_need.hpp"
#include "simulation/method_code.hpp"
#include "simulation/output_names.hpp"
#include "simulation/output_need.hpp"
#include "simulation/write_continuation.hpp"
#include "support/testsupport.hpp"
#include "startup_support.hpp"

namespace {

using qvtest::expect_rejected;
using qvtest::good_series;
using qvtest::Rejected;
using qvtest::Settings;
using qvtest::snapshot;

class InputFemdata : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  void SetUp() override { qv::reset_model_state(); }
  void TearDown() override { qv::reset_model_state(); }
  qv::FemGlobalModule& run(const Settings& s) {
    qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
    qv::input_femdata();
    return qv::fem_globalmodule();
  }
};

TEST_F(InputFemdata, NewRunState) {
  Settings s;
  s.length = "3.0";
  s.nx = "4";
  s.nz = "2";
  s.method = "1";
  s.ncycle = "2";
  s.probes = "3 1.0 0.5";
  s.press = {"1.0 -0.5", "2.5 -0.25"};
  qv::FemGlobalModule& fem = run(s);
  for (int j = 1; j <= 5; ++j) {
    EXPECT_EQ(fem.x(j), 0.75 * (j - 1));
    EXPECT_EQ(fem.eta(j), 0.0);
    EXPECT_EQ(fem.fps(j), 0.0);
    EXPECT_EQ(fem.v1(j), 0.0);
    EXPECT_EQ(fem.v2(j), 0.0);
    EXPECT_EQ(fem.bcdof(j), 3 * j);
  }
  EXPECT_EQ(fem.initdx, 0.75);
  EXPECT_EQ(fem.pp.size(), 15);
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(fem.pp(n), 0.0);
  EXPECT_EQ(fem.node, 15);
  EXPECT_EQ(fem.element, 16);
  EXPECT_EQ(fem.elenod.rows(), 16);
  EXPECT_EQ(fem.coord.rows(), 15);
  EXPECT_EQ(fem.nfps, 5);
  EXPECT_EQ(fem.nfps1, 5);
  EXPECT_EQ(fem.meth, "LAN");
  EXPECT_EQ(fem.tmeth, "RK4");
  EXPECT_EQ(fem.hotstart, "Y");
  EXPECT_EQ(fem.timeseries, "N");
  EXPECT_EQ(fem.smooth.view(), "NO  ");
  EXPECT_EQ(fem.dirch.view(), "N   ");
  EXPECT_EQ(fem.neum, "N");
  EXPECT_EQ(fem.extra4mlpg, "N");
  EXPECT_EQ(fem.slopeab, 10000.0);
  EXPECT_EQ(fem.slopedb, 10000.0);
  EXPECT_EQ(fem.g, 9.81);
  EXPECT_EQ(fem.wbeach, 2.5);
  EXPECT_EQ(fem.def, 0.25);
  EXPECT_EQ(fem.amp, 0.5);
  EXPECT_EQ(fem.smit, 5);
  EXPECT_EQ(fem.itec, 1);
  EXPECT_EQ(fem.ti, 0.0);
  EXPECT_EQ(fem.t, 1);
  EXPECT_EQ(fem.selfstarter, 3);
  EXPECT_FALSE(qv::abm_storage().oldfps.allocated());
  EXPECT_EQ(fem.inpvel.size(), 5);
  // The period is derived again and then doubled for the ramp.
  EXPECT_EQ(fem.wp, 2.0 * (static_cast<double>(6.28f) / 2.5));
  EXPECT_EQ(fem.nopress, 2);
  EXPECT_EQ(fem.xpress(2), 2.5);
  EXPECT_EQ(fem.ypress(2), -0.25);
  ASSERT_EQ(fem.xwp.size(), 3);
  EXPECT_EQ(fem.xwp(1), 1.0);
  EXPECT_EQ(fem.xwp(2), 1.5);
  EXPECT_EQ(fem.xwp(3), 2.0);
  EXPECT_EQ(fem.ywp.rows(), 3);
  EXPECT_EQ(fem.fnr.size(), 2);
  EXPECT_EQ(fem.fnr(1), 0.0);
  EXPECT_EQ(std::string(fem.filename.trimmed()), "tiny");
  EXPECT_EQ(std::string(fem.ofile.trimmed()), "tiny bvout.dat");
  EXPECT_EQ(std::string(fem.prfile.trimmed()), "tiny PRESS.dat");
}

// "ABM" allocates the history, cleared, and starts its predictor-corrector
// at step 5.
TEST_F(InputFemdata, AdamsBashforthMoultonHistory) {
  Settings s;
  s.nx = "4";
  s.nz = "2";
  s.method = "1";
  s.ncycle = "7";
  s.tmeth = "ABM";
  qv::FemGlobalModule& fem = run(s);
  const qv::AbmStorage& abm = qv::abm_storage();
  EXPECT_EQ(fem.tmeth, "ABM");
  EXPECT_EQ(fem.selfstarter, 5);
  EXPECT_EQ(abm.prev, 0);
  for (const qv::Array2<double>* h : {&abm.oldfps, &abm.oldv1, &abm.oldv2}) {
    ASSERT_EQ(h->rows(), 5);
    ASSERT_EQ(h->cols(), 3);
    for (int i = 1; i <= 5; ++i) {
      for (int k = 1; k <= 3; ++k) EXPECT_EQ((*h)(i, k), 0.0);
    }
  }
  for (const qv::Array1<double>* a : {&abm.curps, &abm.ips, &abm.xco, &abm.yco}) EXPECT_EQ(a->size(), 5);
}

TEST_F(InputFemdata, SlopeRecordIsReadWhenTheDepthsDiffer) {
  Settings s;
  s.depths = "1.0 0.5";
  s.slopes = "0.5 1.0 1.5 1.8";
  qv::FemGlobalModule& fem = run(s);
  EXPECT_EQ(fem.h0, 0.5);
  EXPECT_EQ(fem.slopeab, 0.5);
  EXPECT_EQ(fem.slopebb, 1.0);
  EXPECT_EQ(fem.slopecb, 1.5);
  EXPECT_EQ(fem.slopedb, 1.8);
  EXPECT_EQ(fem.noxwp, 3);
}

// Time-series mode: the period comes from record 10, the file name from
// record 11, and the clock is back at the start once the table is built.
TEST_F(InputFemdata, TimeSeriesSettings) {
  std::string series = "3\n-0.5 0.0\n1.0 0.1\n9.0 0.2\n";
  qvtest::write_file(dir.file("paddle.dat"), series);
  Settings s;
  s.series("paddle.dat", "2.0");
  s.ncycle = "6";
  qv::FemGlobalModule& fem = run(s);
  EXPECT_EQ(fem.omg, static_cast<double>(6.28f) / 2.0);
  EXPECT_EQ(fem.timeseries, "Y");
  EXPECT_EQ(std::string(fem.ifile.trimmed()), "paddle.dat");
  EXPECT_EQ(fem.inpvel.size(), 13);
  EXPECT_EQ(fem.ti, 0.0);
  EXPECT_EQ(fem.t, 1);
}

// The macOS records read their settings from "FEMINPUT.DAT"; the Linux
// ones from "FEMINPUT.dat".  Both files lie in the folder, with different
// tank lengths, and each platform reads its own; the messages name the file.
TEST_F(InputFemdata, EachPlatformReadsItsOwnSettingsFile) {
  Settings linux_settings, macos_settings;
  linux_settings.length = "2.0";
  macos_settings.length = "3.0";
  qvtest::write_file(dir.file("FEMINPUT.dat"), linux_settings.text());
  qvtest::write_file(dir.file("FEMINPUT.DAT"), macos_settings.text());
  struct Case {
    qv::Platform platform;
    const char* name;
    double l;
  };
  for (const Case& c : {Case{qv::Platform::linux_records, "FEMINPUT.dat", 2.0},
                        Case{qv::Platform::macos_records, "FEMINPUT.DAT", 3.0}}) {
    qv::reset_model_state();
    qv::fem_globalmodule().platform = c.platform;
    EXPECT_EQ(qv::settings_file_name(), c.name);
    qv::input_femdata();
    EXPECT_EQ(qv::fem_globalmodule().l, c.l) << c.name;
  }
  // A rejected setting and a missing file are reported under the platform's name.
  Settings bad;
  bad.length = "0";
  qvtest::write_file(dir.file("FEMINPUT.DAT"), bad.text());
  qv::reset_model_state();
  qv::fem_globalmodule().platform = qv::Platform::macos_records;
  const std::string rejected = qvtest::fatal_message([] { qv::input_femdata(); });
  EXPECT_NE(rejected.find("FEMINPUT.DAT record 8: l = 0"), std::string::npos) << rejected;
  std::remove(dir.file("FEMINPUT.DAT").c_str());
  qv::reset_model_state();
  qv::fem_globalmodule().platform = qv::Platform::macos_records;
  const std::string missing = qvtest::fatal_message([] { qv::input_femdata(); });
  EXPECT_NE(missing.find("FEMINPUT.DAT"), std::string::npos) << missing;
  EXPECT_FALSE(qvtest::file_exists(dir.file("FEMINPUT.DAT")));
}

// Start-up decides the bed profile once: the raised part runs on to the wall
// when slopecb is, to the last bit, the wall node's abscissa x(nx+1) =
// (nx*l)/nx.  With nx = 3 and l = 1.6 that abscissa is 1.6000000000000003,
// so a slopecb written as the tank length does not reach the wall.
TEST_F(InputFemdata, StartUpDecidesTheBedCase) {
  struct Case {
    const char* name;
    std::string depths, slopes;
    qv::BedCase want;
  };
  const Case cases[] = {
      {"flat bed", "1.0 1.0", "", qv::BedCase::down_slope},
      {"slopecb at the wall node", "1.0 0.5", "0.2 0.6 1.6000000000000003 1.0", qv::BedCase::to_wall},
      {"slopecb the tank length, a bit short of the wall node", "1.0 0.5", "0.2 0.6 1.6 1.0",
       qv::BedCase::down_slope},
      {"slopecb inside the tank", "1.0 0.5", "0.2 0.6 1.2 1.5", qv::BedCase::down_slope},
  };
  Settings s;
  s.length = "1.6";
  s.nx = "3";
  for (const Case& c : cases) {
    qv::reset_model_state();
    s.depths = c.depths;
    s.slopes = c.slopes;
    const qv::FemGlobalModule& fem = run(s);
    ASSERT_EQ(fem.x(4), 0x1.999999999999bp+0) << c.name;
    EXPECT_EQ(fem.bedcase, c.want) << c.name;
  }
}

// The names of the files in a folder.
std::set<std::string> files_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The message of the Fatal that a start-up against the limit raises, or ""
// when it goes through.
std::string start_up_message(const Settings& s, const rt::MemoryLimit& limit) {
  qvtest::write_file("FEMINPUT.dat", s.text());
  qv::reset_model_state();
  try {
    qv::input_femdata(limit);
  } catch (const rt::Fatal& e) {
    return e.what();
  }
  return "";
}

// Counts whose arrays need more memory than a machine may have, against
// a given limit of 1 GB: each is rejected at its record, before any array is
// allocated or any file written, naming the settings and both byte counts.
TEST_F(InputFemdata, CountsWhoseArraysExceedTheMemoryLimit) {
  struct Case {
    const char* what;
    std::function<void(Settings&)> change;
    std::vector<std::string> message;
  };
  const rt::MemoryLimit limit{1000000000, "the test limit"};
  const std::vector<Case> cases = {
      // 2*ncycle+1 = 2147483647 entries of inpeta, inpvel and inpacc.
      {"signal table", [](Settings& s) { s.ncycle = "1073741823"; },
       {"FEMINPUT.dat record 12: ncycle = 1073741823: the wave-maker signal table and its working arrays need "
        "51539607528 bytes, more than the 1000000000 bytes of memory the run can have (the test limit)"}},
      // 200000001 entries of the three tables, the target times, the grid
      // displacements and the spline's four work arrays (one entry more).
      {"time-series signal", [](Settings& s) { s.series("series.dat"); s.ncycle = "100000000"; },
       {"record 12: ncycle = 100000000", "need 14400000104 bytes"}},
      {"mesh of 40 by 10000 cells", [](Settings& s) { s.nx = "40"; s.nz = "10000"; },
       {"record 19: nx = 40, nz = 10000", "more than the 1000000000 bytes"}},
      // 3 sections, 2e9 points: secx, secy and the seven point arrays.
      {"sections of 2e9 points", [](Settings& s) { s.sections = "0.5 1.5 2 2000000000"; },
       {"record 24: nxmov = 2, nymov = 2000000000: the output sections need 160000000024 bytes"}},
      {"sections of 2^31-1", [](Settings& s) { s.sections = "0.5 1.5 2147483646 5"; },
       {"record 24: nxmov = 2147483646, nymov = 5"}},
      {"2^31-2 pressure gauges", [](Settings& s) { s.nopress = "2147483646"; },
       {"record 25: nopress = 2147483646: the pressure gauges need"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir scratch;
    qvtest::write_file(scratch.file("series.dat"), "2\n-1.0 0.0\n1.0e9 1.0\n");
    Settings s;
    c.change(s);
    const std::string m = start_up_message(s, limit);
    for (const std::string& want : c.message) EXPECT_NE(m.find(want), std::string::npos) << want << "\n" << m;
    EXPECT_EQ(files_in(scratch.path()), (std::set<std::string>{"FEMINPUT.dat", "series.dat"}));
    EXPECT_FALSE(qv::fem_globalmodule().coord.allocated());
  }
}

// Every count fits on its own, but not all arrays together: the whole run is
// checked before its summary is written, and a need equal to the limit fits.
TEST_F(InputFemdata, WholeRunIsCheckedAgainstTheLimit) {
  Settings s;
  s.nx = "40";
  s.nz = "100";
  s.sections = "0.5 1.5 2 100000";
  s.press.assign(20000, "1.0 -0.5");
  ASSERT_EQ(start_up_message(s, rt::available_memory()), "");
  const qv::MemoryNeed need = qv::memory_need(qv::fem_globalmodule());
  const std::uint64_t total = need.total();
  std::filesystem::remove(dir.file("tiny INFO.dat"));
  std::filesystem::remove(dir.file("INPUTSIGNAL.DAT"));

  const std::string m = start_up_message(s, rt::MemoryLimit{total - 1, "the test limit"});
  EXPECT_EQ(m, "FEMINPUT.dat: ncycle = 0, nx = 40, nz = 100, nxmov = 2, nymov = 100000, nopress = 20000, "
               "noxwp = 3: the arrays of the run need " + std::to_string(total) + " bytes, more than the " +
               std::to_string(total - 1) + " bytes of memory the run can have (the test limit)");
  EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"FEMINPUT.dat"});
  EXPECT_EQ(start_up_message(s, rt::MemoryLimit{total, "the test limit"}), "");
}

// The message of the Fatal that a start-up against the given free space
// raises, or "" when it goes through; replies for a continuation.
std::string start_up_message(const Settings& s, const rt::DiskSpace& disk, const std::string& answers = "") {
  qvtest::write_file("FEMINPUT.dat", s.text());
  qv::reset_model_state();
  rt::InFile in = rt::InFile::from_text("standard input", answers);
  try {
    qvtest::capture_stdout([&] { qv::input_femdata(rt::available_memory(), disk, in); });
  } catch (const rt::Fatal& e) {
    return e.what();
  }
  return "";
}

// A run whose files need more than the free space is refused before it
// writes any file, naming its counts, the bytes its files need (and the
// largest of them) and the space; a need equal to the space fits.  Sections
// of 10^6 + 1 points write 363 MB a step to the field file.
TEST_F(InputFemdata, FilesThatDoNotFitTheFreeSpaceAreRefused) {
  // Records changed from the defaults (nullptr: kept), the number of
  // pressure gauges and a continuation's replies.
  struct Case {
    const char* what;
    const char* ncycle;
    const char* sections;
    const char* cells;  // nx and nz
    const char* rec14;
    std::size_t gauges;
    std::string answers;
  };
  const std::vector<Case> cases = {
      {"sections of 10^6 intervals, 30 steps", "30", "0.5 1.5 1000000 3", nullptr, nullptr, 1, ""},
      {"many gauges", "200", nullptr, nullptr, nullptr, 5000, ""},
      {"a fine mesh written at every step", "100", nullptr, "400", "0.0 1.0 1", 1, ""},
      {"a continuation of 40 steps", nullptr, nullptr, nullptr, nullptr, 1, "tiny\n40\n"},
  };
  const auto change = [](const Case& c, Settings& s) {
    if (c.ncycle != nullptr) s.ncycle = c.ncycle;
    if (c.sections != nullptr) s.sections = c.sections;
    if (c.cells != nullptr) s.nx = s.nz = c.cells;
    if (c.rec14 != nullptr) s.rec14 = c.rec14;
    s.press.assign(c.gauges, s.press.front());
    if (!c.answers.empty()) s.start = "2";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir scratch;
    Settings s;
    if (!c.answers.empty()) {
      // The run continued: one step of the same settings.
      Settings first = s;
      first.ncycle = "1";
      ASSERT_EQ(start_up_message(first, rt::DiskSpace{}), "");
      qv::write_continuation();
      qv::reset_model_state();
      for (const auto& [name, text] : snapshot(scratch.path())) {
        if (name != "FEMINPUT.dat" && name != "tiny .CON") std::filesystem::remove(scratch.file(name));
      }
    }
    change(c, s);
    ASSERT_EQ(start_up_message(s, rt::DiskSpace{}, c.answers), "");
    const qv::OutputNeed need = qv::output_need(qv::fem_globalmodule());
    const std::uint64_t total = need.total();
    const qv::OutputFile largest = need.largest();
    const std::set<std::string> inputs =
        c.answers.empty() ? std::set<std::string>{"FEMINPUT.dat"} : std::set<std::string>{"FEMINPUT.dat", "tiny .CON"};
    for (const std::string& name : files_in(scratch.path())) {
      if (inputs.count(name) == 0) std::filesystem::remove(scratch.file(name));
    }
    const qv::FemGlobalModule& fem = qv::fem_globalmodule();
    const std::string counts = "FEMINPUT.dat: ncycle = " + std::to_string(fem.ncycle) + ", nx = " +
                               std::to_string(fem.nx) + ", nz = " + std::to_string(fem.nz) + ", itervec = " +
                               std::to_string(fem.itervec) + ", nxmov = " + std::to_string(fem.nxmov) +
                               ", nymov = " + std::to_string(fem.nymov) + ", nopress = " +
                               std::to_string(fem.nopress) + ", noxwp = 3";

    const std::string m = start_up_message(s, rt::DiskSpace{total - 1, "the test space"}, c.answers);
    EXPECT_EQ(m, counts + ": the files of the run need " + std::to_string(total) + " bytes ('" + largest.name +
                     "' " + std::to_string(largest.bytes) + " of them), more than the " +
                     std::to_string(total - 1) + " bytes of the test space");
    EXPECT_EQ(files_in(scratch.path()), inputs);
    EXPECT_FALSE(qv::fem_globalmodule().coord.allocated());
    EXPECT_EQ(start_up_message(s, rt::DiskSpace{total, "the test space"}, c.answers), "");
  }
}

// The largest file of 30 steps, by hand: the field file of 10^6 + 1
// sections of 3 points in records of 121 bytes; the gauge file of 15001
// values, 15 columns each, in 501 records; the mesh file of 30 zones of
// 401^2 nodes (50 bytes) and 320000 elements (38 bytes), with the zone
// lines (68 bytes) and its header (23).
TEST_F(InputFemdata, LargestFilesByHand) {
  struct Case {
    std::map<std::size_t, const char*> records;  // of the settings file, from 1, replaced
    std::size_t gauges;
    const char* file;
    std::uint64_t bytes;
  };
  const std::vector<Case> cases = {
      {{{24, "0.5 1.5 1000000 3"}}, 1, "tiny PHIT.dat", 30ULL * 1000001 * 3 * 121},
      {{}, 5000, "tiny PRESS.dat", 30ULL * (15001 * 15 + 501)},
      {{{18, "400"}, {19, "400"}}, 1, "tiny V.PLT", 23 + 30ULL * (68 + 401ULL * 401 * 50 + 320000ULL * 38)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Settings s;
    s.ncycle = "30";
    s.rec14 = "0.0 1.0 1";
    s.press.assign(c.gauges, s.press.front());
    std::vector<std::string> lines = qvtest::lines_of(s.text());
    for (const auto& [record, text] : c.records) lines.at(record - 1) = text;
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    qvtest::write_file("FEMINPUT.dat", text);
    qv::reset_model_state();
    rt::InFile none = rt::InFile::from_text("standard input", "");
    qvtest::capture_stdout([&] { qv::input_femdata(rt::available_memory(), rt::DiskSpace{}, none); });
    const qv::OutputFile largest = qv::output_need(qv::fem_globalmodule()).largest();
    EXPECT_EQ(largest.name, c.file);
    EXPECT_EQ(largest.bytes, c.bytes);
  }
}

// Against the real free space of the working folder: a run of 10^7 steps
// with 10^7 section points (12 PB of field records, 0.6 GB of arrays) is
// refused, naming the folder.
TEST_F(InputFemdata, FilesBeyondTheRealFreeSpaceAreRefused) {
  Settings s;
  s.ncycle = "10000000";
  s.sections = "0.5 1.5 99999 100";
  qvtest::write_file("FEMINPUT.dat", s.text());
  qv::reset_model_state();
  std::string m;
  qvtest::capture_stdout([&m] { m = qvtest::fatal_message([] { qv::input_femdata(); }); });
  const std::string folder = std::filesystem::current_path().string();
  EXPECT_NE(m.find("FEMINPUT.dat: ncycle = 10000000, "), std::string::npos) << m;
  EXPECT_NE(m.find("('tiny PHIT.dat' 12100000000000000 of them)"), std::string::npos) << m;
  EXPECT_NE(m.find("bytes of the free space of the file system of the folder '" + folder + "'"), std::string::npos)
      << m;
  EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"FEMINPUT.dat"});
}

// ---------------------------------------------------------------- continuation

// A value as an ES15.5 field of the continuation file holds it.
double as_written(const double v) { return std::stod(rt::format("(ES15.5)", v)); }

// The console replies of a continuation run.
rt::InFile replies(const std::string& text) { return rt::InFile::from_text("standard input", text); }

// A new run of the given settings, whose state the caller changes before
// writing its continuation file; returns that state.
qv::FemGlobalModule& previous_run(const Settings& s) {
  qvtest::write_file("FEMINPUT.dat", s.text());
  qv::reset_model_state();
  qv::input_femdata();
  return qv::fem_globalmodule();
}

// A continuation run of the given settings (start mode 2) with the console
// replies; returns its console output.
std::string continue_run(Settings s, const std::string& answers) {
  s.start = "2";
  qvtest::write_file("FEMINPUT.dat", s.text());
  qv::reset_model_state();
  rt::InFile in = replies(answers);
  return qvtest::capture_stdout([&in] { qv::input_femdata(rt::available_memory(), in); });
}

// A continuation run takes the header and the surface from the continuation
// file, the name and the step count from the console, and the rest from
// records 7 on of the settings file, where the file's copies lose: here the
// settings file's tank length, cells, time step, method and run name all
// differ from the file's.  It prints nothing but the two prompts, writes its
// run summary under the N name and leaves the previous run's alone.  "ABM"
// restores the history levels in place of the velocities and runs its
// predictor-corrector from step 1.
TEST_F(InputFemdata, ContinuationMergesTheFileTheConsoleAndTheSettings) {
  for (const char* tmeth : {"RK4", "ABM"}) {
    SCOPED_TRACE(tmeth);
    qvtest::ScratchDir scratch;
    Settings s;
    s.length = "3.0";
    s.nx = "4";
    s.nz = "2";
    s.method = "1";
    s.ncycle = "2";
    s.dt = "0.25";
    s.tmeth = tmeth;
    qv::FemGlobalModule& before = previous_run(s);
    const std::string summary = qvtest::read_file("tiny INFO.dat");
    // The wall's node stays at the tank length.
    const auto abscissa = [](const int j) { return j == 5 ? 3.0 : 0.76 * (j - 1) + 0.001 * j; };
    for (int j = 1; j <= 5; ++j) {
      before.x(j) = abscissa(j);
      before.eta(j) = 0.0125 * j;
      before.fps(j) = -0.03 * j;
      before.v1(j) = 0.5 * j;
      before.v2(j) = -0.25 * j;
    }
    qv::AbmStorage& abm = qv::abm_storage();
    if (std::string(tmeth) == "ABM") {
      for (int j = 1; j <= 5; ++j) {
        for (int k = 1; k <= 3; ++k) {
          abm.oldfps(j, k) = 10.0 * j + k;
          abm.oldv1(j, k) = -0.5 * k;
          abm.oldv2(j, k) = 0.001 * k * j;
        }
      }
    }
    before.ti = 1.25;
    qv::write_continuation();

    Settings c = s;
    c.length = "9.0";
    c.nx = "7";
    c.dt = "0.3";
    c.method = "2";
    c.ncycle = "99";
    c.name = "other";
    c.alpha = "2.0";
    c.probes = "2 1.0 0.25";
    const std::string out = continue_run(c, "tiny\n5\n");
    EXPECT_EQ(out, " ENTER THE FILENAME OF THE PREVIOUS RUN\n NUMBER OF CYCLE\n");
    const qv::FemGlobalModule& fem = qv::fem_globalmodule();
    EXPECT_EQ(fem.l, 3.0);
    EXPECT_EQ(fem.nx, 4);
    EXPECT_EQ(fem.dt, 0.25);
    EXPECT_EQ(fem.meth, "LAN");
    EXPECT_EQ(fem.inti, 1.25);
    EXPECT_EQ(fem.ti, 1.25);
    EXPECT_EQ(fem.t, 1);
    EXPECT_EQ(fem.ncycle, 5);
    EXPECT_EQ(fem.inpvel.size(), 11);
    EXPECT_EQ(fem.initdx, 0.75);
    EXPECT_EQ(fem.alpha, 2.0);
    EXPECT_EQ(fem.tmeth, tmeth);
    EXPECT_EQ(fem.noxwp, 2);
    EXPECT_EQ(fem.xwp(2), 1.25);
    EXPECT_FALSE(fem.hotstart == "Y");
    EXPECT_EQ(fem.bcdof(5), 15);
    EXPECT_EQ(std::string(fem.filename.trimmed()), "tiny");
    const std::vector<std::string> names = {"tiny Nbvout.dat", "tiny Nbveta.dat", "tiny NV.PLT",   "tiny Nout.dat",
                                            "tiny NWPRES.dat", "tiny NPHIT.dat",  "tiny NINFO.dat", "tiny NPRESS.dat"};
    EXPECT_EQ((std::vector<std::string>{qv::file_name(fem.ofile), qv::file_name(fem.efile), qv::file_name(fem.vecfile),
                                        qv::file_name(fem.npfile), qv::file_name(fem.prefile), qv::file_name(fem.pfile),
                                        qv::file_name(fem.yfile), qv::file_name(fem.prfile)}),
              names);
    // The surface as the ES15.5 fields hold it.
    for (int j = 1; j <= 5; ++j) {
      EXPECT_EQ(fem.x(j), as_written(abscissa(j))) << j;
      EXPECT_EQ(fem.eta(j), as_written(0.0125 * j)) << j;
      EXPECT_EQ(fem.fps(j), as_written(-0.03 * j)) << j;
    }
    if (std::string(tmeth) == "ABM") {
      EXPECT_EQ(fem.selfstarter, 1);
      EXPECT_EQ(abm.prev, 0);
      for (int j = 1; j <= 5; ++j) {
        EXPECT_EQ(fem.v1(j), 0.0);
        for (int k = 1; k <= 3; ++k) {
          EXPECT_EQ(abm.oldfps(j, k), 10.0 * j + k);
          EXPECT_EQ(abm.oldv1(j, k), -0.5 * k);
          EXPECT_EQ(abm.oldv2(j, k), as_written(0.001 * k * j));
        }
      }
    } else {
      EXPECT_EQ(fem.selfstarter, 6);
      for (int j = 1; j <= 5; ++j) {
        EXPECT_EQ(fem.v1(j), 0.5 * j);
        EXPECT_EQ(fem.v2(j), -0.25 * j);
      }
    }
    EXPECT_NE(qvtest::read_file("tiny NINFO.dat").find(" LENGTH OF THE TANK   3.00000000000000     \n"),
              std::string::npos);
    EXPECT_EQ(qvtest::read_file("tiny INFO.dat"), summary);
    // The signal table starts at the saved time.
    EXPECT_EQ(qvtest::read_file("INPUTSIGNAL.DAT").substr(0, 16), "      1.25000000");
  }
}

// Ten steps of 0.1 end at the running sum 0.9999999999999999, which the
// header's 15 digits write as 1: the continuation starts at exactly 1.
TEST_F(InputFemdata, TenStepsOfATenthContinueAtExactlyOne) {
  Settings s;
  qv::FemGlobalModule& before = previous_run(s);
  before.ti = 0.0;
  for (int m = 0; m < 10; ++m) before.ti = before.ti + 0.1;
  ASSERT_EQ(before.ti, 0.9999999999999999);
  qv::write_continuation();
  const std::string header = qvtest::read_file("tiny .CON");
  // h, l, def, omg, dt, ti: the sixth value of record 1.
  EXPECT_EQ(qvtest::lines_of(header)[1].substr(49, 24), "   1.00000000000000     ") << header;
  continue_run(s, "tiny\n2\n");
  EXPECT_EQ(qv::fem_globalmodule().inti, 1.0);
  EXPECT_EQ(qvtest::read_file("INPUTSIGNAL.DAT").substr(0, 16), "      1.00000000");
}

// Writing the continuation file and reading it back gives the method and
// the signal mode of the run continued, whatever method code the settings
// file holds.
TEST_F(InputFemdata, ContinuationKeepsTheMethodAndTheSignalMode) {
  qvtest::write_file(dir.file("series.dat"), "2\n-1.0 0.0\n100.0 0.5\n");
  Settings regular_wave;
  regular_wave.nx = "4";
  regular_wave.nz = "2";
  Settings time_series = regular_wave;
  time_series.series("series.dat");
  for (int code = 1; code <= 7; ++code) {
    for (const bool series : {false, true}) {
      SCOPED_TRACE(std::to_string(code) + (series ? " series" : " regular"));
      Settings s = series ? time_series : regular_wave;
      s.method = std::to_string(code);
      previous_run(s).ti = 0.5;
      qv::write_continuation();
      s.method = std::to_string(code % 7 + 1);
      continue_run(s, "tiny\n1\n");
      EXPECT_EQ(qv::fem_globalmodule().meth.view(), qv::Text4(qv::method_name(code)).view());
      EXPECT_EQ(qv::fem_globalmodule().timeseries.view(), series ? "Y   " : "N   ");
    }
  }
}

// Every field of a node record must read as the writer wrote it: the ES15.5
// form of its value, right-aligned in its 15 columns, the three-digit
// exponent without its E included.  Here the writer's own file of a tiny run
// with the elevation field (columns 16-30) of the wall's node replaced.
TEST_F(InputFemdata, NodeFieldsMustBeAsTheWriterWritesThem) {
  struct Case {
    std::string field;
    double eta;  // the elevation read, when the field is accepted
  };
  const double refused = std::nan("");
  const Case cases[] = {
      {"    1.00000-300", 1e-300},  {"    2.50000+100", 2.5e100},  {"   -1.23456E-01", -0.123456},
      {"    0.00000E+00", 0.0},     {"   -0.00000E+00", -0.0},     {"    9.99999E+99", 9.99999e99},
      {"1.23456E-01    ", refused}, {"   1.23456E-01 ", refused},  {"    1.2345E-01 ", refused},
      {"     1.2345E-01", refused}, {"   1.234560E-01", refused},  {"    1.23456e-01", refused},
      {"    1.23456D-01", refused}, {"     1.23456-01", refused},  {"    12.3456E-02", refused},
      {"          0.123", refused}, {"               ", refused},  {"   1.00000E-300", refused},
      {"   +1.23456E-01", refused}, {"    1.23456E-01", 0.123456},
  };
  Settings s;
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.field + "'");
    previous_run(s).ti = 1.5;
    qv::write_continuation();
    std::vector<std::string> lines = qvtest::lines_of(qvtest::read_file("tiny .CON"));
    ASSERT_EQ(lines.back().size(), 75U);
    std::string con;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (k + 1 == lines.size()) lines[k] = lines[k].substr(0, 15) + c.field + lines[k].substr(30);
      con += lines[k] + "\n";
    }
    qvtest::write_file("tiny .CON", con);
    const std::string m = qvtest::fatal_message([] { continue_run(Settings{}, "tiny\n1\n"); });
    if (std::isnan(c.eta)) {
      EXPECT_NE(m.find("continuation file 'tiny .CON' record " + std::to_string(lines.size()) + ": eta(2) = '"),
                std::string::npos)
          << m;
      EXPECT_NE(m.find("columns 16-30 must hold a number in the ES15.5 form of the writer"), std::string::npos) << m;
    } else {
      ASSERT_EQ(m, "");
      EXPECT_EQ(qv::fem_globalmodule().eta(2), c.eta);
      EXPECT_EQ(std::signbit(qv::fem_globalmodule().eta(2)), std::signbit(c.eta));
    }
  }
}

// The bed case of a continuation is decided against the wall abscissa
// (nx*l)/nx of the file's tank length, written to 15 digits, not against the
// six digits of the last node record: with nx = 3 and l = 1.6 the wall node
// lies at 1.6000000000000003, which the node record holds as 1.6.
TEST_F(InputFemdata, ContinuationDecidesTheBedCaseOnTheTankLength) {
  Settings s;
  s.length = "1.6";
  s.nx = "3";
  s.depths = "1.0 0.5";
  s.slopes = "0.2 0.6 1.6000000000000003 1.0";
  ASSERT_EQ(previous_run(s).bedcase, qv::BedCase::to_wall);
  qv::write_continuation();
  continue_run(s, "tiny\n1\n");
  const qv::FemGlobalModule& fem = qv::fem_globalmodule();
  ASSERT_EQ(fem.x(4), 1.6);
  EXPECT_EQ(fem.bedcase, qv::BedCase::to_wall);
  EXPECT_EQ(fem.h0, 0.5);
  EXPECT_EQ(fem.slopecb, 1.6000000000000003);
}

// Every value that the continuation file carries wins over the settings
// file's copy, for a regular wave and for a time series: here the settings
// file differs from the file in each of them.  The settings file's own
// depths differ, so it holds a bed record, which is read although the run
// continued had a flat bed; the bed, amp, itervec and the probes come from
// it.
TEST_F(InputFemdata, EveryCarriedValueComesFromTheContinuationFile) {
  qvtest::write_file(dir.file("series.dat"), "2\n-1.0 0.0\n100.0 0.5\n");
  for (const bool series : {false, true}) {
    SCOPED_TRACE(series ? "time series" : "regular wave");
    Settings s;
    s.length = "3.0";
    s.nx = "4";
    s.nz = "2";
    s.method = "1";
    s.dt = "0.25";
    s.rec14 = "0.25 2.5 10";
    s.smiter = "4";
    s.lbeach = "1.5";
    s.gauges = "0.0 0.5 1.0 1.5 2.0 2.5";
    if (series) s.series("series.dat", "2.0");
    previous_run(s).ti = 0.75;
    qv::write_continuation();

    Settings c = s;
    c.depths = "0.8 1.0";
    c.slopes = "0.5 1.0 2.0 2.5";
    c.length = "2.6";
    c.nx = "5";
    c.nz = "3";
    c.dt = "0.2";
    c.rec14 = "0.5 3.5 7";
    c.smiter = "7";
    c.method = "5";
    c.lbeach = "-1.0";
    c.gauges = "0.1 0.2 0.3 0.4 0.5 0.6";
    c.probes = "2 1.0 0.25";
    if (series) {
      c.series("series.dat", "3.0");
    } else {
      c.rec10 = "0.125 0.75";
      c.rec11 = "3.5";
    }
    continue_run(c, "tiny\n2\n");
    const qv::FemGlobalModule& fem = qv::fem_globalmodule();
    // In time-series mode 6.28/wp of the run continued, as the header's 15
    // digits hold it.
    const double omg = series ? 3.14000010490417 : 2.5;
    EXPECT_EQ(fem.h, 1.0);
    EXPECT_EQ(fem.l, 3.0);
    EXPECT_EQ(fem.def, series ? 0.0 : 0.25);
    EXPECT_EQ(fem.omg, omg);
    EXPECT_EQ(fem.wbeach, omg);
    EXPECT_EQ(fem.wp, 2.0 * (static_cast<double>(6.28f) / omg));  // doubled by the signal table
    EXPECT_EQ(fem.dt, 0.25);
    EXPECT_EQ(fem.inti, 0.75);
    EXPECT_EQ(fem.smiter, 4);
    EXPECT_EQ(fem.smit, 4);
    EXPECT_EQ(fem.nx, 4);
    EXPECT_EQ(fem.nz, 2);
    EXPECT_EQ(fem.node, 15);
    EXPECT_EQ(fem.bcdof(5), 15);
    EXPECT_EQ(fem.fnr.size(), 2);
    EXPECT_EQ((std::vector<double>{fem.xwp0, fem.xwp1, fem.xwp2, fem.xwp3, fem.xwp4, fem.xwp5}),
              (std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0, 2.5}));
    EXPECT_EQ(fem.startdata, 0.25);
    EXPECT_EQ(fem.enddata, 2.5);
    EXPECT_EQ(fem.lbeach, 1.5);
    EXPECT_EQ(fem.initdx, 0.75);
    EXPECT_EQ(fem.meth, "LAN");
    // From the settings file.
    EXPECT_EQ(fem.h0, 1.0);
    EXPECT_EQ((std::vector<double>{fem.slopeab, fem.slopebb, fem.slopecb, fem.slopedb}),
              (std::vector<double>{0.5, 1.0, 2.0, 2.5}));
    EXPECT_EQ(fem.itervec, 7);
    if (!series) {
      EXPECT_EQ(fem.amp, 0.75);
    }
    EXPECT_EQ(fem.noxwp, 2);
    EXPECT_EQ(fem.xwp(2), 1.25);
  }
}

// ---------------------------------------------------------------- continuation runs end to end

// The continuation file of a run of the default settings (one cell, "FEM",
// regular wave, no beach) that ended at t = 1.5: three header records, then
// one node record per surface node.
struct TinyContinuation {
  std::string first = "1.0 2.0 0.25 2.5 0.5 1.5 5 1 1 0.0 0.5 1.0 1.5 0.25 0.75";
  std::string second = "0.0 1.0 -1.0 2.0";
  std::string third = "FEM  N";
  std::vector<std::string> nodes = {five_values("0.00000E+00", "1.00000E-03"), five_values("2.00000E+00", "-1.00000E-03")};

  static std::string five_values(const std::string& x, const std::string& eta) {
    std::string r;
    for (const std::string& v : {x, eta, std::string("2.50000E-02"), std::string("-1.00000E-02"),
                                 std::string("5.00000E-04")}) {
      r += std::string(15 - v.size(), ' ') + v;
    }
    return r;
  }
  std::string text() const {
    std::string t = first + "\n" + second + "\n" + third + "\n";
    for (const std::string& n : nodes) t += n + "\n";
    return t;
  }
};

std::string tiny_con(const std::function<void(TinyContinuation&)>& change = {}) {
  TinyContinuation c;
  if (change) change(c);
  return c.text();
}

// The tiny continuation file with value i (0-based) of a free-format header
// record replaced.
std::string with_header_value(std::string TinyContinuation::*record, const std::size_t i, const std::string& value) {
  return tiny_con([&](TinyContinuation& c) {
    std::vector<std::string> values;
    std::size_t from = 0;
    const std::string& r = c.*record;
    while (from <= r.size()) {
      const std::size_t to = std::min(r.find(' ', from), r.size());
      values.push_back(r.substr(from, to - from));
      from = to + 1;
    }
    values.at(i) = value;
    std::string joined;
    for (const std::string& v : values) joined += (joined.empty() ? "" : " ") + v;
    c.*record = joined;
  });
}

const std::string six_records = "test tank\n\n\nheader line four\n-----\n2\n";

// A continuation run (start mode 2, the previous run's name and three steps
// on the console) that cannot go on: the faults of the continuation file,
// of the settings it is merged with and of the console replies end the run
// before any file is written, naming the file, the record and the value.
TEST(Continuation, FaultsEndTheRunBeforeAnyResultFile) {
  const auto continuation = [](Settings& s) { s.start = "2"; };
  const std::string twelve(180, ' ');
  const std::vector<Rejected> cases = {
      {"a settings file of six records", continuation, {"FEMINPUT.dat record 7", "records 7 on"},
       {{"tiny .CON", tiny_con()}, {"FEMINPUT.dat", six_records}}, "tiny\n3\n"},
      {"a continuation file short of a node record", continuation,
       {"end of file \"tiny .CON\" reading record 5"},
       {{"tiny .CON", tiny_con([](TinyContinuation& c) { c.nodes.pop_back(); })}}, "tiny\n3\n"},
      {"a continuation file without its node records", continuation, {"end of file \"tiny .CON\" reading record 4"},
       {{"tiny .CON", tiny_con([](TinyContinuation& c) { c.nodes.clear(); })}}, "tiny\n3\n"},
      {"twelve-value node records read by RK4", continuation,
       {"continuation file 'tiny .CON' record 4: a node record of 180 columns", "five values in 75 columns"},
       {{"tiny .CON", tiny_con([](TinyContinuation& c) {
          for (std::string& n : c.nodes) n += n.substr(15, 60) + n.substr(15, 45);
        })}},
       "tiny\n3\n"},
      {"five-value node records read by ABM", [](Settings& s) { s.start = "2"; s.tmeth = "ABM"; },
       {"continuation file 'tiny .CON' record 4: a node record of 75 columns", "twelve values in 180 columns"},
       {{"tiny .CON", tiny_con()}}, "tiny\n3\n"},
      {"a node elevation of NaN", continuation, {"continuation file 'tiny .CON' record 5: eta(2) = nan"},
       {{"tiny .CON", tiny_con([](TinyContinuation& c) { c.nodes[1] = TinyContinuation::five_values("2.00000E+00", "NaN"); })}},
       "tiny\n3\n"},
      // The settings file raises the bed to 0.2 under the wall node, which
      // the saved surface lies 0.3 below.
      {"a saved surface below the settings file's raised bed",
       [continuation](Settings& s) {
         continuation(s);
         s.depths = std::string("1.0 0.2");
         s.slopes = std::string("0.5 1.0 2.0 3.0");
       },
       {"continuation file 'tiny .CON' record 5: eta(2) = -0.3", "dry", "depth of the bed there is 0.2"},
       {{"tiny .CON", tiny_con([](TinyContinuation& c) {
          c.nodes[1] = TinyContinuation::five_values("2.00000E+00", "-3.00000E-01");
        })}},
       "tiny\n3\n"},
      {"a depth of -1 in the file", continuation, {"continuation file 'tiny .CON' record 1: h = -1"},
       {{"tiny .CON", tiny_con([](TinyContinuation& c) { c.first.replace(0, 3, "-1."); })}}, "tiny\n3\n"},
      // The header values that a new run's checks refuse, each named with
      // its record and the reason of its own check.
      {"a tank length of 0", continuation, {"'tiny .CON' record 1: l = 0", "the tank length must be"},
       {{"tiny .CON", with_header_value(&TinyContinuation::first, 1, "0.0")}}, "tiny\n3\n"},
      {"a stroke of NaN", continuation, {"'tiny .CON' record 1: def = nan", "the paddle stroke must be"},
       {{"tiny .CON", with_header_value(&TinyContinuation::first, 2, "NaN")}}, "tiny\n3\n"},
      {"a frequency of 0", continuation, {"'tiny .CON' record 1: omg = 0", "the angular frequency"},
       {{"tiny .CON", with_header_value(&TinyContinuation::first, 3, "0.0")}}, "tiny\n3\n"},
      {"a time step of -0.5", continuation, {"'tiny .CON' record 1: dt = -0.5", "the time step must be"},
       {{"tiny .CON", with_header_value(&TinyContinuation::first, 4, "-0.5")}}, "tiny\n3\n"},
      {"an end time of infinity", continuation, {"'tiny .CON' record 1: ti = inf", "the end time of the run"},
       {{"tiny .CON", with_header_value(&TinyContinuation::first, 5, "Infinity")}}, "tiny\n3\n"},
      {"no cells along the tank", continuation, {"'tiny .CON' record 1: nx = 0", "cells along the tank"},
       {{"tiny .CON", with_header_value(&TinyContinuation::first, 7, "0")}}, "tiny\n3\n"},
      {"no cells over the depth", continuation, {"'tiny .CON' record 1: nz = 0", "cells over the depth"},
       {{"tiny .CON", with_header_value(&TinyContinuation::first, 8, "0")}}, "tiny\n3\n"},
      {"a beach of infinite length", continuation, {"'tiny .CON' record 2: lbeach = inf", "the beach length"},
       {{"tiny .CON", with_header_value(&TinyContinuation::second, 2, "Inf")}}, "tiny\n3\n"},
      {"a node spacing of 0", continuation,
       {"'tiny .CON' record 2: initdx = 0", "the initial node spacing must be a finite number greater than 0"},
       {{"tiny .CON", with_header_value(&TinyContinuation::second, 3, "0.0")}}, "tiny\n3\n"},
      {"a node spacing other than l/nx", continuation,
       {"'tiny .CON' record 2: initdx = 1.9999999999999", "must be l/nx = 2 (l = 2, nx = 1 of record 1)"},
       {{"tiny .CON", with_header_value(&TinyContinuation::second, 3, "1.9999999999999")}}, "tiny\n3\n"},
      {"an unknown method in the file", continuation, {"continuation file 'tiny .CON' record 3: meth = 'XYZ'"},
       {{"tiny .CON", tiny_con([](TinyContinuation& c) { c.third = "XYZ N"; })}}, "tiny\n3\n"},
      {"a gauge at the wall of the file's shorter tank", continuation,
       {"continuation file 'tiny .CON' record 1: xwp2 = 1"},
       {{"tiny .CON", tiny_con([](TinyContinuation& c) { c.first.replace(4, 3, "1.0"); })}}, "tiny\n3\n"},
      {"a time series for a regular-wave run", [](Settings& s) { s.start = "2"; s.series("series.dat"); },
       {"FEMINPUT.dat record 9: signal mode = 1", "timeseries = 'N'", "'tiny .CON'"},
       {{"tiny .CON", tiny_con()}, {"series.dat", good_series}}, "tiny\n3\n"},
      // The series starts before a new run's time 0 but after the saved time.
      {"a time series starting after the saved time", [](Settings& s) { s.start = "2"; s.series("series.dat"); },
       {"series.dat", "first sample time 1.6", "start time of the run 1.5"},
       {{"tiny .CON", tiny_con([](TinyContinuation& c) { c.third = "FEM  Y"; })},
        {"series.dat", "2\n1.6 0.0\n9.0 0.1\n"}},
       "tiny\n3\n"},
      {"a step count that overflows the signal table", continuation,
       {"standard input record 2: ncycle = 1073741824"}, {{"tiny .CON", tiny_con()}}, "tiny\n1073741824\n"},
      {"a run name whose N names coincide", continuation,
       {"standard input record 1: filename = 'abcdefghijklmnop'", "at most 15 characters"},
       {{"abcdefghijklmnop .CON", tiny_con()}}, "abcdefghijklmnop\n3\n"},
      {"no reply on the console", continuation, {"'standard input'", "end of file"}, {{"tiny .CON", tiny_con()}}},
  };
  for (const Rejected& c : cases) expect_rejected(c);
}

// A regular wave in a tank of 16 x 3 cells, "LAN" and "RK4", six steps of
// 0.05 inside the ramp of its two periods of 1 s.
Settings wave_tank() {
  Settings s;
  s.length = "4.0";
  s.rec10 = "0.01 0.02";
  s.rec11 = "6.283185307179586";
  s.ncycle = "6";
  s.dt = "0.05";
  s.rec14 = "0.0 1.0 3";
  s.smiter = "0";
  s.method = "1";
  s.nx = "16";
  s.nz = "3";
  s.gauges = "0.0 0.5 1.0 1.5 2.0 3.5";
  return s;
}

// A new run, then its continuation in the same folder: the folder as the
// continuation finds it (its settings file written) and as it leaves it.
struct Continued {
  qvtest::RunResult first, second;
  std::map<std::string, std::string> before, after;
};

Continued run_and_continue(const Settings& first, const std::string& second_settings,
                           const qvtest::ChildConsole& console) {
  Continued c;
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("FEMINPUT.dat"), first.text());
  c.first = qvtest::run_program(dir.path());
  qvtest::write_file(dir.file("FEMINPUT.dat"), second_settings);
  c.before = snapshot(dir.path());
  // A continuation that waited for ever at a prompt is killed well before
  // the test's own time limit.
  c.second = qvtest::run_program(dir.path(), 100, 20.0, console);
  c.after = snapshot(dir.path());
  return c;
}

// The console output before the first progress line.
std::string before_the_first_step(const std::string& out) { return out.substr(0, out.find(" RUNNING TIMESTEP=")); }

// What a continuation run mends, each case a new run of the wave tank and a
// continuation of it (the same settings, start mode 2, unless the case says
// otherwise).
TEST(Continuation, MendsOfTheContinuationRun) {
  struct Case {
    const char* what;
    std::function<void(Settings&)> first;
    std::function<std::string(Settings&)> second;  // the continuation's settings file
    qvtest::ChildConsole console;
    std::function<void(const Continued&)> check;
  };
  const auto same = [](Settings& s) { return s.text(); };
  const auto abm = [](Settings& s) {
    s.tmeth = "ABM";
    s.dt = "0.01";
  };
  const auto abm_settings = [abm](Settings& s) {
    abm(s);
    return s.text();
  };
  const auto rejected = [](const std::vector<std::string>& message) {
    return [message](const Continued& c) {
      EXPECT_EQ(c.second.exit_status, 1);
      for (const std::string& m : message) EXPECT_NE(c.second.err.find(m), std::string::npos) << m << "\n" << c.second.err;
      EXPECT_EQ(c.after, c.before);
    };
  };
  const auto ended_at_the_prompt = [](const Continued& c) {
    EXPECT_EQ(c.second.exit_status, rt::exit_sigterm);
    EXPECT_EQ(c.second.pauses, 1);
    EXPECT_EQ(c.second.err, "");
    EXPECT_EQ(c.after, c.before);
  };
  const std::vector<Case> cases = {
      {"RK4: no solve before the first step, which starts at the saved time with the run's acceleration",
       [](Settings&) {}, same, {"tiny\n6\n"},
       [](const Continued& c) {
         ASSERT_EQ(c.second.exit_status, 0) << c.second.err;
         const std::string start = before_the_first_step(c.second.out);
         EXPECT_EQ(qvtest::count_of(start, "SOLVED BVP"), 0U);
         EXPECT_EQ(qvtest::count_of(start, "TIME TAKEN BEFORE SOLVER"), 0U);
         // The prompts, and nothing of a new run's settings echo.
         EXPECT_NE(start.find(" ENTER THE FILENAME OF THE PREVIOUS RUN\n NUMBER OF CYCLE\n"), std::string::npos);
         EXPECT_EQ(start.find("WAVE PERIOD"), std::string::npos) << start;
         EXPECT_EQ(start.find("DIRCHLET"), std::string::npos) << start;
         EXPECT_NE(c.second.out.find(" RUNNING TIMESTEP=           1TIME=  0.300000000000000     "),
                   std::string::npos);
         EXPECT_EQ(qvtest::count_of(c.second.out, " RUNNING TIMESTEP="), 6U);
         // Inside the ramp the first acceleration is the difference from the
         // velocity half a step before, as the run continued had it there.
         const std::string& was = c.before.at("INPUTSIGNAL.DAT");
         ASSERT_EQ(was.size(), 13U * 65U);
         EXPECT_EQ(c.after.at("INPUTSIGNAL.DAT").substr(0, 65), was.substr(12 * 65));
       }},
      {"ABM: one solve on the saved surface before the first progress line, then one a step", abm,
       abm_settings,
       {"tiny\n6\n"},
       [](const Continued& c) {
         ASSERT_EQ(c.second.exit_status, 0) << c.second.err;
         const std::string start = before_the_first_step(c.second.out);
         EXPECT_EQ(qvtest::count_of(start, " TIME TAKEN BEFORE SOLVER, TIME="), 1U) << start;
         EXPECT_EQ(qvtest::count_of(start, " FINISHED ASSEMBLEDGE\n"), 1U);
         EXPECT_EQ(qvtest::count_of(start, " SOLVING TIME AFTER="), 1U);
         EXPECT_EQ(qvtest::count_of(start, " ********SOLVED BVP*********\n"), 1U);
         // The solve follows the start-up lines.
         EXPECT_GT(start.find(" ********SOLVED BVP"), start.find("Number of non-zero entries"));
         EXPECT_EQ(qvtest::count_of(c.second.out, " ********SOLVED BVP*********"), 1U + 6U);
         EXPECT_EQ(qvtest::count_of(c.second.out, " RUNNING TIMESTEP="), 6U);
       }},
      {"ABM without steps: start-up only, no solve", abm,
       abm_settings,
       {"tiny\n0\n"},
       [](const Continued& c) {
         ASSERT_EQ(c.second.exit_status, 0) << c.second.err;
         EXPECT_EQ(qvtest::count_of(c.second.out, "TIME TAKEN BEFORE SOLVER"), 0U);
         EXPECT_EQ(qvtest::count_of(c.second.out, " RUNNING TIMESTEP="), 0U);
         EXPECT_EQ(c.after.count("tiny NINFO.dat"), 1U);
         EXPECT_EQ(c.after.at("tiny .CON"), c.before.at("tiny .CON"));
       }},
      {"the N names, the probe, pressure-gauge and paddle-face files' included, leave the run continued alone",
       [](Settings&) {}, same, {"tiny\n6\n"},
       [](const Continued& c) {
         ASSERT_EQ(c.second.exit_status, 0) << c.second.err;
         for (const char* name : {"tiny Nbvout.dat", "tiny Nbveta.dat", "tiny NV.PLT", "tiny NPHIT.dat",
                                  "tiny NINFO.dat"}) {
           EXPECT_EQ(c.after.count(name), 1U) << name;
         }
         EXPECT_EQ(qvtest::lines_of(c.after.at("tiny Nout.dat")).size(), 7U);
         EXPECT_EQ(qvtest::lines_of(c.after.at("tiny NPRESS.dat")).size(), 6U);
         EXPECT_EQ(qvtest::lines_of(c.after.at("tiny NWPRES.dat")).size(), 6U * (1U + 4U));
         for (const auto& [name, text] : c.before) {
           if (name.rfind("tiny ", 0) == 0 && name != "tiny .CON") {
             EXPECT_EQ(c.after.at(name), text) << name;
           }
         }
         EXPECT_NE(c.after.at("tiny .CON"), c.before.at("tiny .CON"));
       }},
      {"a run name of 15 characters: its continuation file and N names", [](Settings& s) { s.name = "abcdefghijklmno"; },
       [](Settings& s) { return s.text(); }, {"abcdefghijklmno\n6\n"},
       [](const Continued& c) {
         ASSERT_EQ(c.second.exit_status, 0) << c.second.err;
         for (const char* name : {"abcdefghijklmno .CON", "abcdefghijklmno Nbvo", "abcdefghijklmno Nbve",
                                  "abcdefghijklmno NV.P", "abcdefghijklmno Nout", "abcdefghijklmno NWPR",
                                  "abcdefghijklmno NPHI", "abcdefghijklmno NINF", "abcdefghijklmno NPRE"}) {
           EXPECT_EQ(c.after.count(name), 1U) << name;
         }
       }},
      {"a settings file of six records", [](Settings&) {}, [](Settings&) { return six_records; }, {"tiny\n6\n"},
       rejected({"FEMINPUT.dat record 7"})},
      {"the twelve-value file of an ABM run read by RK4", abm,
       [](Settings& s) {
         s.tmeth = "RK4";
         return s.text();
       },
       {"tiny\n6\n"},
       rejected({"continuation file 'tiny .CON' record 9: a node record of 180 columns"})},
      {"the five-value file of an RK4 run read by ABM", [](Settings&) {},
       abm_settings,
       {"tiny\n6\n"}, rejected({"continuation file 'tiny .CON' record 9: a node record of 75 columns"})},
      {"SIGTERM while the first prompt waits", [](Settings&) {}, same,
       {"", true, "ENTER THE FILENAME OF THE PREVIOUS RUN"}, ended_at_the_prompt},
      {"SIGTERM while the second prompt waits", [](Settings&) {}, same, {"tiny\n", true, "NUMBER OF CYCLE"},
       ended_at_the_prompt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings first = wave_tank();
    c.first(first);
    Settings second = first;
    second.start = std::string("2");
    second.ncycle = std::string("99");
    const Continued runs = run_and_continue(first, c.second(second), c.console);
    ASSERT_EQ(runs.first.exit_status, 0) << runs.first.err;
    c.check(runs);
  }
}

// A regular wave of stroke 0.02 and period 1 s in a tank of 40 cells of
// length 4, "LAN" and the given integrator (ABM at a shorter step), as many
// steps as asked.
Settings forty_cells(const std::string& tmeth, const int steps = 20) {
  Settings s;
  s.length = "4.0";
  s.rec10 = "0.02 0.02";
  s.rec11 = "6.28";
  s.ncycle = std::to_string(steps);
  s.dt = tmeth == "ABM" ? "0.01" : "0.025";
  s.rec14 = "0.0 1.0 10";
  s.smiter = "10";
  s.method = "1";
  s.nx = "40";
  s.nz = "4";
  s.tmeth = tmeth;
  return s;
}

// The continuation file that a run of the settings writes.
std::string continuation_file_of(const Settings& s, const std::map<std::string, std::string>& files = {}) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
  for (const auto& [name, text] : files) qvtest::write_file(dir.file(name), text);
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  EXPECT_EQ(r.exit_status, 0) << r.err;
  return qvtest::read_file(dir.file("tiny .CON"));
}

// The lines of a file's text, changed, as a text again.
std::string edited(const std::string& text, const std::function<void(std::vector<std::string>&)>& change) {
  std::vector<std::string> lines = qvtest::lines_of(text);
  change(lines);
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

// Node record k (from 1) of a continuation file of n surface nodes, as a
// line of its text.
std::string& node_line(std::vector<std::string>& lines, const std::size_t n, const std::size_t k) {
  return lines.at(lines.size() - n + k - 1);
}

// The continuation files of a 20-step run of the 40-cell tank (RK4 and ABM),
// changed as the program itself never writes them: each is refused before
// any file is written or changed, naming the file, the record and the value.
TEST(Continuation, FilesTheProgramCouldNotHaveWrittenAreRefused) {
  const std::string rk4 = continuation_file_of(forty_cells("RK4"));
  const std::string abm = continuation_file_of(forty_cells("ABM"));
  const std::size_t n = 41;
  const std::size_t lines = qvtest::lines_of(rk4).size();
  ASSERT_EQ(qvtest::lines_of(abm).size(), lines);
  const std::string first_node = "record " + std::to_string(lines - n + 1) + ": ";
  const std::string fifth_node = "record " + std::to_string(lines - n + 5) + ": ";
  const std::string wall_node = "record " + std::to_string(lines) + ": ";
  const auto file = [](const std::string& text) { return std::map<std::string, std::string>{{"tiny .CON", text}}; };
  const auto of = [](const std::string& tmeth) {
    return [tmeth](Settings& s) {
      s = forty_cells(tmeth);
      s.start = "2";
    };
  };
  const auto cut = [n](const std::size_t columns) {
    return [n, columns](std::vector<std::string>& l) { node_line(l, n, 5).resize(columns); };
  };
  const auto replaced = [](const std::string& was, const std::string& is) {
    return [was, is](std::vector<std::string>& l) {
      for (std::string& line : l) {
        const std::size_t at = line.find(was);
        if (at == std::string::npos) continue;
        line.replace(at, was.size(), is);
        return;
      }
      FAIL() << was;
    };
  };
  const std::vector<Rejected> cases = {
      {"every abscissa shifted by -10", of("RK4"),
       {"continuation file 'tiny .CON' " + first_node + "x(1) = -9.9", "must lie within 0.04 of 0",
        "twice as far as the stroke def = 0.02"},
       file(edited(rk4, [n](std::vector<std::string>& l) {
         for (std::size_t k = 1; k <= n; ++k) {
           std::string& r = node_line(l, n, k);
           r = rt::format("(ES15.5)", std::stod(r.substr(0, 15)) - 10.0).substr(0, 15) + r.substr(15);
         }
       }))},
      {"three node records more than nx+1", of("RK4"),
       {"continuation file 'tiny .CON' record " + std::to_string(lines + 1) + ": nx = 40",
        "gives 41 node records, and only blank lines may follow"},
       file(edited(rk4, [](std::vector<std::string>& l) {
         for (int k = 0; k < 3; ++k) l.push_back(l[l.size() - 3]);
       }))},
      {"a header l of 2147483647 with the surface at 0 ... 4", of("RK4"),
       {"continuation file 'tiny .CON' record 2: initdx = 0.1", "must be l/nx = 53687091.175"},
       file(edited(rk4, replaced("4.00000000000000", "2147483647.00000")))},
      {"the same with initdx l/nx", of("RK4"),
       {"continuation file 'tiny .CON' " + wall_node + "x(41) = 4", "at the tank length l = 2147483647"},
       file(edited(edited(rk4, replaced("4.00000000000000", "2147483647.00000")),
                   replaced("0.100000000000000", "53687091.1750000")))},
      {"the wall node 1e-4 short of l", of("RK4"),
       {"continuation file 'tiny .CON' " + wall_node + "x(41) = 3.9999", "at the tank length l = 4"},
       file(edited(rk4, [n](std::vector<std::string>& l) { node_line(l, n, n).replace(0, 15, "    3.99990E+00"); }))},
      {"initdx of 1e-300", of("RK4"), {"continuation file 'tiny .CON' record 2: initdx = 1e-300", "l/nx = 0.1"},
       file(edited(rk4, replaced("0.100000000000000", "1.0E-300")))},
      {"a blank node record", of("RK4"),
       {"continuation file 'tiny .CON' " + fifth_node + "the node record of surface node 5 = ''", "blank"},
       file(edited(rk4, cut(0)))},
      {"a node record cut to 60 columns", of("RK4"),
       {"continuation file 'tiny .CON' " + fifth_node + "fps(5) = ''", "columns 61-75 must hold a number"},
       file(edited(rk4, cut(60)))},
      {"a node record cut to 67 columns", of("RK4"),
       {"continuation file 'tiny .CON' " + fifth_node + "fps(5) = '", "columns 61-75 must hold a number"},
       file(edited(rk4, cut(67)))},
      {"an ABM node record cut to 170 columns", of("ABM"),
       {"continuation file 'tiny .CON' " + fifth_node + "fps(5) = '", "columns 166-180 must hold a number"},
       file(edited(abm, cut(170)))},
      {"an ABM node record cut to 172 columns", of("ABM"),
       {"continuation file 'tiny .CON' " + fifth_node + "fps(5) = '", "columns 166-180 must hold a number"},
       file(edited(abm, cut(172)))},
      {"an ABM node record cut to 176 columns", of("ABM"),
       {"continuation file 'tiny .CON' " + fifth_node + "fps(5) = '", "columns 166-180 must hold a number"},
       file(edited(abm, cut(176)))},
      {"an ABM node record with text after its twelve values", of("ABM"),
       {"continuation file 'tiny .CON' " + fifth_node + "a node record of 183 columns",
        "nothing may follow its 12 values in columns 1-180"},
       file(edited(abm, [n](std::vector<std::string>& l) { node_line(l, n, 5) += "  x"; }))},
      {"a history level written with four decimals", of("ABM"),
       {"continuation file 'tiny .CON' " + fifth_node + "oldv1(5,2) = '", "columns 91-105"},
       file(edited(abm, [n](std::vector<std::string>& l) { node_line(l, n, 5).replace(90, 15, "     1.2345E-02"); }))},
  };
  for (Rejected c : cases) {
    c.console = "tiny\n3\n";
    qvtest::expect_rejected(c);
  }
}

// Files that the program writes are accepted, also where they lie at the
// edge of the checks: the paddle node of a regular wave after its ramp,
// 16/15 of the stroke from 0; that of a time series which starts at its
// lowest displacement, carried by ABM a little beyond the series' span; the
// wall node of a tank whose length six digits do not hold (4.00000 for
// 4.000004); and blank lines after the last node record.
TEST(Continuation, FilesOfRealRunsAreAccepted) {
  // Displacement -0.02*cos(2*pi*t) from t = 0 on, -0.02 before: the paddle
  // rises from 0 to the span 0.04 at t = 0.5.
  std::string paddle = "2000\n";
  for (int k = 0; k < 2000; ++k) {
    const double t = -0.5 + 0.01 * k;
    paddle += rt::format("(2F12.6)", t, t < 0.0 ? -0.02 : -0.02 * std::cos(2.0 * M_PI * t));
  }
  struct Case {
    const char* what;
    Settings first;
    std::map<std::string, std::string> files;
    std::function<void(std::vector<std::string>&)> change;  // of the file written
    std::function<void(double)> paddle_node;                 // checks x(1) as written
  };
  Settings series = forty_cells("ABM", 50);
  series.series("paddle.dat", "1.0");
  const std::vector<Case> cases = {
      {"a regular wave after its ramp", forty_cells("RK4", 120), {}, {},
       [](const double x) { EXPECT_LT(x, -1.05 * 0.02); }},
      {"a time series at its crest", series, {{"paddle.dat", paddle}}, {},
       [](const double x) { EXPECT_GT(x, 0.04); }},
      {"a tank length beyond six digits, the wall node regridded at step 20", [] {
         Settings s = forty_cells("RK4");
         s.length = "4.000004";
         return s;
       }(), {}, {}, [](double) {}},
      {"blank lines after the last node record", forty_cells("RK4"), {},
       [](std::vector<std::string>& l) { l.insert(l.end(), {"", "   ", ""}); }, [](double) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir dir;
    std::string con = continuation_file_of(c.first, c.files);
    const std::vector<std::string> written = qvtest::lines_of(con);
    c.paddle_node(std::stod(written.at(written.size() - 41).substr(0, 15)));
    if (c.change) con = edited(con, c.change);
    Settings next = c.first;
    next.start = "2";
    qvtest::write_file(dir.file("FEMINPUT.dat"), next.text());
    qvtest::write_file(dir.file("tiny .CON"), con);
    for (const auto& [name, text] : c.files) qvtest::write_file(dir.file(name), text);
    const qvtest::RunResult r = qvtest::run_program(dir.path(), 100, 50.0, {"tiny\n2\n"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(qvtest::count_of(r.out, " RUNNING TIMESTEP="), 2U);
    EXPECT_NE(r.out.find("SUCCESSFULLY COMPLETED THE SIMULATIONS!"), std::string::npos);
  }
}

// An operator who resumes the node-order pauses of a run lets it write its
// surface out of order.  Its continuation takes the surface as it stands and
// meets it with the step loop's check: here node 6 lies 0.01 before node 5
// of a fixed-node run, so step 1 pauses at the pair (5, 6), which runs
// backwards, and at (6, 7), twice the initial spacing apart, and then once
// more at the end of the run.
TEST(Continuation, ASurfaceOutOfOrderIsTakenAsItStands) {
  qvtest::ScratchDir dir;
  Settings s = forty_cells("RK4");
  s.method = "5";
  qv::FemGlobalModule& before = previous_run(s);
  before.ti = 0.5;
  before.x(6) = 0.39;
  qv::write_continuation();
  qv::reset_model_state();
  s.start = "2";
  qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
  const qvtest::RunResult r = qvtest::run_program(dir.path(), 100, 50.0, {"tiny\n1\n"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.pauses, 3);
  EXPECT_NE(r.out.find("\n            5  0.400000000000000                6  0.390000000000000     \n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n            6  0.390000000000000                7  0.600000000000000     \n"),
            std::string::npos);
  EXPECT_NE(r.out.find("SUCCESSFULLY COMPLETED THE SIMULATIONS!"), std::string::npos);
}

// The profile at the end of the last snapshot block of a profile file: the
// elevations of its nodes.
std::vector<double> last_profile(const std::string& text, int nodes) {
  const std::vector<std::string> lines = qvtest::lines_of(text);
  std::vector<double> eta;
  for (std::size_t k = lines.size() - static_cast<std::size_t>(nodes); k < lines.size(); ++k) {
    eta.push_back(qvtest::numbers(lines[k]).at(1));
  }
  return eta;
}

// A run of 2N steps and a run of N steps continued for N more end with the
// same surface, to a few 1e-5 of its largest elevation (the continuation file
// keeps six digits): "RK4" regridding every N/4 steps, and a moving-node
// "ABM" without regridding (a regrid at step N would move the nodes after
// their derivatives were saved).  The "ABM" run continued took the current
// derivative of step N+1 from a solve with the paddle velocity of the start
// of step N, the continuation from a solve with that of its own start: the
// two differ by (omg*dt)^2 of the wave, so "ABM" steps at omg*dt = 0.016.
TEST(Continuation, HalvesAgreeWithTheWholeRun) {
  struct Case {
    const char* what;
    std::string tmeth, dt, smiter;
    int n;
  };
  const Case cases[] = {{"RK4", "RK4", "0.04", "5", 20}, {"ABM", "ABM", "0.0025", "0", 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings s = wave_tank();
    s.tmeth = c.tmeth;
    s.dt = c.dt;
    s.smiter = c.smiter;
    s.rec14 = "0.0 1.0 0";
    s.ncycle = std::to_string(2 * c.n);
    qvtest::ScratchDir whole;
    qvtest::write_file(whole.file("FEMINPUT.dat"), s.text());
    const qvtest::RunResult w = qvtest::run_program(whole.path());
    ASSERT_EQ(w.exit_status, 0) << w.err;

    s.ncycle = std::to_string(c.n);
    Settings next = s;
    next.start = "2";
    const Continued halves = run_and_continue(s, next.text(), {"tiny\n" + std::to_string(c.n) + "\n"});
    ASSERT_EQ(halves.second.exit_status, 0) << halves.second.err;

    const std::vector<double> want = last_profile(qvtest::read_file(whole.file("tiny bveta.dat")), 17);
    const std::vector<double> got = last_profile(halves.after.at("tiny Nbveta.dat"), 17);
    double largest = 0.0, worst = 0.0;
    for (std::size_t j = 0; j < want.size(); ++j) {
      largest = std::max(largest, std::fabs(want[j]));
      worst = std::max(worst, std::fabs(got[j] - want[j]));
    }
    EXPECT_GT(largest, 1e-3);
    EXPECT_LT(worst, 5e-5 * largest) << worst / largest;
  }
}

}  // namespace
