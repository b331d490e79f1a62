// The program end to end: console lines, run summary, signal table and
// adjacency table of a small new run, the settings it rejects before writing
// anything, and the bundled example.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "killpoint_support.hpp"
#include "runtime/fatal.hpp"
#include "support/testsupport.hpp"
#include "startup_support.hpp"

namespace {

namespace fs = std::filesystem;
using qvtest::Settings;

using qvtest::snapshot;

// With the blank in front and the newline, a row of stars makes a record of 76 characters, the
// stride by which the banner is cut up below.
const std::string stars(74, '*');
// Four fields of 16 characters and a newline make a row of 65 bytes; the tests below find a row of
// the signal table by multiples of 65.
const std::string zero_row = "      0.00000000      0.00000000      0.00000000      0.00000000\n";
// A row holds a node, then its neighbours, padded with zeros. The links 1-2, 1-3, 1-4, 2-4 and 3-4
// are the four sides and one diagonal of a cell cut into two triangles. Both ends list a link,
// which gives 10 neighbour entries; with the 4 diagonal entries of the matrix that is the 14
// non-zero entries on the console.
const std::string one_cell_ids =
    "    1   3   4   2   0   0   0\n"
    "    2   1   4   0   0   0   0\n"
    "    3   4   1   0   0   0   0\n"
    "    4   1   3   2   0   0   0\n";

std::string banner_lines(const std::string& out) {
  // The four banner records: stars, title, credit, stars.
  std::size_t p = 0;
  // Where a newline is missing, find returns npos and npos + 1 wraps to 0, so the search starts
  // over. Output of fewer than four lines therefore gives at most its first line, and the length
  // check on the banner fails.
  for (int i = 0; i < 4; ++i) p = out.find('\n', p) + 1;
  return out.substr(0, p);
}

// With no steps to run, what remains is start-up alone, so console and files can be compared byte
// for byte. The default settings are a single cell, nx = nz = 1, in a tank 2 long and 1 deep.
TEST(Startup, NewRunWithoutStepsWritesTheStartupFiles) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("FEMINPUT.dat"), Settings{}.text());
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  // The exit status is asserted, not just expected: after a failed run the text comparisons below
  // would only bury the message from stderr.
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
  // The index of the first non-blank is also the number of blanks on the left. A line of blanks
  // gives npos, which must stop the test before the arithmetic on the right side wraps around.
  const std::size_t first = credit.find_first_not_of(' ');
  ASSERT_NE(first, std::string::npos);
  // Blanks on the right: column 73 is the last of the 74, so text ending in column 70 leaves 3.
  const std::size_t right = 73 - credit.find_last_not_of(' ');
  // An odd number of spare columns cannot be split evenly, so 33 blanks may stand as 16 and 17.
  // The counts are unsigned; the smaller is taken from the larger because a negative difference
  // would wrap to a huge value.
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

  // Reals appear with 15 significant digits, so 0.5 has one more decimal than 1.0. The full
  // comparison pins this number format and the line breaks in the gauge list along with the
  // values.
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
  // The table has 2*ncycle + 1 rows, two for a step and one for the start; without steps that
  // leaves the row for t = 0.
  EXPECT_EQ(qvtest::read_file(dir.file("INPUTSIGNAL.DAT")), zero_row);
  // Together with the settings file the directory now holds four entries: FEMINPUT.dat, tiny
  // INFO.dat, INPUTSIGNAL.DAT and ID.dat.
  EXPECT_EQ(qvtest::read_file(dir.file("ID.dat")), one_cell_ids);
  // Nothing else is written at start-up.
  EXPECT_EQ(snapshot(dir.path()).size(), 4U);
}

TEST(Startup, TimeSeriesWithoutStepsInterpolatesTheStartTime) {
  qvtest::ScratchDir dir;
  // The first record is the number of samples, the rest are pairs of time and displacement. The
  // samples must enclose t = 0: a series that starts later is rejected, and one with no sample
  // strictly after the target pauses the run. Here 0.2 + (0 + 1)/2 * (0.6 - 0.2) = 0.4.
  qvtest::write_file(dir.file("series.dat"), "2\n-1.0 0.2\n1.0 0.6\n");
  qvtest::write_file(dir.file("FEMINPUT.dat"), Settings{}.series("series.dat").text());
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // The file name is echoed in a field of 20 characters, so the 10 of series.dat are followed by
  // 10 blanks.
  EXPECT_NE(r.out.find(" INPUT THE NAME OF THE TIMESERIES FILE\n series.dat          \n"), std::string::npos) << r.out;
  // One target at t = 0, halfway between the samples; one knot has slope 0.
  EXPECT_EQ(qvtest::read_file(dir.file("INPUTSIGNAL.DAT")),
            "      0.00000000      0.40000000      0.00000000      0.00000000\n");
  EXPECT_EQ(qvtest::read_file(dir.file("tiny INFO.dat")).substr(0, 36), " WATER DEPTH   1.00000000000000     ");
}

TEST(Startup, TargetsBeyondTheSeriesPauseAndHoldTheLastSample) {
  qvtest::ScratchDir dir;
  // The series ends at 0.6, between the third target, 0.5, and the fourth, 0.75. Three targets are
  // interpolated and two lie beyond the end.
  qvtest::write_file(dir.file("series.dat"), "2\n0.0 0.0\n0.6 0.6\n");
  Settings s;
  s.series("series.dat");
  // Targets are half a time step apart, dt/2 = 0.25 with the default dt = 0.5, and two steps need
  // 2*2 + 1 = 5 of them.
  s.ncycle = "2";  // targets 0, 0.25, 0.5, 0.75, 1.0
  qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  // Each target beyond the last sample reports and pauses (the step loop
  // that follows start-up may pause too).
  EXPECT_GE(r.pauses, 2);
  // The reports are counted apart from the pauses, because later pauses may have other causes
  // while this message must come exactly once for 0.75 and once for 1.0.
  std::size_t count = 0;
  for (std::size_t p = r.out.find("ERROR IN INTERPOLATION"); p != std::string::npos;
       p = r.out.find("ERROR IN INTERPOLATION", p + 1))
    ++count;
  EXPECT_EQ(count, 2U);
  const std::string table = qvtest::read_file(dir.file("INPUTSIGNAL.DAT"));
  // The size is asserted first since the row offsets below would lie outside a shorter table, and
  // substr throws there.
  ASSERT_EQ(table.size(), 5U * 65U);
  // Rows are counted from 0, so row 3 is t = 0.75. The 32 characters cover the time and
  // displacement fields; the last two columns are left unchecked. Extrapolation would give 0.75
  // here, holding the last sample gives 0.6.
  EXPECT_EQ(table.substr(3 * 65, 32), "      0.75000000      0.60000000");
  EXPECT_EQ(table.substr(4 * 65, 32), "      1.00000000      0.60000000");
  // The adjacency table shows that start-up went on after the pauses instead of stopping at the
  // first missing sample.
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
  // The fields are xmov1, xmov2, nxmov and nymov. The tank is 2 long, so xmov2 = 5.0 would be
  // refused if it were the place of a section.
  s.sections = "0.5 5.0 0 3";
  qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  EXPECT_EQ(r.exit_status, 0) << r.err;
}

using qvtest::expect_rejected;
using qvtest::good_series;
using qvtest::Rejected;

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
      {"series is the node file while it is written", [](Settings& s) { s.series("FEMNODE.DAT.tmp"); },
       {"record 11", "ifile = 'FEMNODE.DAT.tmp'"}, {{"FEMNODE.DAT.tmp", good_series}}},
      {"series is the continuation file while it is written", [](Settings& s) { s.series("'tiny .CON.tmp'"); },
       {"record 11", "ifile = 'tiny .CON.tmp'"}, {{"tiny .CON.tmp", good_series}}},
      {"series of one sample", [](Settings& s) { s.series("series.dat"); }, {"series.dat", "n = 1"},
       {{"series.dat", "1\n0.0 0.0\n"}}},
      {"series starting late", [](Settings& s) { s.series("series.dat"); }, {"series.dat", "first sample time 0.5"},
       {{"series.dat", "2\n0.5 0.0\n3.0 1.0\n"}}},
      {"series file missing", [](Settings& s) { s.series("series.dat"); }, {"series.dat"}},
      {"series shorter than its count", [](Settings& s) { s.series("series.dat"); }, {"series.dat"},
       {{"series.dat", "3\n-1.0 0.0\n1.0 0.1\n"}}},
      {"continuation run without its continuation file", [](Settings& s) { s.start = "2"; },
       {"cannot open file 'tiny .CON' for reading"}, {}, "tiny\n3\n"},
  };
  for (const Rejected& c : cases) expect_rejected(c);
}

// Counts whose sums overflow 32 bits, arrays beyond any machine's memory
// (more than 2^50 bytes), and reals that are not finite.
TEST(Startup, OverflowingCountsHugeArraysAndNonFiniteSettingsAreRejected) {
  const std::vector<Rejected> cases = {
      {"sections of one abscissa, nxmov 2^31-1",
       [](Settings& s) { s.length = "16.8"; s.sections = "2.0 2.0 2147483647 5"; },
       {"record 24", "nxmov = 2147483647"}},
      {"sections across the tank, nxmov 2^31-1",
       [](Settings& s) { s.length = "4.0"; s.sections = "0.5 3.5 2147483647 3"; },
       {"record 24", "nxmov = 2147483647"}},
      {"nymov 2^31-1", [](Settings& s) { s.sections = "0.5 1.5 2 2147483647"; }, {"record 24", "nymov = 2147483647"}},
      {"nopress 2^31-1", [](Settings& s) { s.nopress = "2147483647"; }, {"record 25", "nopress = 2147483647"}},
      {"section points beyond 64 bits", [](Settings& s) { s.sections = "0.5 1.5 2147483646 2000000000"; },
       {"record 24", "nxmov = 2147483646, nymov = 2000000000", "need more than 18446744073709551614 bytes",
        "bytes of memory the run can have"}},
      {"band matrix of 2^53 bytes", [](Settings& s) { s.nx = "40"; s.nz = "5000000"; },
       {"record 19", "nx = 40, nz = 5000000", "the band solver's workspace need", "bytes of memory the run can have"}},
      {"beach length NaN", [](Settings& s) { s.lbeach = "nan"; }, {"record 17", "lbeach = nan"}},
      {"beach length +inf", [](Settings& s) { s.lbeach = "+inf"; }, {"record 17", "lbeach = inf"}},
      {"target amplitude NaN", [](Settings& s) { s.rec10 = "0.25 nan"; }, {"record 10", "amp = nan"}},
      {"target amplitude inf", [](Settings& s) { s.rec10 = "0.25 inf"; }, {"record 10", "amp = inf"}},
      {"target amplitude -inf", [](Settings& s) { s.rec10 = "0.25 -Infinity"; }, {"record 10", "amp = -inf"}},
      {"stroke inf", [](Settings& s) { s.rec10 = "inf 0.5"; }, {"record 10", "def = inf"}},
      {"gauge abscissa NaN", [](Settings& s) { s.press = {"nan -0.5"}; }, {"record 26", "xpress(1) = nan"}},
      {"gauge ordinate -inf", [](Settings& s) { s.press = {"1.0 -inf"}; }, {"record 26", "ypress(1) = -inf"}},
      {"second gauge abscissa inf", [](Settings& s) { s.press = {"1.0 -0.5", "inf -0.5"}; },
       {"record 27", "xpress(2) = inf"}},
      {"bed up-slope start NaN", [](Settings& s) { s.depths = "1.0 0.5"; s.slopes = "nan 1.0 1.5 1.8"; },
       {"record 27", "slopeab = nan"}},
      {"raised bed end inf", [](Settings& s) { s.depths = "1.0 0.5"; s.slopes = "0.5 1.0 inf 1.8"; },
       {"record 27", "slopecb = inf"}},
      {"down-slope end NaN", [](Settings& s) { s.depths = "1.0 0.5"; s.slopes = "0.5 1.0 1.5 nan"; },
       {"record 27", "slopedb = nan"}},
      {"series sample time NaN", [](Settings& s) { s.series("series.dat"); },
       {"series.dat", "record 3", "sample time = nan"}, {{"series.dat", "3\n-1.0 0.0\nnan 0.1\n2.0 0.0\n"}}},
      {"series displacement inf", [](Settings& s) { s.series("series.dat"); },
       {"series.dat", "record 4", "displacement = inf"}, {{"series.dat", "3\n-1.0 0.0\n1.0 0.1\n2.0 inf\n"}}},
      {"series of sample times all zero", [](Settings& s) { s.series("series.dat"); },
       {"series.dat", "record 3", "sample time = 0", "increase strictly"}, {{"series.dat", "3\n0.0 0.0\n0.0 0.1\n0.0 0.0\n"}}},
      {"series whose sample times go back", [](Settings& s) { s.series("series.dat"); },
       {"series.dat", "record 4", "sample time = 0.5", "increase strictly"},
       {{"series.dat", "3\n-1.0 0.0\n1.0 0.1\n0.5 0.0\n"}}},
  };
  for (const Rejected& c : cases) expect_rejected(c);
}

// The bundled example with one record changed to a value at the edge of what
// it means: each run completes (the sanitizer build checks that no count
// overflows on the way).
TEST(Startup, ExtremeValidSettingsRunToTheEnd) {
  struct Accepted {
    const char* what;
    // Keyed by record number counted from 1, the numbering of the rejection messages; the value
    // replaces the whole record.
    std::map<int, std::string> records;
    // Looks at what is particular to the case, after the common checks that the run ended with
    // status 0 and wrote nothing to stderr.
    std::function<void(const qvtest::ScratchDir&, const qvtest::RunResult&)> check;
  };
  // A snapshot opens with one ZONE header, so counting headers counts snapshots. The returned
  // function keeps its own copy of n, since it is called long after this call has ended.
  const auto zones = [](std::size_t n) {
    return [n](const qvtest::ScratchDir& dir, const qvtest::RunResult&) {
      EXPECT_EQ(qvtest::count_of(qvtest::read_file(dir.file("beach V.PLT")), " ZONE  N  = "), n);
    };
  };
  // An interval longer than the run, or a negative one, must mean that regridding does not start
  // at all.
  const auto no_regrid = [](const qvtest::ScratchDir&, const qvtest::RunResult& r) {
    EXPECT_EQ(qvtest::count_of(r.out, "ENTERING REGRID"), 0U);
  };
  // The texts are copied into the returned function, but name stays a bare pointer. It must point
  // to something that outlives the cases, as the string literals below do.
  const auto file_holds = [](const char* name, std::vector<std::string> texts) {
    return [name, texts](const qvtest::ScratchDir& dir, const qvtest::RunResult&) {
      const std::string t = qvtest::read_file(dir.file(name));
      for (const std::string& x : texts) EXPECT_NE(t.find(x), std::string::npos) << name << " wants " << x;
    };
  };
  // Where the two depths differ, the slope record takes number 28 and the probes move to 29, hence
  // the three records of the raised bed. Its raised part ends at 16.8, the length of the tank,
  // which leaves no down-slope for slopedb to end. A single probe stands at its start, 0.5, with
  // no spacing added, so a NaN there does no harm.
  const std::vector<Accepted> cases = {
      {"snapshot interval 2^31-1: snapshots at the first and the last step", {{14, "0.0 15.0 2147483647"}},
       zones(2)},
      {"snapshot interval -2^31", {{14, "0.0 15.0 -2147483648"}}, zones(2)},
      {"regridding interval 2^31-1", {{15, "2147483647"}}, no_regrid},
      {"regridding interval -2^31", {{15, "-2147483648"}}, no_regrid},
      {"no beach, lbeach -inf", {{17, "-inf"}}, file_holds("beach INFO.dat", {"-Infinity"})},
      {"data window carried as read", {{14, "nan inf 20"}}, file_holds("beach .CON", {"NaN", "Infinity"})},
      {"one probe with a spacing of NaN", {{28, "1 0.5 nan"}}, file_holds("beach out.dat", {"0.50000"})},
      {"raised bed to the wall, slopedb unread", {{7, "1.0 0.5"}, {28, "4.0 6.0 16.8 nan"}, {29, "10 0.5 1.0"}},
       zones(2)},
      // In no element: the first gauge takes zero phi_t and velocity, so
      // p = -g*y = 4.905 at y = -0.5.
      {"pressure gauge far outside the tank", {{26, "1.0e6 -0.5"}},
       file_holds("beach PRESS.dat", {"        0.00000        4.90500        0.00000        0.00000"})},
  };
  for (const Accepted& c : cases) {
    // The label is attached to any failure until the end of this pass of the loop, which is the
    // only way to tell which case failed.
    SCOPED_TRACE(c.what);
    // A new directory for each case, so that no check can be met by a file left from the case
    // before.
    qvtest::ScratchDir dir;
    qvtest::write_file(dir.file("FEMINPUT.dat"), qvtest::bundled_example(c.records));
    const qvtest::RunResult r = qvtest::run_program(dir.path());
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    c.check(dir, r);
  }
}

TEST(Startup, SettingsAtTheLimitsAreAccepted) {
  // The near side of limits whose far side is rejected above: nx = 2499 passes and 2500 does not,
  // five surface nodes pass for LAN and four do not. The last of 98 probes stands at 97 * 0.02 =
  // 1.94, inside the tank of length 2. The quotes around RK2 make the trailing blank part of the
  // value.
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
    // A status of 0 alone would not show how far the run came; the adjacency table shows that the
    // settings were accepted and the mesh was built.
    EXPECT_TRUE(qvtest::file_exists(dir.file("ID.dat")));
  }
}

// SIGTERM during start-up, while the run summary or the adjacency table is
// written: the run ends with status 143 once start-up is over, before the
// first step, every start-up file whole: as a run without steps writes them,
// and the signal table with all its rows.
TEST(Startup, ATerminationSignalEndsTheRunAtTheEndOfStartUp) {
  Settings s;
  qvtest::ScratchDir reference;
  qvtest::write_file(reference.file("FEMINPUT.dat"), s.text());
  // The reference must come from a run that ended normally, or the comparisons below would measure
  // against incomplete files.
  ASSERT_EQ(qvtest::run_program(reference.path()).exit_status, 0);
  // Steps are needed so that there is something left to stop. Neither the run summary nor the
  // adjacency table contains ncycle, so both must still equal those of the reference run.
  s.ncycle = "3";
  for (const qvtest::KillPoint& at : {qvtest::KillPoint{"tiny INFO.dat", 0, 2, 1}, qvtest::KillPoint{"ID.dat", 0, 2, 1}}) {
    SCOPED_TRACE(at.file);
    qvtest::ScratchDir dir;
    qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
    const qvtest::RunResult r = qvtest::run_killed_at(at);
    // 143 is 128 + 15, the usual status for a process ended by SIGTERM.
    EXPECT_EQ(r.exit_status, rt::exit_sigterm) << r.err;
    EXPECT_EQ(qvtest::count_of(r.out, "RUNNING TIMESTEP"), 0U);
    for (const char* name : {"tiny INFO.dat", "ID.dat"}) {
      EXPECT_EQ(qvtest::read_file(dir.file(name)), qvtest::read_file(reference.file(name))) << name;
    }
    const std::string table = qvtest::read_file(dir.file("INPUTSIGNAL.DAT"));
    EXPECT_EQ(table.size(), 7U * 65U);  // 2*ncycle + 1 rows
    // The row for t = 0 does not depend on the number of steps, so it equals the whole one-row
    // table of the reference run.
    EXPECT_EQ(table.substr(0, 65), qvtest::read_file(reference.file("INPUTSIGNAL.DAT")));
    // Nothing of a step.
    EXPECT_EQ(snapshot(dir.path()).size(), 4U);
  }
}

TEST(Startup, MissingSettingsFileIsNamedAndNotCreated) {
  qvtest::ScratchDir dir;
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("FEMINPUT.dat"), std::string::npos) << r.err;
  // Opening the settings in a mode that creates missing files would leave an empty FEMINPUT.dat
  // here.
  EXPECT_TRUE(snapshot(dir.path()).empty());
}

// The regular files of a folder with their contents (links are not
// followed: one may lead to /dev/full).
std::map<std::string, std::string> regular_files(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file() && !e.is_symlink()) files[e.path().filename().string()] = qvtest::read_file(e.path().string());
  }
  return files;
}

// Runs the program in `folder` started without the standard descriptors
// `closed`.  With `terminal_reply` its standard input is a terminal holding
// one empty line, which answers the pause at the end of the run when no
// request for SIGTERM can be seen on a closed standard output.
qvtest::RunResult run_without(const std::string& folder, const std::vector<int>& closed, const bool terminal_reply) {
  return qvtest::run_answering_pauses(
      [&folder, &closed, terminal_reply] {
        if (chdir(folder.c_str()) != 0) return 126;
        if (terminal_reply) {
          // The master side stays open in the program, so the terminal stays up.
          int master = -1, slave = -1;
          if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || dup2(slave, 0) != 0 ||
              write(master, "\n", 1) != 1)
            return 126;
        }
        for (const int fd : closed) close(fd);
        const std::string prog = qvtest::program_path();
        execl(prog.c_str(), prog.c_str(), static_cast<char*>(nullptr));
        return 127;
      },
      20.0, 5);
}

// Started with a standard descriptor closed, the run writes its result files
// byte for byte as with all three open, and ends with the status it would
// have: console text goes nowhere, never into a result file.
TEST(Startup, AClosedStandardDescriptorTakesNoResultFile) {
  Settings s;
  s.ncycle = "2";
  qvtest::ScratchDir reference;
  qvtest::write_file(reference.file("FEMINPUT.dat"), s.text());
  const qvtest::RunResult normal = qvtest::run_program(reference.path());
  ASSERT_EQ(normal.exit_status, 0) << normal.err;
  const auto want = regular_files(reference.path());
  ASSERT_TRUE(want.count("tiny PRESS.dat") == 1 && want.count("tiny .CON") == 1);

  struct Case {
    const char* what;
    std::vector<int> closed;
    bool terminal_reply;
  };
  const Case cases[] = {
      {"standard input closed", {0}, false},
      {"standard output closed", {1}, true},
      {"standard error closed", {2}, false},
      {"standard output and error closed", {1, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir dir;
    qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
    const qvtest::RunResult r = run_without(dir.path(), c.closed, c.terminal_reply);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(regular_files(dir.path()), want);
  }
}

// A fatal error with standard error closed (a result file that cannot be
// written): the message goes nowhere, no result file holds it or any
// console text, and the exit status is 1.
TEST(Startup, AFatalMessageWithStandardErrorClosedLandsInNoFile) {
  for (const std::vector<int>& closed : {std::vector<int>{2}, std::vector<int>{1, 2}}) {
    SCOPED_TRACE(closed.size() == 1 ? "standard error closed" : "standard output and error closed");
    qvtest::ScratchDir dir;
    Settings s;
    s.ncycle = "1";
    qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
    ASSERT_EQ(::symlink("/dev/full", "tiny V.PLT"), 0);
    const qvtest::RunResult r = run_without(dir.path(), closed, false);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "");
    for (const auto& [name, text] : regular_files(dir.path())) {
      for (const char* console_text : {"cannot write", "V.PLT", "QUORVANTIUM", "RUNNING TIMESTEP", "SOLVED BVP"}) {
        EXPECT_EQ(text.find(console_text), std::string::npos) << name << " holds " << console_text;
      }
    }
    EXPECT_FALSE(qvtest::file_exists(dir.file("tiny .CON")));
  }
}

// The mesh snapshot file a link to /dev/full, its only zone at the last
// step: the run ends with the fatal message naming it before the completion
// messages and the pause, and the continuation file of the run before it is
// left as it was.
TEST(Startup, AResultFileThatCannotBeWrittenIsFatalBeforeSuccessIsReported) {
  qvtest::ScratchDir dir;
  Settings s;
  s.ncycle = "1";
  qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
  qvtest::write_file(dir.file("tiny .CON"), "the previous run's continuation file\n");
  ASSERT_EQ(::symlink("/dev/full", "tiny V.PLT"), 0);
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("cannot write file 'tiny V.PLT': No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(qvtest::count_of(r.out, " RUNNING TIMESTEP="), 1U);
  EXPECT_EQ(r.out.find("SUCCESSFULLY COMPLETED"), std::string::npos) << r.out;
  EXPECT_EQ(r.pauses, 0);
  EXPECT_EQ(qvtest::read_file(dir.file("tiny .CON")), "the previous run's continuation file\n");
  EXPECT_FALSE(qvtest::file_exists(dir.file("tiny .CON.tmp")));
}

// A continuation file that is a FIFO keeps the run waiting, with no writer
// (in open()) or with a writer that has written part of it and says no more
// (in read()): a termination signal during the wait ends the run with
// status 143, as at the console prompts.
TEST(Startup, ATerminationSignalEndsTheWaitForAContinuationFifo) {
  for (const char* written : {static_cast<const char*>(nullptr), "   1.00000000000000        2.0"}) {
    SCOPED_TRACE(written == nullptr ? "no writer" : "a silent writer");
    qvtest::ScratchDir dir;
    Settings s;
    s.start = "2";
    qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
    qvtest::write_file(dir.file("replies"), "tiny\n3\n");
    ASSERT_EQ(mkfifo("tiny .CON", 0600), 0);
    int writer = -1;
    if (written != nullptr) {
      writer = open("tiny .CON", O_RDWR | O_NONBLOCK | O_CLOEXEC);  // never waits, and keeps a writer
      ASSERT_GE(writer, 0);
      ASSERT_EQ(write(writer, written, std::strlen(written)), static_cast<ssize_t>(std::strlen(written)));
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int in = open("replies", O_RDONLY);
      const int out = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || dup2(in, 0) != 0 || dup2(out, 1) != 1 || dup2(out, 2) != 2) _exit(126);
      const std::string prog = qvtest::program_path();
      execl(prog.c_str(), prog.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    EXPECT_TRUE(qvtest::wait_until_asleep(pid, 10.0));
    kill(pid, SIGTERM);
    EXPECT_EQ(qvtest::exit_status_within(pid, 10.0), rt::exit_sigterm);
    if (writer >= 0) close(writer);
    EXPECT_NE(qvtest::read_file(dir.file("console.txt")).find("NUMBER OF CYCLE"), std::string::npos);
  }
}

// The bundled example, cut to 240 of its 400 steps (9 s, six periods of
// 1.5 s): a regular wave of stroke amplitude 0.0114 m ramped over two
// periods, "LAN", "RK4", regridding every 20 steps, a 5 m beach in a 16.8 m
// tank of depth 1 m.  Besides the result files of a clean run, three
// independent truths: the paddle, the first surface node, sits where the
// integral of the ramped sine puts it; until the fastest waves, at
// sqrt(g*h), reach the beach, the water above still level is what the
// paddle has pushed in; and the wave height one metre from the paddle is the
// height of linear piston theory.
TEST(BundledExample, RunsCleanlyAndMakesTheWaveOfLinearTheory) {
  qvtest::ScratchDir dir;
  std::vector<std::string> settings =
      qvtest::lines_of(qvtest::read_file(std::string(QV_SOURCE_DIR) + "/examples/regular-wave-beach/FEMINPUT.dat"));
  // Record 12 is settings[11]; the size is checked before it is indexed.
  ASSERT_GE(settings.size(), 12U);
  // These two checks make sure that the record about to be changed is the step count and still
  // reads 400. If the example is edited, the test stops here instead of overwriting some other
  // value.
  ASSERT_EQ(settings[11].substr(0, 4), "400 ") << settings[11];
  ASSERT_NE(settings[11].find("ncycle"), std::string::npos) << settings[11];
  // Three digits replace three digits, so the rest of the record keeps its columns.
  settings[11].replace(0, 3, "240");
  std::string text;
  for (const std::string& line : settings) text += line + "\n";
  qvtest::write_file(dir.file("FEMINPUT.dat"), text);
  const qvtest::RunResult r = qvtest::run_program(dir.path());
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.pauses, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(qvtest::count_of(r.out, " RUNNING TIMESTEP="), 240U);
  // RK4 evaluates four stages in a step, and each needs its own solution of the boundary value
  // problem: 960 in all.
  EXPECT_EQ(qvtest::count_of(r.out, " ********SOLVED BVP*********"), 4U * 240U);
  // Regridding every 20 steps gives 240/20 = 12.
  EXPECT_EQ(qvtest::count_of(r.out, "Finished Regridding"), 12U);
  EXPECT_NE(r.out.find(" JOB DONE - VERIFY MY OUTPUT FILES\n"), std::string::npos);

  // 201 surface nodes, 9 nodes a column; snapshots at steps 1, 21, ..., 221
  // and the last; 4 sections of 5 points; 2 pressure gauges.
  const auto lines = [&dir](const char* name) { return qvtest::lines_of(qvtest::read_file(dir.file(name))); };
  const auto gauges = lines("beach bvout.dat");
  const auto profiles = lines("beach bveta.dat");
  EXPECT_EQ(gauges.size(), 241U);
  EXPECT_EQ(lines("beach out.dat").size(), 241U);
  // Steps 1, 21, ..., 221 are 12 snapshots and step 240 is the thirteenth; one line precedes them.
  // This is asserted because the loop below indexes whole blocks of 201 lines.
  ASSERT_EQ(profiles.size(), 1U + 13U * 201U);
  EXPECT_EQ(lines("beach PHIT.dat").size(), 240U * 4U * 5U);
  EXPECT_EQ(lines("beach PRESS.dat").size(), 240U);
  // A step writes one line and then one for each of the 9 nodes of a column.
  EXPECT_EQ(lines("beach WPRES.dat").size(), 240U * (1U + 9U));
  EXPECT_EQ(lines("beach .CON").size(), 8U + 201U);
  for (const char* name : {"beach INFO.dat", "INPUTSIGNAL.DAT", "ID.dat", "beach V.PLT", "FEMNODE.DAT",
                           "FEMELE.DAT", "XY_FEM.DAT"}) {
    EXPECT_TRUE(qvtest::file_exists(dir.file(name))) << name;
  }

  // The paddle displacement: the integral of 0.5*def*omg*(1 - cos(3.14*t/wp))
  // *sin(omg*t) up to wp, twice the period, and of def*omg*sin(omg*t) after.
  const double omg = 4.18667, def = 0.0114, h = 1.0, g = 9.81;
  // The constants are single precision widened to double, as in the program; 6.28 in double would
  // shift the period in the eighth digit. T is about 1.5 s and wp 3 s. Since a = 3.14/wp is a
  // quarter of omg, neither omg + a nor omg - a is zero, and the divisions below are defined.
  const double T = static_cast<double>(6.28f) / omg, wp = 2.0 * T, a = static_cast<double>(3.14f) / wp;
  // cos(a*t)*sin(omg*t) is half the sum of sin((omg + a)*t) and sin((omg - a)*t), which turns the
  // ramped sine into three plain sines. The helper c(w) is the integral of sin(w*t) from 0 to t.
  const auto ramped = [&](double t) {
    const auto c = [t](double w) { return (1.0 - std::cos(w * t)) / w; };
    return 0.5 * def * omg * (c(omg) - 0.5 * (c(omg + a) + c(omg - a)));
  };
  const auto paddle = [&](double t) {
    // After the ramp the integral goes on from ramped(wp), so the displacement has no jump at t =
    // wp.
    return t <= wp ? ramped(t) : ramped(wp) + def * (std::cos(omg * wp) - std::cos(omg * t));
  };
  // The beach begins at 16.8 - 5 = 11.8 m; at 3.13 m/s the fastest waves need about 3.77 s to get
  // there.
  const double beach_reached = (16.8 - 5.0) / std::sqrt(g * h);
  double largest = 0.0;
  int before_beach = 0;
  // One block of 201 lines is one snapshot, the paddle node first. The columns are x, surface
  // elevation and time.
  for (std::size_t b = 1; b < profiles.size(); b += 201) {
    std::vector<double> p = qvtest::numbers(profiles[b]);
    ASSERT_EQ(p.size(), 3U);
    // Copied now because p moves along the surface in the inner loop and no longer holds the
    // paddle node afterwards.
    const double t = p[2], x1 = p[0];
    EXPECT_NEAR(x1, paddle(t), 2e-8) << "t = " << t;
    // The bound for the volume error is scaled by the largest volume pushed in so far. The present
    // volume h*x1 returns towards zero as the paddle swings back and would leave no tolerance at
    // all.
    largest = std::max(largest, std::fabs(h * x1));
    double volume = 0.0;
    for (std::size_t j = 1; j < 201; ++j) {
      const std::vector<double> q = qvtest::numbers(profiles[b + j]);
      // Once the waves have reached the beach the volume is no longer compared, and this is the
      // one check left on the nodes away from the paddle.
      ASSERT_TRUE(std::isfinite(q[0]) && std::isfinite(q[1])) << profiles[b + j];
      // Trapezoidal rule between neighbouring nodes at their moved positions: elevations of 0.01
      // and 0.03 over 0.1 m add 0.002. Troughs count as negative.
      volume += 0.5 * (p[1] + q[1]) * (q[0] - p[0]);
      p = q;
    }
    if (t < beach_reached) {
      ++before_beach;
      EXPECT_LT(std::fabs(volume - h * x1), 0.002 * largest) << "t = " << t;
    }
  }
  // Nine seconds in 240 steps are 0.0375 s a step. Steps 1, 21, 41, 61 and 81 end by 3.04 s, step
  // 101 at 3.79 s is too late. The count makes sure that the volume check was really applied.
  EXPECT_EQ(before_beach, 5);

  // Linear piston theory: the dispersion relation, then the height over one
  // period once the front, at the group velocity, and the ramp have passed.
  double k = 1.0;
  // Fixed-point iteration for omg^2 = g*k*tanh(k*h). Near the solution, k about 1.87, the error
  // shrinks to under a fifth with each pass, so 200 passes are far more than double precision
  // needs.
  for (int i = 0; i < 200; ++i) k = omg * omg / (g * std::tanh(k * h));
  const double cg = 0.5 * omg / k * (1.0 + 2.0 * k * h / std::sinh(2.0 * k * h));
  // The paddle travels 2*def = 0.0228 m from end to end; theory multiplies this by about 1.62,
  // which gives a wave some 0.037 m high.
  const double height = 2.0 * def * 2.0 * (std::cosh(2.0 * k * h) - 1.0) / (std::sinh(2.0 * k * h) + 2.0 * k * h);
  // The front needs about 0.76 s for the first metre, and wp = 3 s is added for the ramp. The
  // window runs from about 3.8 s to 5.3 s, well inside the 9 s of the run.
  const double t0 = 1.0 / cg + wp;
  // Starting from reversed extremes, a window without any rows leaves hi - lo hugely negative, and
  // the height check fails instead of passing on no data.
  double lo = 1e9, hi = -1e9;
  for (std::size_t m = 1; m < gauges.size(); ++m) {
    const std::vector<double> v = qvtest::numbers(gauges[m]);
    ASSERT_EQ(v.size(), 9U) << gauges[m];
    // Stands ahead of the window test so that the gauges are checked for finite values over the
    // whole run.
    for (const double e : v) ASSERT_TRUE(std::isfinite(e)) << gauges[m];
    // One full period, about 40 rows, holds a crest and a trough, so hi - lo is the wave height.
    if (v[0] < t0 || v[0] > t0 + T) continue;
    lo = std::min(lo, v[2]);  // the gauge at 1 m
    hi = std::max(hi, v[2]);
  }
  EXPECT_NEAR((hi - lo) / height, 1.0, 0.05);
}

// Runs the program in `folder` with standard input a terminal that never
// replies (its master side open in the program) or, with `sigint_ignored`,
// from /dev/null with SIGINT ignored, as a background job of a
// non-interactive shell starts it; the console's interrupt_on sends SIGINT.
qvtest::RunResult run_with_stdin(const std::string& folder, const bool terminal, const bool sigint_ignored,
                                 const qvtest::ChildConsole& console) {
  return qvtest::run_answering_pauses(
      [&folder, terminal, sigint_ignored] {
        if (chdir(folder.c_str()) != 0) return 126;
        int master = -1, slave = -1;
        if (terminal && (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || dup2(slave, 0) != 0)) return 126;
        if (sigint_ignored) signal(SIGINT, SIG_IGN);
        const std::string prog = qvtest::program_path();
        execl(prog.c_str(), prog.c_str(), static_cast<char*>(nullptr));
        return 127;
      },
      30.0, 5, console);
}

// SIGINT (Ctrl-C, kill -INT) asks to end the run as SIGTERM does outside a
// pause: at the end of the step, every result file whole; at a pause or
// while a reply is awaited, at once, with the files as they stand and no
// continuation file; in both with exit status 130.  Ignored from the start,
// it stays ignored and the run completes.
TEST(Interrupt, SigintEndsTheRunWithWholeFilesAndStatus130) {
  Settings s;
  s.ncycle = "3";
  qvtest::ScratchDir reference;
  qvtest::write_file(reference.file("FEMINPUT.dat"), s.text());
  ASSERT_EQ(qvtest::run_program(reference.path()).exit_status, 0);
  const auto complete = snapshot(reference.path());
  ASSERT_EQ(complete.count("tiny .CON"), 1U);
  auto without_con = complete;
  without_con.erase("tiny .CON");
  // The whole run's files as the run ended in step 2: header and two records.
  const auto gauge_lines = qvtest::lines_of(complete.at("tiny bvout.dat"));
  ASSERT_EQ(gauge_lines.size(), 4U);
  const std::string two_steps = gauge_lines[0] + "\n" + gauge_lines[1] + "\n" + gauge_lines[2] + "\n";

  enum class Where { step_loop, pause, terminal_reply, console_dialogue, ignored };
  struct Case {
    const char* what;
    Where where;
  };
  const Case cases[] = {
      {"during the step loop", Where::step_loop},
      {"at the end-of-run pause, standard input not a terminal", Where::pause},
      {"while the end-of-run pause waits for a terminal reply", Where::terminal_reply},
      {"while the console dialogue waits for a reply", Where::console_dialogue},
      {"ignored when the program started", Where::ignored},
  };
  const std::string never = "never printed";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir dir;
    Settings run = s;
    if (c.where == Where::console_dialogue) {
      run.start = "2";
      qvtest::write_file(dir.file("tiny .CON"), complete.at("tiny .CON"));
    }
    qvtest::write_file(dir.file("FEMINPUT.dat"), run.text());
    const auto before = snapshot(dir.path());
    qvtest::RunResult r;
    switch (c.where) {
      case Where::step_loop:
        r = qvtest::run_killed_at({"tiny bvout.dat", 2, 1, 1, SIGINT});
        break;
      case Where::pause:
        r = qvtest::run_program(dir.path(), 1, 30.0, {"", false, never, "(kill -TERM"});
        break;
      case Where::terminal_reply:
        r = run_with_stdin(dir.path(), true, false, {"", false, never, "type CONTINUE"});
        break;
      case Where::console_dialogue:
        r = qvtest::run_program(dir.path(), 0, 30.0, {"", true, never, "ENTER THE FILENAME"});
        break;
      case Where::ignored:
        r = run_with_stdin(dir.path(), false, true, {"", false, "(kill -TERM", " RUNNING TIMESTEP="});
        break;
    }
    const auto after = snapshot(dir.path());
    EXPECT_EQ(r.killed_by, 0) << "the run must end itself";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("ended by the operator"), std::string::npos) << r.out;
    switch (c.where) {
      case Where::step_loop:
        EXPECT_EQ(r.exit_status, rt::exit_sigint);
        EXPECT_EQ(qvtest::count_of(r.out, " RUNNING TIMESTEP="), 2U) << r.out;
        EXPECT_EQ(after.at("tiny bvout.dat"), two_steps);
        EXPECT_EQ(after.count("tiny .CON"), 0U);
        for (const auto& [name, text] : after) {
          // Every file a whole-record beginning of the whole run's, but the
          // two that each step writes anew.
          EXPECT_TRUE(text.empty() || text.back() == '\n') << name;
          if (name == "FEMNODE.DAT" || name == "XY_FEM.DAT") continue;
          EXPECT_EQ(complete.at(name).compare(0, text.size(), text), 0) << name;
        }
        break;
      case Where::pause:
      case Where::terminal_reply:
        EXPECT_EQ(r.exit_status, rt::exit_sigint);
        EXPECT_EQ(after, without_con);
        break;
      case Where::console_dialogue:
        EXPECT_EQ(r.exit_status, rt::exit_sigint);
        EXPECT_EQ(after, before);
        break;
      case Where::ignored:
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.pauses, 1);
        EXPECT_EQ(after, complete);
        break;
    }
  }
}

}  // namespace
