// The program's start-up end to end: console lines, run summary, signal
// table and adjacency table of a small new run, the end of a run that asks
// for steps, and the settings it rejects before writing anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "startup_support.hpp"

namespace {

namespace fs = std::filesystem;
using qvtest::Settings;

// Every file of the folder with its contents.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = qvtest::read_file(e.path().string());
  return files;
}

const std::string stars(74, '*');
const std::string zero_row = "      0.00000000      0.00000000      0.00000000      0.00000000\n";
const std::string one_cell_ids =
    "    1   3   4   2   0   0   0\n"
    "    2   1   4   0   0   0   0\n"
    "    3   4   1   0   0   0   0\n"
    "    4   1   3   2   0   0   0\n";

std::string banner_lines(const std::string& out) {
  // The four banner records: stars, title, credit, stars.
  std::size_t p = 0;
  for (int i = 0; i < 4; ++i) p = out.find('\n', p) + 1;
  return out.substr(0, p);
}

TEST(Startup, NewRunWithoutStepsWritesTheStartupFiles) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("FEMINPUT.dat"), Settings{}.text());
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.pauses, 0);
  EXPECT_EQ(r.err, "");

  const std::string banner = banner_lines(r.out);
  EXPECT_EQ(banner.substr(0, 76), " " + stars + "\n");
  EXPECT_EQ(banner.substr(76, 76), "     QUORVANTIUM -- Finite Element Nonlinear Wave Simulator in 2D Tank     \n");
  EXPECT_EQ(banner.size(), 4U * 76U);
  EXPECT_EQ(banner.substr(3 * 76), " " + stars + "\n");
  // The credit line: its text centred in 74 columns.
  const std::string credit = banner.substr(2 * 76 + 1, 74);
  const std::size_t first = credit.find_first_not_of(' ');
  ASSERT_NE(first, std::string::npos);
  const std::size_t right = 73 - credit.find_last_not_of(' ');
  EXPECT_LE(first > right ? first - right : right - first, 1U) << credit;

  // T = 6.28/2.5 in the single-precision constant, h = 1: the dispersion
  // iteration L := 1.56 T^2 tanh(6.28 h / L) settles at 7.023138114810727
  // after 28 evaluations (worked out by hand in double precision).
  EXPECT_EQ(r.out.substr(banner.size()),
            " IF YOU NEED THE VELOCITY IN THE ENTIRE DOMAIN.. \n"
            "   PLS UNCOMMENT THE OPEN/WRITE(6,...) STATEMENTS.. ITS BEEN DISABLED TO MINIMIZE TIME\n"
            " WAVE PERIOD   2.51200008392334     \n"
            " Wave length is   7.02313811481073     \n"
            " Length of the beach(NEGATIVE VALUE- NO BEACH)\n"
            "    1.00000000000000     \n"
            " NAME OF THE FILE\n"
            " DIRCHLET NODES (Y/N)\n"
            " EXTRACT FOR MLPG(Y/N)\n"
            " INPUT EXTRACTION LOCATION FOR WEAKLY COUPLED MODEL \n"
            "   0.500000000000000        1.50000000000000                2           3\n"
            " Number of non-zero entries          14\n");

  EXPECT_EQ(qvtest::read_file(dir.file("tiny INFO.dat")),
            " WATER DEPTH   1.00000000000000     \n"
            " LENGTH OF THE TANK   2.00000000000000     \n"
            " NUMBER OF NODES IN X DIRECTION(NX)           1\n"
            " NUMBER OF NODES IN Y DIRECTION(NZ)           1\n"
            " INPUT FREQUENCY(W)   2.50000000000000     \n"
            " INPUT DEFLECTION(DEF)  0.250000000000000     \n"
            " INPUT TIME STEP(DT)  0.500000000000000     \n"
            " BEACH LENGHT(NEGATIVE INDICATES-WALL)  -1.00000000000000     \n"
            " VELOCITY RECOVERY METHODFEM \n"
            " REGRIDDING APPLIED AFTER           5\n"
            " WAVE GAUGES LOCATION1).   0.00000000000000     2).  0.500000000000000     3).\n"
            "    1.00000000000000     4).   1.50000000000000     5).  0.250000000000000     \n"
            " 6).  0.750000000000000     \n");
  EXPECT_EQ(qvtest::read_file(dir.file("INPUTSIGNAL.DAT")), zero_row);
  EXPECT_EQ(qvtest::read_file(dir.file("ID.dat")), one_cell_ids);
  // Nothing else is written at start-up.
  EXPECT_EQ(snapshot(dir.path()).size(), 4U);
}

TEST(Startup, TimeSeriesWithoutStepsInterpolatesTheStartTime) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("series.dat"), "2\n-1.0 0.2\n1.0 0.6\n");
  qvtest::write_file(dir.file("FEMINPUT.dat"), Settings{}.series("series.dat").text());
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find(" INPUT THE NAME OF THE TIMESERIES FILE\n series.dat          \n"), std::string::npos) << r.out;
  // One target at t = 0, halfway between the samples; one knot has slope 0.
  EXPECT_EQ(qvtest::read_file(dir.file("INPUTSIGNAL.DAT")),
            "      0.00000000      0.40000000      0.00000000      0.00000000\n");
  EXPECT_EQ(qvtest::read_file(dir.file("tiny INFO.dat")).substr(0, 36), " WATER DEPTH   1.00000000000000     ");
}

TEST(Startup, TargetsBeyondTheSeriesPauseAndHoldTheLastSample) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("series.dat"), "2\n0.0 0.0\n0.6 0.6\n");
  Settings s;
  s.series("series.dat");
  s.ncycle = "2";  // targets 0, 0.25, 0.5, 0.75, 1.0
  qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  // Each target beyond the last sample reports and pauses (the step loop
  // that follows start-up may pause too).
  EXPECT_GE(r.pauses, 2);
  std::size_t count = 0;
  for (std::size_t p = r.out.find("ERROR IN INTERPOLATION"); p != std::string::npos;
       p = r.out.find("ERROR IN INTERPOLATION", p + 1))
    ++count;
  EXPECT_EQ(count, 2U);
  const std::string table = qvtest::read_file(dir.file("INPUTSIGNAL.DAT"));
  ASSERT_EQ(table.size(), 5U * 65U);
  EXPECT_EQ(table.substr(3 * 65, 32), "      0.75000000      0.60000000");
  EXPECT_EQ(table.substr(4 * 65, 32), "      1.00000000      0.60000000");
  EXPECT_TRUE(qvtest::file_exists(dir.file("ID.dat")));
}

TEST(Startup, LastSampleAtTheLastTargetIsBeyondTheSeries) {
  // No steps: the only target is t = 0, which equals the last sample time, so
  // no sample lies strictly after it; the run reports, pauses once and holds
  // the last sample's displacement.
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("series.dat"), "2\n-1.0 0.3\n0.0 0.7\n");
  qvtest::write_file(dir.file("FEMINPUT.dat"), Settings{}.series("series.dat").text());
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.pauses, 1);
  EXPECT_EQ(qvtest::count_of(r.out, " ERROR IN INTERPOLATION\n"), 1U) << r.out;
  EXPECT_EQ(qvtest::read_file(dir.file("INPUTSIGNAL.DAT")),
            "      0.00000000      0.70000000      0.00000000      0.00000000\n");
}

TEST(Startup, UnusedLastSectionMayLieOutsideTheTank) {
  // With nxmov = 0 only xmov1 is a section; xmov2 is not used.
  qvtest::ScratchDir dir;
  Settings s;
  s.sections = "0.5 5.0 0 3";
  qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  EXPECT_EQ(r.exit_status, 0) << r.err;
}

struct Rejected {
  const char* what;
  std::function<void(Settings&)> change;
  std::vector<std::string> message;  // texts the message must hold
  std::map<std::string, std::string> extra_files = {};
};

const std::string good_series = "3\n-1.0 0.0\n1.0 0.1\n2.0 0.0\n";

TEST(Startup, RejectedSettingsEndTheRunBeforeAnyResultFile) {
  const std::vector<Rejected> cases = {
      {"tank length zero", [](Settings& s) { s.length = "0"; }, {"record 8", "l = 0"}},
      {"tank length NaN", [](Settings& s) { s.length = "NaN"; }, {"record 8", "l = nan"}},
      {"depth zero", [](Settings& s) { s.depths = "0.0 0.0"; }, {"record 7", "h = 0"}},
      {"raised depth negative", [](Settings& s) { s.depths = "1.0 -1.0"; }, {"record 7", "h0 = -1"}},
      {"nx zero", [](Settings& s) { s.nx = "0"; }, {"record 18", "nx = 0"}},
      {"nx over the regridding capacity", [](Settings& s) { s.nx = "2500"; }, {"record 18", "nx = 2500"}},
      {"nz zero", [](Settings& s) { s.nz = "0"; }, {"record 19", "nz = 0"}},
      {"one cell deep for LAN", [](Settings& s) { s.method = "1"; s.nx = "4"; }, {"record 19", "nz = 1"}},
      {"LAN with four surface nodes", [](Settings& s) { s.method = "1"; s.nx = "3"; s.nz = "2"; },
       {"record 18", "nx = 3", "LAN"}},
      {"SIGL with three surface nodes", [](Settings& s) { s.method = "3"; s.nx = "2"; s.nz = "2"; },
       {"record 18", "nx = 2", "SIGL"}},
      {"EUL with four surface nodes", [](Settings& s) { s.method = "5"; s.nx = "3"; s.nz = "2"; },
       {"record 18", "nx = 3", "EUL"}},
      {"SIG with four surface nodes", [](Settings& s) { s.method = "6"; s.nx = "3"; s.nz = "2"; },
       {"record 18", "nx = 3", "SIG"}},
      {"ELSQ with four surface nodes", [](Settings& s) { s.method = "7"; s.nx = "3"; s.nz = "2"; },
       {"record 18", "nx = 3", "ELSQ"}},
      {"one cell deep for SIGL", [](Settings& s) { s.method = "3"; s.nx = "3"; }, {"record 19", "nz = 1"}},
      {"LSQ with two surface nodes", [](Settings& s) { s.method = "4"; s.nz = "2"; }, {"record 18", "nx = 1", "LSQ"}},
      {"no probes", [](Settings& s) { s.probes = "0 0.25 0.5"; }, {"record 27", "noxwp = 0"}},
      {"too many probes", [](Settings& s) { s.probes = "99 0.0 0.01"; }, {"record 27", "noxwp = 99"}},
      {"probe record after the slopes",
       [](Settings& s) { s.depths = "1.0 0.5"; s.slopes = "0.5 1.0 1.5 1.8"; s.probes = "0 0.25 0.5"; },
       {"record 28", "noxwp = 0"}},
      {"last probe at the wall", [](Settings& s) { s.probes = "5 1.0 0.25"; }, {"record 27", "intxwp", "probe 5"}},
      // 0.1 added 19 times is 1.9000000000000006, the tank length here, while
      // 19*0.1 is 1.9000000000000001: the probes are placed by the running sum.
      {"probe accumulated onto the wall",
       [](Settings& s) { s.length = "1.9000000000000006"; s.probes = "20 0.0 0.1"; },
       {"record 27", "intxwp", "probe 20"}},
      {"alpha zero", [](Settings& s) { s.alpha = "0.0"; }, {"record 20", "alpha = 0"}},
      {"alpha NaN", [](Settings& s) { s.alpha = "nan"; }, {"record 20", "alpha = nan"}},
      {"time step zero", [](Settings& s) { s.dt = "0"; }, {"record 13", "dt = 0"}},
      {"time step negative", [](Settings& s) { s.dt = "-0.1"; }, {"record 13", "dt = -0.1"}},
      {"frequency zero", [](Settings& s) { s.rec11 = "0.0"; }, {"record 11", "omg = 0"}},
      {"period zero", [](Settings& s) { s.series("series.dat", "0.0"); }, {"record 10", "wp = 0"}},
      {"method code 0", [](Settings& s) { s.method = "0"; }, {"record 16", "method code = 0"}},
      {"method code 8", [](Settings& s) { s.method = "8"; }, {"record 16", "method code = 8"}},
      {"unknown integrator", [](Settings& s) { s.tmeth = "RK3"; }, {"record 22", "tmeth = 'RK3'"}},
      {"lower-case integrator", [](Settings& s) { s.tmeth = "rk4"; }, {"record 22", "tmeth = 'rk4'"}},
      {"ABM with a fourth letter", [](Settings& s) { s.tmeth = "ABMX"; },
       {"record 22", "tmeth = 'ABMX'", "must be RK4, RK2 or ABM"}},
      {"gauge at the wall", [](Settings& s) { s.gauges = "0.0 0.5 1.0 2.0 0.25 0.75"; }, {"record 21", "xwp3 = 2"}},
      {"gauge before the paddle", [](Settings& s) { s.gauges = "-0.1 0.5 1.0 1.5 0.25 0.75"; },
       {"record 21", "xwp0 = -0.1"}},
      {"last section at the wall", [](Settings& s) { s.sections = "0.5 2.0 3 2"; }, {"record 24", "xmov2 = 2"}},
      // (1.9 - 0)/19 added 19 times to 0 reaches 1.9000000000000006, the tank
      // length, though xmov2 = 1.9 itself lies inside.
      {"section accumulated onto the wall",
       [](Settings& s) { s.length = "1.9000000000000006"; s.sections = "0.0 1.9 19 3"; },
       {"record 24", "xmov2 = 1.9", "section 19"}},
      {"single section before the paddle", [](Settings& s) { s.sections = "-1.0 1.0 0 2"; },
       {"record 24", "xmov1 = -1"}},
      {"signal table overflows", [](Settings& s) { s.ncycle = "1073741824"; }, {"record 12", "ncycle = 1073741824"}},
      {"run name with a path", [](Settings& s) { s.name = "'out/run'"; }, {"record 23", "filename = 'out/run'"}},
      {"run name of 17 characters", [](Settings& s) { s.name = "abcdefghijklmnopq"; },
       {"record 23", "filename = 'abcdefghijklmnopq'"}},
      {"run name of 19 characters", [](Settings& s) { s.name = "abcdefghijklmnopqrs"; },
       {"record 23", "filename = 'abcdefghijklmnopqrs'"}},
      {"series is the signal table", [](Settings& s) { s.series("INPUTSIGNAL.DAT"); },
       {"record 11", "ifile = 'INPUTSIGNAL.DAT'"}, {{"INPUTSIGNAL.DAT", good_series}}},
      {"series is a result file", [](Settings& s) { s.series("'tiny PHIT.dat'"); },
       {"record 11", "ifile = 'tiny PHIT.dat'"}, {{"tiny PHIT.dat", good_series}}},
      {"series of one sample", [](Settings& s) { s.series("series.dat"); }, {"series.dat", "n = 1"},
       {{"series.dat", "1\n0.0 0.0\n"}}},
      {"series starting late", [](Settings& s) { s.series("series.dat"); }, {"series.dat", "first sample time 0.5"},
       {{"series.dat", "2\n0.5 0.0\n3.0 1.0\n"}}},
      {"series file missing", [](Settings& s) { s.series("series.dat"); }, {"series.dat"}},
      {"series shorter than its count", [](Settings& s) { s.series("series.dat"); }, {"series.dat"},
       {{"series.dat", "3\n-1.0 0.0\n1.0 0.1\n"}}},
      {"continuation run", [](Settings& s) { s.start = "2"; }, {"record 6", "start mode = 2", "continuation"}},
  };
  for (const Rejected& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir dir;
    Settings s;
    c.change(s);
    qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
    // Result files of an earlier run, which a rejected run must leave alone.
    qvtest::write_file(dir.file("tiny INFO.dat"), "earlier summary\n");
    qvtest::write_file(dir.file("INPUTSIGNAL.DAT"), "earlier signal\n");
    qvtest::write_file(dir.file("ID.dat"), "earlier table\n");
    for (const auto& [name, text] : c.extra_files) qvtest::write_file(dir.file(name), text);
    const auto before = snapshot(dir.path());
    const qvtest::RunResult r = qvtest::run_program(dir.path());
    EXPECT_EQ(r.exit_status, 1);
    for (const std::string& m : c.message) EXPECT_NE(r.err.find(m), std::string::npos) << "wanted: " << m << "\n" << r.err;
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

TEST(Startup, SettingsAtTheLimitsAreAccepted) {
  const std::vector<std::pair<const char*, std::function<void(Settings&)>>> cases = {
      {"2500 surface nodes", [](Settings& s) { s.nx = "2499"; }},
      {"98 probes, the last inside the tank", [](Settings& s) { s.probes = "98 0.0 0.02"; }},
      {"gauges at the paddle and just before the wall",
       [](Settings& s) { s.gauges = "0.0 1.999 1.0 1.5 0.25 0.75"; }},
      {"five surface nodes for LAN", [](Settings& s) { s.method = "1"; s.nx = "4"; s.nz = "2"; }},
      {"four surface nodes for SIGL", [](Settings& s) { s.method = "3"; s.nx = "3"; s.nz = "2"; }},
      {"three surface nodes for LSQ", [](Settings& s) { s.method = "4"; s.nx = "2"; s.nz = "2"; }},
      {"run name of 16 characters, its names still distinct", [](Settings& s) { s.name = "abcdefghijklmnop"; }},
      {"run name of 20 characters, no prefix", [](Settings& s) { s.name = "abcdefghijklmnopqrst"; }},
      {"RK2 followed by a blank", [](Settings& s) { s.tmeth = "'RK2 '"; }},
      {"ABM", [](Settings& s) { s.tmeth = "ABM"; }},
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    qvtest::ScratchDir dir;
    Settings s;
    change(s);
    qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
    const qvtest::RunResult r = qvtest::run_program(dir.path());
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(qvtest::file_exists(dir.file("ID.dat")));
  }
}

TEST(Startup, MissingSettingsFileIsNamedAndNotCreated) {
  qvtest::ScratchDir dir;
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("FEMINPUT.dat"), std::string::npos) << r.err;
  EXPECT_TRUE(snapshot(dir.path()).empty());
}

}  // namespace
