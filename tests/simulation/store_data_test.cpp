#include "simulation/store_data.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "model/result_files.hpp"
#include "runtime/files.hpp"
#include "runtime/listio.hpp"
#include "support/steploop_support.hpp"

namespace {

using qvtest::lines_of;
using qvtest::numbers;

// A hand-set surface eta(j) = 0.01*j on x = 0, 1, 2, 3, 4 with a mesh whose
// coordinates and connectivity are recognisable; ncycle steps of output with
// ti advanced by dt before each, as the step loop does.
qv::FemGlobalModule& output_tank(int ncycle, int itervec) {
  qv::FemGlobalModule& s = qvtest::small_tank(4, 2, 4.0);
  s.ncycle = ncycle;
  s.itervec = itervec;
  s.itec = 1;
  for (int j = 1; j <= 5; ++j) {
    s.eta(j) = 0.01 * j;
    s.v1(j) = 0.1 * j;
    s.v2(j) = -0.1 * j;
    s.fps(j) = 0.5 * j;
  }
  for (int n = 1; n <= s.node; ++n) {
    s.coord(n, 1) = (n - 1) / 3;
    s.coord(n, 2) = -1.0 + 0.5 * ((n - 1) % 3);
  }
  for (int e = 1; e <= s.element; ++e) {
    s.elenod(e, 1) = 1 + (e % s.node);
    s.elenod(e, 2) = 1 + ((e + 1) % s.node);
    s.elenod(e, 3) = 1 + ((e + 4) % s.node);
  }
  // Fixed gauges: below x(1), at x(1), between nodes, at x(nx+1), beyond it, at node 3.
  s.xwp0 = -0.5;
  s.xwp1 = 0.0;
  s.xwp2 = 1.25;
  s.xwp3 = 4.0;
  s.xwp4 = 7.0;
  s.xwp5 = 2.0;
  s.noxwp = 3;
  s.xwp.allocate(3);
  s.ywp.allocate(3, 3);
  s.xwp(1) = -1.0;
  s.xwp(2) = 2.5;
  s.xwp(3) = 4.5;
  return s;
}

void run_steps() {
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  for (s.mcycle = 1; s.mcycle <= s.ncycle; ++s.mcycle) {
    s.ti = s.ti + s.dt;
    qv::store_data();
  }
}

TEST(StoreData, FilesOfATwelveStepRun) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("XY_FEM.DAT"), "old contents\n");
  const qvtest::RunResult r = qvtest::run_in_child([] {
    output_tank(12, 5);
    run_steps();
  });
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.pauses, 1);
  const std::size_t done = r.out.find(" COLD START FILES ARE GENERATED IN .CON\n"
                                      " SUCCESSFULLY COMPLETED THE SIMULATIONS!\n"
                                      " JOB DONE - VERIFY MY OUTPUT FILES\n");
  ASSERT_NE(done, std::string::npos) << r.out;
  EXPECT_LT(done, r.out.find("SIGTERM"));

  const qv::FemGlobalModule& s = output_tank(12, 5);
  // Wave-gauge file: header and one record per step.
  const auto gauges = lines_of(qvtest::read_file(dir.file("run bvout.dat")));
  ASSERT_EQ(gauges.size(), 13U);
  // Nine texts right-aligned in 12 columns; the 13-character one keeps its first 12.
  std::string header;
  for (std::string t : {" TIME   ", " WP1(paddle) ", " WP2 ", " WP3  ", " WP4  ", " WP5  ", " WP6  ", " WP7  ",
                        " WP8(end) "}) {
    header += t.size() >= 12 ? t.substr(0, 12) : std::string(12 - t.size(), ' ') + t;
  }
  EXPECT_EQ(gauges[0], header);
  EXPECT_EQ(header.substr(12, 12), " WP1(paddle)");
  EXPECT_EQ(gauges[0].size(), 108U);
  for (std::size_t k = 1; k < gauges.size(); ++k) EXPECT_EQ(gauges[k].size(), 128U) << k;
  EXPECT_EQ(gauges[1].substr(0, 8), "  0.0500");
  EXPECT_EQ(gauges[12].substr(0, 8), "  0.6000");
  // ti, eta(1), the six gauges, eta(nx+1): clamped at both ends.
  const std::vector<double> g = numbers(gauges[12]);
  const double want[] = {0.6, 0.01, 0.01, 0.01, 0.0225, 0.05, 0.05, 0.03, 0.05};
  ASSERT_EQ(g.size(), 9U);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(g[k], want[k], 1e-9) << k;

  // Probe-array file: noxwp+1 values per record, F15.5.
  const auto probes = lines_of(qvtest::read_file(dir.file("run out.dat")));
  ASSERT_EQ(probes.size(), 13U);
  EXPECT_EQ(probes[0], "        0.00000       -1.00000        2.50000        4.50000");
  EXPECT_EQ(probes[12], "        0.60000        0.01000        0.03500        0.05000");

  // Snapshot steps 1, 6, 11 and 12: four profile blocks and four zones.
  const auto profiles = lines_of(qvtest::read_file(dir.file("run bveta.dat")));
  ASSERT_EQ(profiles.size(), 1U + 4U * 5U);
  EXPECT_EQ(profiles[0], " VARIABLES = \"X\",\"Y\",\"V1\",\"V2\",\"FRAMENO\",\"TI\"");
  const double snap_ti[] = {0.05, 0.3, 0.55, 0.6};
  for (int b = 0; b < 4; ++b) {
    for (int j = 1; j <= 5; ++j) {
      const std::vector<double> v = numbers(profiles[1 + 5 * b + (j - 1)]);
      ASSERT_EQ(v.size(), 3U);
      EXPECT_DOUBLE_EQ(v[0], j - 1.0);
      EXPECT_NEAR(v[1], 0.01 * j, 1e-15);
      EXPECT_NEAR(v[2], snap_ti[b], 1e-14) << b;
    }
  }

  // The mesh file parses as Tecplot FE point: zones of node points and element triangles.
  const auto mesh = lines_of(qvtest::read_file(dir.file("run V.PLT")));
  ASSERT_FALSE(mesh.empty());
  EXPECT_EQ(mesh[0], " VARIABLES =  \"X\", \"Y\"");
  std::size_t at = 1;
  int zones = 0;
  while (at < mesh.size()) {
    int n = 0, e = 0;
    ASSERT_EQ(std::sscanf(mesh[at].c_str(), " ZONE N = %d E = %d F = FEPOINT ET=TRIANGLE", &n, &e), 2) << mesh[at];
    EXPECT_NE(mesh[at].find("F = FEPOINT"), std::string::npos);
    EXPECT_NE(mesh[at].find("ET=TRIANGLE"), std::string::npos);
    ASSERT_EQ(n, s.node);
    ASSERT_EQ(e, s.element);
    ++at;
    for (int j = 1; j <= n; ++j, ++at) {
      const std::vector<double> v = numbers(mesh.at(at));
      ASSERT_EQ(v.size(), 2U);
      EXPECT_EQ(v[0], s.coord(j, 1));
      EXPECT_EQ(v[1], s.coord(j, 2));
    }
    for (int k = 1; k <= e; ++k, ++at) {
      const std::vector<double> v = numbers(mesh.at(at));
      ASSERT_EQ(v.size(), 3U);
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(v[c], s.elenod(k, c + 1));
        EXPECT_GE(v[c], 1);
        EXPECT_LE(v[c], n);
      }
    }
    ++zones;
  }
  EXPECT_EQ(zones, 4);

  // Node and element files; the surface snapshot of step 1 only, old contents gone.
  std::string femnode;
  for (int j = 1; j <= s.node; ++j) rt::list_to(femnode, s.coord(j, 1), s.coord(j, 2));
  EXPECT_EQ(qvtest::read_file(dir.file("FEMNODE.DAT")), femnode);
  EXPECT_EQ(lines_of(qvtest::read_file(dir.file("FEMELE.DAT"))).size(), static_cast<std::size_t>(s.element));
  const auto xy = lines_of(qvtest::read_file(dir.file("XY_FEM.DAT")));
  ASSERT_EQ(xy.size(), 6U);
  EXPECT_EQ(xy[0].substr(0, 6), " TIME=");
  EXPECT_NEAR(numbers(xy[0].substr(6))[0], 0.05, 1e-15);
  EXPECT_TRUE(qvtest::file_exists(dir.file("run .CON")));
}

// Free-format fields by hand: a 32-bit integer in 12 columns, a double in 24.
std::string I12(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%12d", v);
  return b;
}

TEST(StoreData, RecordsByHand) {
  qvtest::ScratchDir dir;
  const qvtest::RunResult r = qvtest::run_in_child([] {
    output_tank(12, 5);
    run_steps();
  });
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::string zero = "   0.00000000000000     ", one = "   1.00000000000000     ";
  const std::string c001 = "   1.00000000000000E-002", c002 = "   2.00000000000000E-002";
  const std::string t005 = "   5.00000000000000E-002";

  // Wave-gauge record of step 12: ti, eta(1), gauges clamped and interpolated, eta(nx+1).
  const auto gauges = lines_of(qvtest::read_file(dir.file("run bvout.dat")));
  ASSERT_EQ(gauges.size(), 13U);
  EXPECT_EQ(gauges[12], "  0.6000        0.01000        0.01000        0.01000        0.02250        0.05000"
                        "        0.05000        0.03000        0.05000");

  // Surface profile, step 1: x, eta, ti of nodes 1 and 2.
  const auto profiles = lines_of(qvtest::read_file(dir.file("run bveta.dat")));
  ASSERT_GE(profiles.size(), 3U);
  EXPECT_EQ(profiles[1], " " + zero + c001 + t005);
  EXPECT_EQ(profiles[2], " " + one + c002 + t005);

  // Mesh zone: zone line, first node record, first element record (2, 3, 6).
  const auto mesh = lines_of(qvtest::read_file(dir.file("run V.PLT")));
  ASSERT_GE(mesh.size(), 4U);
  EXPECT_EQ(mesh[1], " ZONE  N  = " + I12(15) + "  E =" + I12(16) + "  F = FEPOINT  ET=TRIANGLE");
  EXPECT_EQ(mesh[2], std::string(" ") + zero + "  -1.00000000000000     ");
  EXPECT_EQ(mesh[2 + 15], std::string(" ") + I12(2) + I12(3) + I12(6));
  EXPECT_EQ(lines_of(qvtest::read_file(dir.file("FEMELE.DAT")))[0], mesh[2 + 15]);
  EXPECT_EQ(lines_of(qvtest::read_file(dir.file("FEMNODE.DAT")))[0], mesh[2]);

  // Surface snapshot: the time record and the first node.
  const auto xy = lines_of(qvtest::read_file(dir.file("XY_FEM.DAT")));
  ASSERT_GE(xy.size(), 2U);
  EXPECT_EQ(xy[0], " TIME=" + t005);
  EXPECT_EQ(xy[1], " " + zero + c001);
}

// One step is also the last: headers, one snapshot (not two), every step
// record, the messages, the pause and the continuation file.
TEST(StoreData, SingleStepRun) {
  qvtest::ScratchDir dir;
  const qvtest::RunResult r = qvtest::run_in_child([] {
    output_tank(1, 5);
    run_steps();
  });
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.pauses, 1);
  EXPECT_NE(r.out.find(" JOB DONE - VERIFY MY OUTPUT FILES\n"), std::string::npos);
  EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run bvout.dat"))).size(), 2U);
  EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run out.dat"))).size(), 2U);
  EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run bveta.dat"))).size(), 1U + 5U);
  EXPECT_EQ(qvtest::count_of(qvtest::read_file(dir.file("run V.PLT")), "ZONE"), 1U);
  EXPECT_EQ(lines_of(qvtest::read_file(dir.file("XY_FEM.DAT"))).size(), 6U);
  EXPECT_EQ(lines_of(qvtest::read_file(dir.file("FEMELE.DAT"))).size(), 16U);
  EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run .CON"))).size(), 8U + 5U);
}

// The surface snapshots of "XY_FEM.DAT": every 50th step from step 1 up to
// step 3001, every 25th after it; the profile snapshots at step 1, every
// itervec-th step after it (never with itervec = 0) and at the last step.
TEST(StoreData, SnapshotSchedules) {
  struct Case {
    const char* name;
    int ncycle;
    std::vector<int> steps;
    std::vector<int> surface_snapshots, profile_snapshots;
  };
  std::vector<int> around3001{1};
  for (int m = 2990; m <= 3060; ++m) around3001.push_back(m);
  std::vector<int> sixty;
  for (int m = 1; m <= 60; ++m) sixty.push_back(m);
  const Case cases[] = {
      {"every 25th after step 3001", 100000, around3001, {1, 3001, 3026, 3051}, {1}},
      {"every 50th, the last step a profile snapshot", 60, sixty, {1, 51}, {1, 60}},
  };
  for (const Case& c : cases) {
    qvtest::ScratchDir dir;
    const qvtest::RunResult r = qvtest::run_in_child([&c] {
      qv::FemGlobalModule& s = output_tank(c.ncycle, 0);
      for (const int m : c.steps) {
        s.mcycle = m;
        s.ti = 0.05 * m;
        qv::store_data();
      }
    });
    ASSERT_EQ(r.exit_status, 0) << c.name << r.err;
    // The time of every snapshot block, at 0.05 per step.
    const auto expect_times = [&c](const std::vector<std::string>& lines, std::size_t first, std::size_t every,
                                   const std::vector<int>& steps, const auto& time_of) {
      ASSERT_EQ(lines.size(), first + every * steps.size()) << c.name;
      for (std::size_t b = 0; b < steps.size(); ++b) {
        EXPECT_NEAR(time_of(lines[first + every * b]), 0.05 * steps[b], 1e-9) << c.name << ", snapshot " << b;
      }
    };
    const auto xy = lines_of(qvtest::read_file(dir.file("XY_FEM.DAT")));
    for (std::size_t k = 0; k < xy.size(); k += 6) EXPECT_EQ(xy[k].substr(0, 6), " TIME=") << c.name;
    expect_times(xy, 0, 6, c.surface_snapshots, [](const std::string& l) { return numbers(l.substr(6))[0]; });
    const auto profiles = lines_of(qvtest::read_file(dir.file("run bveta.dat")));
    expect_times(profiles, 1, 5, c.profile_snapshots, [](const std::string& l) { return numbers(l)[2]; });
    EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run bvout.dat"))).size(), 1U + c.steps.size()) << c.name;
  }
}

// A result file that cannot be created ends the run naming it.
TEST(StoreData, FileThatCannotBeCreatedIsFatal) {
  for (const char* name : {"run bvout.dat", "XY_FEM.DAT", "FEMNODE.DAT"}) {
    qvtest::ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.file(name).c_str(), 0755), 0);
    const qvtest::RunResult r = qvtest::run_in_child([] {
      output_tank(3, 5);
      run_steps();
    });
    EXPECT_EQ(r.exit_status, 1) << name;
    EXPECT_NE(r.err.find(std::string("'") + name + "'"), std::string::npos) << name << r.err;
    EXPECT_FALSE(qvtest::file_exists(dir.file("FEMNODE.DAT.tmp"))) << name;
  }
}

// "FEMNODE.DAT" takes each step's copy whole by a rename: a link of that
// name is replaced by the node file, and what it linked to is left alone.
TEST(StoreData, NodeFileReplacesALinkOfItsName) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("elsewhere.dat"), "not a node file\n");
  ASSERT_EQ(::symlink("elsewhere.dat", "FEMNODE.DAT"), 0);
  const qvtest::RunResult r = qvtest::run_in_child([] {
    output_tank(3, 5);
    run_steps();
  });
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const qv::FemGlobalModule& s = output_tank(3, 5);
  std::string femnode;
  for (int j = 1; j <= s.node; ++j) rt::list_to(femnode, s.coord(j, 1), s.coord(j, 2));
  struct stat st{};
  ASSERT_EQ(::lstat(dir.file("FEMNODE.DAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(qvtest::read_file(dir.file("FEMNODE.DAT")), femnode);
  EXPECT_EQ(qvtest::read_file(dir.file("elsewhere.dat")), "not a node file\n");
  EXPECT_FALSE(qvtest::file_exists(dir.file("FEMNODE.DAT.tmp")));
}

// A result file that cannot take its last records (a link to /dev/full; the
// run's records are few, so nothing of them is written before the last
// step): the run ends with a fatal message naming it before the completion
// messages, with no pause and no continuation file, the previous one left
// as it was.  The pressure-gauge file stands for the streams of the pressure
// output, open in the same record of result files.
TEST(StoreData, AResultFileThatCannotBeWrittenEndsTheRunBeforeSuccessIsReported) {
  for (const char* name : {"run V.PLT", "run bvout.dat", "run bveta.dat", "run out.dat", "run PRESS.dat"}) {
    SCOPED_TRACE(name);
    qvtest::ScratchDir dir;
    ASSERT_EQ(::symlink("/dev/full", name), 0);
    qvtest::write_file(dir.file("run .CON"), "the previous run's continuation file\n");
    const qvtest::RunResult r = qvtest::run_in_child([] {
      output_tank(1, 5);
      rt::OutFile& press = qv::result_files().pressure_gauges;
      qv::open_result_stream(press, "run PRESS.dat", 1);
      rt::list_write(press, 0.5, 1.0, 2.0);
      run_steps();
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find(std::string("cannot write file '") + name + "'"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("SUCCESSFULLY COMPLETED"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("COLD START FILES"), std::string::npos) << r.out;
    EXPECT_EQ(r.pauses, 0);
    EXPECT_EQ(qvtest::read_file(dir.file("run .CON")), "the previous run's continuation file\n");
    EXPECT_FALSE(qvtest::file_exists(dir.file("run .CON.tmp")));
  }
}

}  // namespace
