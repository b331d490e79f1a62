// input_femdata in process: the model state it builds.
#include "simulation/input_femdata.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "model/fem_globalmodule.hpp"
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
  const std::string rejected = qvtest::fatal_message(qv::input_femdata);
  EXPECT_NE(rejected.find("FEMINPUT.DAT record 8: l = 0"), std::string::npos) << rejected;
  std::remove(dir.file("FEMINPUT.DAT").c_str());
  qv::reset_model_state();
  qv::fem_globalmodule().platform = qv::Platform::macos_records;
  const std::string missing = qvtest::fatal_message(qv::input_femdata);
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

}  // namespace
