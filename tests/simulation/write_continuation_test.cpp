// write_continuation: the name, the header records and the node records of
// the continuation file.
#include "simulation/write_continuation.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/files.hpp"
#include "runtime/listio.hpp"
#include "support/steploop_support.hpp"

namespace {

TEST(WriteContinuation, NamesFollowThePrefix) {
  qv::FemGlobalModule& s = qvtest::small_tank(4, 2);
  const struct { const char* filename; const char* con; } cases[] = {
      {"run", "run .CON"},
      {"abcdefghijklmno", "abcdefghijklmno .CON"},
      {"abcdefghijklmnopqrst", ".CON"},
      {"a b", "a .CON"},
  };
  for (const auto& c : cases) {
    s.filename = c.filename;
    EXPECT_EQ(qv::continuation_file_name(), c.con);
  }
}

// The state of a run of eight steps of 0.125 that ends at time 1 and writes
// its continuation file: 4 x 2 cells, depth 0.75, gauges at 0.5 ... 3.
qv::FemGlobalModule& finished_run(const char* meth, const char* series) {
  qv::FemGlobalModule& s = qvtest::small_tank(4, 2, 4.0, 0.75);
  s.def = 0.01;
  s.omg = 3.5;
  s.dt = 0.125;
  s.ti = 0.0;
  for (int m = 1; m <= 8; ++m) s.ti = s.ti + s.dt;
  s.smiter = -1;
  s.xwp0 = 0.5; s.xwp1 = 1.0; s.xwp2 = 1.5; s.xwp3 = 2.0; s.xwp4 = 2.5; s.xwp5 = 3.0;
  s.startdata = 0.25;
  s.enddata = 9.0;
  s.lbeach = -1.0;
  s.meth = meth;
  s.timeseries = series;
  return s;
}

TEST(WriteContinuation, RecordsReadBack) {
  qvtest::ScratchDir dir;
  qv::FemGlobalModule& s = finished_run("SIGL", "N");
  for (int k = 1; k <= 5; ++k) {
    s.eta(k) = 0.001 * k;
    s.v1(k) = -0.25 * k;
    s.v2(k) = 12345.678 * k;
    s.fps(k) = -1e-7 * k;
  }
  qv::write_continuation();
  const std::string text = qvtest::read_file(dir.file("run .CON"));

  // Records 1-3 read back with the free-format reader.
  rt::InFile in = rt::InFile::from_text("run .CON", text);
  rt::ListReader rd(in);
  double h, l, def, omg, dt, ti, xw[6], sd, ed, lb, idx;
  int smiter, nx, nz;
  qv::Text4 meth, ts;
  rd.read(h, l, def, omg, dt, ti, smiter, nx, nz, xw[0], xw[1], xw[2], xw[3], xw[4], xw[5]);
  rd.read(sd, ed, lb, idx);
  rd.read(meth, ts);
  EXPECT_EQ(h, 0.75);
  EXPECT_EQ(l, 4.0);
  EXPECT_EQ(def, 0.01);
  EXPECT_EQ(omg, 3.5);
  EXPECT_EQ(dt, 0.125);
  EXPECT_EQ(ti, 1.0);
  EXPECT_EQ(smiter, -1);
  EXPECT_EQ(nx, 4);
  EXPECT_EQ(nz, 2);
  EXPECT_EQ(xw[5], 3.0);
  EXPECT_EQ(sd, 0.25);
  EXPECT_EQ(ed, 9.0);
  EXPECT_EQ(lb, -1.0);
  EXPECT_EQ(idx, 1.0);
  EXPECT_TRUE(meth == "SIGL");
  EXPECT_TRUE(ts == "N");

  // Record 3 holds both texts as their four characters, one blank between.
  EXPECT_NE(text.find("\n SIGL N   \n"), std::string::npos) << text;
  // Node records: five ES15.5 fields (values by hand).
  EXPECT_NE(text.find("\n    1.00000E+00    2.00000E-03   -5.00000E-01    2.46914E+04   -2.00000E-07\n"),
            std::string::npos)
      << text;
  const std::vector<std::string> lines = qvtest::lines_of(text);
  ASSERT_GE(lines.size(), 5U);
  for (std::size_t k = lines.size() - 5; k < lines.size(); ++k) EXPECT_EQ(lines[k].size(), 75U);
}

// Records 1-3 by hand: free format, a record continued on a new line (again
// with a leading blank) when the next item would pass column 80.
TEST(WriteContinuation, HeaderRecordsByHand) {
  qvtest::ScratchDir dir;
  finished_run("LAN", "Y");
  qv::write_continuation();
  const std::string want =
      "   0.750000000000000        4.00000000000000        1.00000000000000E-002\n"
      "    3.50000000000000       0.125000000000000        1.00000000000000     \n"
      "           -1           4           2  0.500000000000000     \n"
      "    1.00000000000000        1.50000000000000        2.00000000000000     \n"
      "    2.50000000000000        3.00000000000000     \n"
      "   0.250000000000000        9.00000000000000       -1.00000000000000     \n"
      "    1.00000000000000     \n"
      " LAN  Y   \n"
      "    0.00000E+00    0.00000E+00    0.00000E+00    0.00000E+00    0.00000E+00\n";
  const std::string text = qvtest::read_file(dir.file("run .CON"));
  EXPECT_EQ(text.substr(0, want.size()), want);
  EXPECT_EQ(qvtest::lines_of(text).size(), 8U + 5U);
}

// Every method and both series switches come back from the file as written.
TEST(WriteContinuation, MethodsReadBack) {
  qvtest::ScratchDir dir;
  for (const char* meth : {"LAN", "FEM", "SIGL", "LSQ", "EUL", "SIG", "ELSQ"}) {
    for (const char* series : {"Y", "N"}) {
      qv::FemGlobalModule& s = qvtest::small_tank(4, 2);
      s.meth = meth;
      s.timeseries = series;
      qv::write_continuation();
      rt::InFile in = rt::InFile::open(dir.file("run .CON"));
      rt::ListReader rd(in);
      double r[12];
      int n[3];
      rd.read(r[0], r[1], r[2], r[3], r[4], r[5], n[0], n[1], n[2], r[6], r[7], r[8], r[9], r[10], r[11]);
      rd.read(r[0], r[1], r[2], r[3]);
      qv::Text4 m, ts;
      rd.read(m, ts);
      EXPECT_TRUE(m == meth) << meth << " read as '" << m.view() << "'";
      EXPECT_TRUE(ts == series) << meth << series;
      EXPECT_EQ(m.view(), qv::Text4(meth).view());
    }
  }
}

// With "ABM" the three history levels of the rates of fps, x and eta take
// the place of the velocities: twelve ES15.5 fields per node (by hand).
TEST(WriteContinuation, TwelveValueLayoutOfTheAbmScheme) {
  qvtest::ScratchDir dir;
  qv::FemGlobalModule& s = qvtest::small_tank(4, 2);
  s.tmeth = "ABM";
  qv::AbmStorage& abm = qv::abm_storage();
  for (qv::Array2<double>* h : {&abm.oldfps, &abm.oldv1, &abm.oldv2}) h->allocate(5, 3);
  for (int k = 1; k <= 5; ++k) {
    s.eta(k) = 0.001 * k;
    s.fps(k) = -1e-7 * k;
    s.v1(k) = 99.0;  // not written
    s.v2(k) = 99.0;
    for (int j = 1; j <= 3; ++j) {
      abm.oldfps(k, j) = 10.0 * k + j;
      abm.oldv1(k, j) = -0.5 * j * k;
      abm.oldv2(k, j) = 1e-3 * j;
    }
  }
  qv::write_continuation();
  const std::string text = qvtest::read_file(dir.file("run .CON"));
  const std::vector<std::string> lines = qvtest::lines_of(text);
  ASSERT_EQ(lines.size(), 8U + 5U);
  EXPECT_EQ(lines[7], " LAN  N   ");
  EXPECT_EQ(lines[9],
            "    1.00000E+00    2.00000E-03    2.10000E+01    2.20000E+01    2.30000E+01"
            "   -1.00000E+00   -2.00000E+00   -3.00000E+00    1.00000E-03    2.00000E-03    3.00000E-03"
            "   -2.00000E-07");
  for (std::size_t k = 8; k < lines.size(); ++k) EXPECT_EQ(lines[k].size(), 180U) << lines[k];
}

// The kill point of the test below: the record-th commit of the
// continuation file (under either name it may be written as) raises the
// signal `times` times.
struct ContinuationKill {
  const char* what;
  int signal;
  int times;
  int record;
};
ContinuationKill kill_at{};
int continuation_commits = 0;

void kill_at_the_record(const rt::OutFile& f) {
  if (f.name().rfind("run .CON", 0) != 0 || ++continuation_commits != kill_at.record) return;
  for (int k = 0; k < kill_at.times; ++k) raise(kill_at.signal);
}

// A surface of 1200 nodes in the state `level`: a continuation file of 91 KB,
// more than one buffer's worth, so that part of it reaches the disk before
// the last record is written.
qv::FemGlobalModule& long_tank(const double level) {
  qv::FemGlobalModule& s = qvtest::small_tank(1199, 1, 4.0, 1.0);
  for (int k = 1; k <= s.nx + 1; ++k) {
    s.eta(k) = level * k;
    s.v1(k) = -level;
    s.v2(k) = 2.0 * level;
    s.fps(k) = level / k;
  }
  return s;
}

// A run killed while it writes its continuation file, by a crash (SIGKILL)
// or by an operator's second SIGTERM, at a header record, at a node record
// after the first 64 KB have been written out, and at the last record: the
// old file stays whole.  The next write then puts the new file in its place
// whole, byte for byte what a write into an empty folder gives, and leaves
// no temporary behind.
TEST(WriteContinuation, AKilledWriteLeavesTheOldFileWhole) {
  std::string fresh;
  {
    qvtest::ScratchDir empty;
    long_tank(1e-3);
    qv::write_continuation();
    fresh = qvtest::read_file(empty.file("run .CON"));
  }
  ASSERT_GT(fresh.size(), 80U * 1024U);
  const ContinuationKill kills[] = {
      {"crash at the first header record", SIGKILL, 1, 1},
      {"crash past the first buffer", SIGKILL, 1, 1000},
      {"crash at the last node record", SIGKILL, 1, 3 + 1200},
      {"second SIGTERM at the first node record", SIGTERM, 2, 4},
      {"second SIGTERM past the first buffer", SIGTERM, 2, 1000},
      {"second SIGTERM at the last node record", SIGTERM, 2, 3 + 1200},
  };
  for (const ContinuationKill& k : kills) {
    SCOPED_TRACE(k.what);
    qvtest::ScratchDir dir;
    long_tank(0.0);
    qv::write_continuation();
    const std::string old = qvtest::read_file(dir.file("run .CON"));
    long_tank(1e-3);
    const qvtest::RunResult r = qvtest::run_in_child([&k] {
      kill_at = k;
      continuation_commits = 0;
      rt::OutFile::set_commit_hook(kill_at_the_record);
      qv::write_continuation();
    });
    EXPECT_EQ(r.exit_status, 128 + k.signal) << r.err;
    EXPECT_EQ(qvtest::read_file(dir.file("run .CON")), old);

    qv::write_continuation();
    EXPECT_EQ(qvtest::read_file(dir.file("run .CON")), fresh);
    EXPECT_FALSE(qvtest::file_exists(dir.file("run .CON.tmp")));
  }
}

// An existing file of that name is replaced, not written into: a link is
// replaced by the new file, and what it linked to is left alone; so is a
// temporary left by a killed run, or a link of the temporary's name.
TEST(WriteContinuation, ReplacesALinkOrALeftoverTemporary) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("elsewhere.dat"), "not a continuation file\n");
  qvtest::write_file(dir.file("other.dat"), "nor this\n");
  ASSERT_EQ(::symlink("elsewhere.dat", "run .CON"), 0);
  ASSERT_EQ(::symlink("other.dat", "run .CON.tmp"), 0);
  qvtest::small_tank(4, 2);
  qv::write_continuation();
  struct stat st{};
  ASSERT_EQ(::lstat(dir.file("run .CON").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(qvtest::lines_of(qvtest::read_file(dir.file("run .CON"))).size(), 8U + 5U);
  EXPECT_EQ(qvtest::read_file(dir.file("elsewhere.dat")), "not a continuation file\n");
  EXPECT_EQ(qvtest::read_file(dir.file("other.dat")), "nor this\n");
  EXPECT_FALSE(qvtest::file_exists(dir.file("run .CON.tmp")));
}

}  // namespace
