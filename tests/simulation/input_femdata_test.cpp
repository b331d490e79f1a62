// input_femdata in process: the model state it builds.
#include "simulation/input_femdata.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runtime/available_memory.hpp"
#include "runtime/fatal.hpp"
#include "runtime/format.hpp"
#include "model/fem_globalmodule.hpp"
#include "simulation/memory_need.hpp"
#include "support/testsupport.hpp"
#include "startup_support.hpp"

namespace {

using qvtest::Settings;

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

}  // namespace
