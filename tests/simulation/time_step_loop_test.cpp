// The step loop: the surface check in process, and whole runs of the program.
#include "simulation/time_step_loop.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fieldsolver/meshingdep.hpp"
#include "runtime/fatal.hpp"
#include "killpoint_support.hpp"
#include "runtime/files.hpp"
#include "runtime/fpcontrol.hpp"
#include "runtime/listio.hpp"
#include "simulation/extra_dirchnewm.hpp"
#include "simulation/quorvantium.hpp"
#include "support/steploop_support.hpp"

namespace {

using qvtest::lines_of;
using qvtest::numbers;
using qvtest::count_of;

using qvtest::fatal_message;

TEST(CheckSurfaceState, DryOrNonFiniteColumnsEndTheRun) {
  struct Case {
    const char* name;
    int column;
    double eta, fps;
    bool fatal;
  };
  const Case cases[] = {
      {"healthy", 3, 0.5, 1.0, false},
      {"just wet", 3, -0.999, 0.0, false},
      {"dry", 3, -1.0, 0.0, true},
      {"below the bed", 5, -1.5, 0.0, true},
      {"NaN elevation", 2, std::nan(""), 0.0, true},
      {"infinite potential", 4, 0.0, INFINITY, true},
  };
  for (const Case& c : cases) {
    qv::FemGlobalModule& s = qvtest::small_tank(4, 2, 4.0, 1.0);
    s.mcycle = 7;
    s.ti = 0.35;
    s.eta(c.column) = c.eta;
    s.fps(c.column) = c.fps;
    const std::string msg = fatal_message(qv::check_surface_state);
    if (!c.fatal) {
      EXPECT_EQ(msg, "") << c.name;
      continue;
    }
    EXPECT_NE(msg.find("STEP 7"), std::string::npos) << c.name << ": " << msg;
    EXPECT_NE(msg.find("3.50000000E-01"), std::string::npos) << c.name << ": " << msg;
    EXPECT_NE(msg.find("COLUMN " + std::to_string(c.column)), std::string::npos) << c.name << ": " << msg;
  }
}

// The surface check takes the bed under each column from the bed case the
// run decided at start-up, as the mesher does, and never decides it again:
// here slopecb = 2.5 lies inside the tank, yet a run that decided "to the
// wall" keeps h0 beyond slopecb.  Raised bed 1.5 ... 2.5 at h0 = 0.25,
// slopes from 0.5 and to 3.5; a column over the raised part runs dry at an
// elevation that deeper water would hold.
TEST(CheckSurfaceState, BedDepthFollowsTheRunsBedCase) {
  struct Case {
    qv::BedCase bedcase;
    double depth[5];  // under x = 0, 1, 2, 3, 4
    bool dry_at_the_wall;
  };
  const Case cases[] = {
      {qv::BedCase::down_slope, {1.0, 0.625, 0.25, 0.625, 1.0}, false},
      {qv::BedCase::to_wall, {1.0, 0.625, 0.25, 0.25, 0.25}, true},
  };
  for (const Case& c : cases) {
    qv::FemGlobalModule& s = qvtest::small_tank(4, 2, 4.0, 1.0);
    s.h0 = 0.25;
    s.slopeab = 0.5;
    s.slopebb = 1.5;
    s.slopecb = 2.5;
    s.slopedb = 3.5;
    s.bedcase = c.bedcase;
    s.eta.fill(0.0);
    qv::meshingdep(s.node, s.nx, s.nz, s.alpha, s.slopeab, s.slopebb, s.slopecb, s.slopedb, s.eta, s.x, s.h, s.h0,
                   s.coord, s.bedcase);
    for (int j = 1; j <= 5; ++j) {
      EXPECT_EQ(qv::bed_depth(s.x(j)), c.depth[j - 1]) << "column " << j;
      EXPECT_EQ(-s.coord((j - 1) * 3 + 1, 2), qv::bed_depth(s.x(j))) << "the mesher's bed, column " << j;
    }
    s.eta(3) = -0.3;  // x = 2: depth 0.25
    EXPECT_NE(fatal_message(qv::check_surface_state).find("WATER COLUMN 3 HAS RUN DRY"), std::string::npos);
    s.eta(3) = -0.2;
    EXPECT_EQ(fatal_message(qv::check_surface_state), "");
    s.eta(5) = -0.3;  // 0.3 below still water at the wall
    const std::string msg = fatal_message(qv::check_surface_state);
    if (c.dry_at_the_wall) {
      EXPECT_NE(msg.find("WATER COLUMN 5 HAS RUN DRY"), std::string::npos) << msg;
    } else {
      EXPECT_EQ(msg, "");
    }
  }
}

// The surface is checked after the free-surface treatment and before any
// output of the step: a column that the step leaves dry ends the run before
// the result files are opened, unless the smoothing of that step refills it.
TEST(CheckSurfaceState, RunsAfterTheTreatmentAndBeforeTheOutput) {
  for (const bool smoothed : {false, true}) {
    qvtest::ScratchDir dir;
    qv::FemGlobalModule& s = qvtest::small_tank(4, 2, 4.0, 1.0);
    s.tmeth = "NONE";  // no integrator: the end-of-step update installs x1, y1
    s.ncycle = 100;
    s.mcycle = 1;
    for (int j = 1; j <= 5; ++j) s.x1(j) = s.x(j);
    s.y1(3) = -1.2;  // 0.2 below the bed
    if (smoothed) {
      s.smooth = "YES";
      s.smiter = 1;
      s.smit = 1;
    }
    const std::string msg = fatal_message(qv::time_step);
    rt::OutFile::flush_all();
    if (smoothed) {
      EXPECT_EQ(msg, "");
      EXPECT_DOUBLE_EQ(s.eta(3), -0.75);
      EXPECT_TRUE(qvtest::file_exists(dir.file("run bvout.dat")));
    } else {
      EXPECT_NE(msg.find("STEP 1, TIME 5.00000000E-02: WATER COLUMN 3"), std::string::npos) << msg;
      EXPECT_FALSE(qvtest::file_exists(dir.file("run bvout.dat")));
      EXPECT_FALSE(qvtest::file_exists(dir.file("FEMNODE.DAT")));
    }
  }
}

// The settings of a test tank: a flat bed and a regular wave unless told
// otherwise.
struct Tank {
  double h = 0.5, l = 4.0, def = 0.003, amp = 0.01, omg = 6.283185307179586;
  int ncycle = 12;
  double dt = 0.025;
  int itervec = 5, smiter = 0, meth = 1;
  double lbeach = -1.0;
  int nx = 32, nz = 4;
  double alpha = 1.0;
  std::string gauges = "0.0 0.5 1.0 1.5 2.0 3.9";
  std::string tmeth = "RK4";
  std::string sections = "0.0 2.0 2 4";
  std::vector<std::string> press = {"0.0 -0.25", "1.0 -0.4", "2.0 -0.1"};
  std::string probes = "3 0.5 1.0";
  // A raised bed of depth h0: slopeab, slopebb, slopecb, slopedb.
  double h0 = 0.0;
  std::string slopes;
  // A paddle that follows this time-series file (period wp) instead.
  std::string series;
  double wp = 1.0;

  std::string text() const {
    std::ostringstream f;
    f.precision(17);
    f << "settings of a test tank\n\n\n\n\n1\n" << h << " " << (slopes.empty() ? h : h0) << "\n" << l << "\n";
    if (series.empty()) {
      f << "2\n" << def << " " << amp << "\n" << omg << "\n";
    } else {
      f << "1\n" << wp << "\n" << series << "\n";
    }
    f << ncycle << "\n" << dt << "\n0.0 10.0 " << itervec << "\n" << smiter << "\n" << meth << "\n" << lbeach << "\n"
      << nx << "\n" << nz << "\n" << alpha << "\n" << gauges << "\n" << tmeth << "\nrun\n" << sections << "\n"
      << press.size() << "\n";
    for (const std::string& p : press) f << p << "\n";
    if (!slopes.empty()) f << slopes << "\n";
    f << probes << "\n";
    return f.str();
  }
};

qvtest::RunResult run_tank(const qvtest::ScratchDir& dir, const Tank& tank) {
  qvtest::write_file(dir.file("FEMINPUT.dat"), tank.text());
  return qvtest::run_program(dir.path(), 10);
}

struct ShortRun {
  const char* tmeth;
  int meth;
  int solves;  // potential solves per step
};

TEST(TimeStepLoop, ResultFilesOfAShortRun) {
  const ShortRun runs[] = {{"RK4", 1, 4}, {"RK2", 5, 2}, {"RK4", 2, 4}};
  for (const ShortRun& r : runs) {
    qvtest::ScratchDir dir;
    Tank tank;
    tank.tmeth = r.tmeth;
    tank.meth = r.meth;
    const qvtest::RunResult run = run_tank(dir, tank);
    ASSERT_EQ(run.exit_status, 0) << r.tmeth << run.err << run.out.substr(0, 3000);
    EXPECT_EQ(run.pauses, 1);
    EXPECT_EQ(run.err, "");
    const std::string& out = run.out;
    // Console: progress line, clock lines and solve lines of every step.
    EXPECT_EQ(count_of(out, " RUNNING TIMESTEP="), 12U);
    EXPECT_EQ(count_of(out, " TIME TAKEN BEFORE SOLVER, TIME="), 12U * (r.solves + 1)) << r.tmeth;
    EXPECT_EQ(count_of(out, " FINISHED ASSEMBLEDGE"), 12U * (r.solves + 1));
    EXPECT_EQ(count_of(out, " SOLVING TIME AFTER="), 12U * (r.solves + 1));
    EXPECT_EQ(count_of(out, " ********SOLVED BVP*********"), 12U * r.solves);
    const std::size_t first = out.find(" RUNNING TIMESTEP=           1TIME=");
    ASSERT_NE(first, std::string::npos);
    const std::string line = out.substr(first, out.find('\n', first) - first);
    EXPECT_EQ(line.substr(0, 59), " RUNNING TIMESTEP=           1TIME=   0.00000000000000     ");
    EXPECT_EQ(line.size(), 1U + 17U + 12U + 5U + 24U + 12U) << line;
    EXPECT_EQ(line[1 + 17 + 12 + 5 + 24 + 2], ':') << line;
    EXPECT_EQ(line[1 + 17 + 12 + 5 + 24 + 5], ':') << line;
    EXPECT_NE(out.find(" RUNNING TIMESTEP=          12TIME=  0.275000000000000"), std::string::npos);
    const std::size_t done = out.find(" COLD START FILES ARE GENERATED IN .CON\n SUCCESSFULLY COMPLETED THE SIMULATIONS!\n"
                                      " JOB DONE - VERIFY MY OUTPUT FILES\n");
    ASSERT_NE(done, std::string::npos);
    EXPECT_GT(done, out.rfind(" RUNNING TIMESTEP="));

    const int node = (tank.nx + 1) * (tank.nz + 1), element = 2 * tank.nx * tank.nz;
    const auto gauges = lines_of(qvtest::read_file(dir.file("run bvout.dat")));
    ASSERT_EQ(gauges.size(), 13U);
    EXPECT_EQ(gauges[0].size(), 108U);
    for (std::size_t k = 1; k < 13; ++k) EXPECT_EQ(gauges[k].size(), 128U);
    EXPECT_EQ(gauges[12].substr(0, 8), "  0.3000");
    EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run out.dat"))).size(), 13U);
    EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run bveta.dat"))).size(), 1U + 4U * (tank.nx + 1));
    const auto mesh = lines_of(qvtest::read_file(dir.file("run V.PLT")));
    EXPECT_EQ(mesh.size(), 1U + 4U * (1 + node + element));
    EXPECT_EQ(count_of(qvtest::read_file(dir.file("run V.PLT")), " ZONE  N  = "), 4U);
    EXPECT_EQ(lines_of(qvtest::read_file(dir.file("FEMNODE.DAT"))).size(), static_cast<std::size_t>(node));
    EXPECT_EQ(lines_of(qvtest::read_file(dir.file("FEMELE.DAT"))).size(), static_cast<std::size_t>(element));
    EXPECT_EQ(lines_of(qvtest::read_file(dir.file("XY_FEM.DAT"))).size(), 1U + (tank.nx + 1));
    // Pressure files: sections at 0, 1, 2 with 4 points; 3 gauges; paddle face.
    EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run PHIT.dat"))).size(), 12U * 3U * 4U);
    EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run PRESS.dat"))).size(), 12U);
    EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run WPRES.dat"))).size(), 12U * (1U + tank.nz + 1));
    // Continuation file: three header records (the first spans lines) and the node records.
    const auto con = lines_of(qvtest::read_file(dir.file("run .CON")));
    ASSERT_GE(con.size(), static_cast<std::size_t>(tank.nx + 1 + 3));
    for (std::size_t k = con.size() - (tank.nx + 1); k < con.size(); ++k) EXPECT_EQ(con[k].size(), 75U);
  }
}

// A result file that cannot be created, or whose records cannot be written
// (even the last ones, still buffered when the last step ends), ends the run
// with a fatal message naming it.
TEST(TimeStepLoop, ResultFileThatCannotBeWrittenIsFatal) {
  struct Case {
    const char* name;
    bool full;  // a device that takes no data; otherwise a folder in its place
  };
  const Case cases[] = {{"run bvout.dat", true}, {"run PRESS.dat", true}, {"run V.PLT", false},
                        {"run WPRES.dat", false}};
  for (const Case& c : cases) {
    qvtest::ScratchDir dir;
    const std::string path = dir.file(c.name);
    ASSERT_EQ(c.full ? ::symlink("/dev/full", path.c_str()) : ::mkdir(path.c_str(), 0755), 0) << c.name;
    Tank tank;
    tank.ncycle = 2;
    tank.nx = 8;
    const qvtest::RunResult run = run_tank(dir, tank);
    EXPECT_EQ(run.exit_status, 1) << c.name << run.out.substr(run.out.size() > 400 ? run.out.size() - 400 : 0);
    EXPECT_NE(run.err.find(std::string("'") + c.name + "'"), std::string::npos) << c.name << ": " << run.err;
  }
}

TEST(TimeStepLoop, StillWaterStaysStillWithHydrostaticPressure) {
  for (const char* tmeth : {"RK4", "RK2"}) {
    SCOPED_TRACE(tmeth);
    qvtest::ScratchDir dir;
    Tank tank;
    tank.def = 0.0;
    tank.ncycle = 6;
    tank.lbeach = 1.5;
    tank.tmeth = tmeth;
    const qvtest::RunResult run = run_tank(dir, tank);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const auto gauges = lines_of(qvtest::read_file(dir.file("run bvout.dat")));
    ASSERT_EQ(gauges.size(), 7U);
    for (std::size_t m = 1; m < gauges.size(); ++m) {
      const std::vector<double> v = numbers(gauges[m]);
      ASSERT_EQ(v.size(), 9U);
      for (std::size_t k = 1; k < 9; ++k) EXPECT_EQ(v[k], 0.0) << gauges[m];
    }
    const double g = 9.81;
    for (const std::string& line : lines_of(qvtest::read_file(dir.file("run PHIT.dat")))) {
      const std::vector<double> v = numbers(line);
      ASSERT_EQ(v.size(), 8U);
      EXPECT_NEAR(v[3], -g * v[2], 6e-5) << line;
      for (int k = 4; k < 8; ++k) EXPECT_EQ(v[k], 0.0) << line;
    }
    const double ypress[] = {-0.25, -0.4, -0.1};
    for (const std::string& line : lines_of(qvtest::read_file(dir.file("run PRESS.dat")))) {
      const std::vector<double> v = numbers(line);
      ASSERT_EQ(v.size(), 10U);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[1 + 3 * i], -g * ypress[i], 6e-5) << line;
    }
    for (const std::string& line : lines_of(qvtest::read_file(dir.file("run WPRES.dat")))) {
      const std::vector<double> v = numbers(line);
      if (line.rfind(" TIME = ", 0) == 0) continue;
      ASSERT_EQ(v.size(), 5U);
      EXPECT_EQ(v[0], 0.0);
      EXPECT_NEAR(v[2], -g * v[1], 6e-5) << line;
    }
  }
}

// Still water over a raised bed, the paddle at rest (a time series of zero
// displacements, so zero velocity and acceleration), 400 steps of the
// moving-node "LAN" with a beach and no regridding (a regrid would round x
// to single precision): every surface abscissa, elevation and potential
// stays to the last bit as start-up set it, and the mesh stays the one of a
// still surface over the bed of the run's bed case, in the model state and
// in the node file.
TEST(TimeStepLoop, StillWaterOverARaisedBedStaysExactlyStill) {
  struct Case {
    const char* name;
    std::string slopes;
    qv::BedCase bedcase;
  };
  const Case cases[] = {
      {"down-slope", "1.0 2.0 2.5 3.5", qv::BedCase::down_slope},
      {"to the wall", "1.0 2.0 4.1 4.5", qv::BedCase::to_wall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ScratchDir dir;
    Tank tank;
    tank.h = 1.0;
    tank.h0 = 0.4;
    tank.l = 4.1;  // abscissae that single precision does not hold
    tank.slopes = c.slopes;
    tank.series = "still.dat";
    tank.nx = 16;
    tank.ncycle = 400;
    tank.dt = 0.05;
    tank.itervec = 100;
    tank.lbeach = 1.0;
    qvtest::write_file(dir.file("still.dat"), "3\n-1.0 0.0\n10.0 0.0\n30.0 0.0\n");
    qvtest::write_file(dir.file("FEMINPUT.dat"), tank.text());
    const qvtest::RunResult r = qvtest::run_in_child([] {
      qv::reset_model_state();
      rt::flush_subnormals_to_zero();
      qv::quorvantium();
      const qv::FemGlobalModule& s = qv::fem_globalmodule();
      std::vector<double> v{static_cast<double>(s.bedcase), static_cast<double>(s.mcycle)};
      for (const qv::Array1<double>* a : {&s.x, &s.eta, &s.fps}) v.insert(v.end(), a->data(), a->data() + s.nx + 1);
      v.insert(v.end(), s.coord.data(), s.coord.data() + 2 * s.node);
      qvtest::send_values(v);
    });
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.pauses, 1);
    EXPECT_EQ(count_of(r.out, " RUNNING TIMESTEP="), 400U);

    // What start-up sets and the mesher makes of it.
    const int nx = tank.nx, nz = tank.nz, node = (nx + 1) * (nz + 1);
    rt::Array1<double> x(nx + 1), eta(nx + 1);
    for (int j = 1; j <= nx + 1; ++j) x(j) = ((j - 1) * tank.l) / nx;
    const std::vector<double> slope = numbers(c.slopes);
    rt::Array2<double> coord(node, 2);
    qv::meshingdep(node, nx, nz, tank.alpha, slope[0], slope[1], slope[2], slope[3], eta, x, tank.h, tank.h0, coord,
                   c.bedcase);
    ASSERT_EQ(r.values.size(), 2U + 3U * (nx + 1) + 2U * node);
    EXPECT_EQ(r.values[0], static_cast<double>(c.bedcase));
    EXPECT_EQ(r.values[1], 401.0);  // the step counter ends one past the last step
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    const double* state = r.values.data() + 2;
    for (int j = 1; j <= nx + 1; ++j) {
      EXPECT_EQ(bits(state[j - 1]), bits(x(j))) << "x(" << j << ") = " << state[j - 1];
      EXPECT_EQ(bits(state[nx + j]), bits(0.0)) << "eta(" << j << ") = " << state[nx + j];
      EXPECT_EQ(bits(state[2 * nx + 1 + j]), bits(0.0)) << "fps(" << j << ") = " << state[2 * nx + 1 + j];
    }
    const double* mesh = state + 3 * (nx + 1);
    for (int n = 1; n <= node; ++n) {
      EXPECT_EQ(bits(mesh[n - 1]), bits(coord(n, 1))) << "node " << n;
      EXPECT_EQ(bits(mesh[node + n - 1]), bits(coord(n, 2))) << "node " << n;
    }
    // The raised part reaches the wall only in the case that says so.
    EXPECT_EQ(coord(node - nz, 2), c.bedcase == qv::BedCase::to_wall ? -0.4 : -1.0);
    std::string femnode;
    for (int n = 1; n <= node; ++n) rt::list_to(femnode, coord(n, 1), coord(n, 2));
    EXPECT_EQ(qvtest::read_file(dir.file("FEMNODE.DAT")), femnode);
  }
}

// The paddle moves off x = 0: the section there and the gauge at x = 0 lie
// outside the surface and take the values of its first node.
TEST(TimeStepLoop, SectionAndGaugeAtTheRestingPaddle) {
  qvtest::ScratchDir dir;
  Tank tank;
  tank.def = 0.02;
  tank.omg = 3.0;
  tank.ncycle = 40;
  tank.dt = 0.05;
  tank.itervec = 1;
  tank.sections = "0.0 0.0 0 3";
  const qvtest::RunResult run = run_tank(dir, tank);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // The paddle's abscissa x(1) of every step, from the surface profiles.
  std::vector<double> x1, eta1;
  const auto prof = lines_of(qvtest::read_file(dir.file("run bveta.dat")));
  for (std::size_t k = 1; k < prof.size(); k += tank.nx + 1) {
    const std::vector<double> v = numbers(prof[k]);
    x1.push_back(v[0]);
    eta1.push_back(v[1]);
  }
  ASSERT_EQ(x1.size(), 40U);  // every step is a snapshot step
  int outside = 0;
  const auto gauges = lines_of(qvtest::read_file(dir.file("run bvout.dat")));
  for (int m = 1; m <= 40; ++m) {
    const std::vector<double> v = numbers(gauges[m]);
    if (x1[m - 1] > 0.0) {
      ++outside;
      EXPECT_EQ(v[2], v[1]) << "step " << m;  // gauge at 0 takes eta(1)
    }
  }
  EXPECT_GT(outside, 5);
  const auto field = lines_of(qvtest::read_file(dir.file("run PHIT.dat")));
  ASSERT_EQ(field.size(), 40U * 3U);
  for (const std::string& line : field) {
    const std::vector<double> v = numbers(line);
    ASSERT_EQ(v.size(), 8U);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_TRUE(std::isfinite(v[3]));
  }
}

TEST(TimeStepLoop, RegridsEverySmiterSteps) {
  qvtest::ScratchDir dir;
  Tank tank;
  tank.smiter = 3;
  const qvtest::RunResult run = run_tank(dir, tank);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(count_of(run.out, " RUNNING TIMESTEP="), 12U);
  EXPECT_EQ(count_of(run.out, "ENTERING REGRID"), 4U);  // steps 3, 6, 9 and 12
  EXPECT_EQ(count_of(run.out, "Finished Regridding"), 4U);
  EXPECT_EQ(count_of(run.out, "Total time taken"), 12U);
  EXPECT_TRUE(qvtest::file_exists(dir.file("run .CON")));
}

// The Tecplot zones of a mesh file: for each, the node and element counts its
// zone line announces and the records that follow it.
struct Zone {
  int nodes = 0, elements = 0;
  std::vector<std::string> records;
};

std::vector<Zone> zones_of(const std::vector<std::string>& mesh) {
  std::vector<Zone> zones;
  for (std::size_t at = 1; at < mesh.size(); ++at) {
    Zone z;
    if (std::sscanf(mesh[at].c_str(), " ZONE N = %d E = %d", &z.nodes, &z.elements) == 2) {
      zones.push_back(z);
    } else if (!zones.empty()) {
      zones.back().records.push_back(mesh[at]);
    }
  }
  return zones;
}

// SIGTERM at fixed points of a step: the run ends with status 143 at the end
// of that step, with every file whole (each zone with all the records its
// line announces, a profile block per zone, a record per step, the node file
// of the step's mesh); a second signal ends it at the next record, every
// record still whole and the node file the previous step's, complete.
TEST(TimeStepLoop, ATerminationSignalEndsTheRunAtTheEndOfTheStep) {
  struct Case {
    const char* what;
    qvtest::KillPoint at;
    std::size_t gauge_records;
    std::size_t whole_zones;
    int cut_zone_records;  // records of a last zone cut short (-1: none)
    bool node_file_of_last_zone;
  };
  // Snapshot steps 1, 6, 11, 12; a zone is its line, 165 nodes, 256 elements.
  const Case cases[] = {
      {"inside a V.PLT zone", {"run V.PLT", 6, 11, 1}, 6, 2, -1, true},
      {"while FEMNODE.DAT is written", {"FEMNODE.DAT.tmp", 6, 5, 1}, 6, 2, -1, true},
      {"in the progress line", {"standard output", 4, 1, 1}, 4, 1, -1, false},
      {"twice inside a V.PLT zone", {"run V.PLT", 6, 11, 2}, 5, 1, 10, false},
      {"twice while FEMNODE.DAT is written", {"FEMNODE.DAT.tmp", 6, 5, 2}, 5, 2, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir dir;
    const Tank tank;
    qvtest::write_file(dir.file("FEMINPUT.dat"), tank.text());
    const qvtest::RunResult run = qvtest::run_killed_at(c.at);
    EXPECT_EQ(run.exit_status, rt::exit_sigterm) << run.err;
    EXPECT_EQ(run.pauses, 0);
    EXPECT_EQ(count_of(run.out, " RUNNING TIMESTEP="), static_cast<std::size_t>(c.at.step));
    const int node = (tank.nx + 1) * (tank.nz + 1), element = 2 * tank.nx * tank.nz;

    const auto gauges = lines_of(qvtest::read_file(dir.file("run bvout.dat")));
    ASSERT_EQ(gauges.size(), 1 + c.gauge_records);
    for (std::size_t k = 1; k < gauges.size(); ++k) EXPECT_EQ(gauges[k].size(), 128U) << k;
    EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run out.dat"))).size(), 1 + c.gauge_records);

    const std::string mesh_text = qvtest::read_file(dir.file("run V.PLT"));
    ASSERT_EQ(mesh_text.back(), '\n');
    const std::vector<Zone> zones = zones_of(lines_of(mesh_text));
    ASSERT_EQ(zones.size(), c.whole_zones + (c.cut_zone_records >= 0 ? 1 : 0));
    for (std::size_t z = 0; z < zones.size(); ++z) {
      const Zone& zone = zones[z];
      EXPECT_EQ(zone.nodes, node);
      EXPECT_EQ(zone.elements, element);
      const bool cut = z == c.whole_zones;
      EXPECT_EQ(zone.records.size(), cut ? static_cast<std::size_t>(c.cut_zone_records)
                                         : static_cast<std::size_t>(node + element)) << z;
      for (std::size_t k = 0; k < zone.records.size(); ++k) {
        EXPECT_EQ(numbers(zone.records[k]).size(), k < static_cast<std::size_t>(node) ? 2U : 3U) << z << " " << k;
      }
    }

    const auto profiles = lines_of(qvtest::read_file(dir.file("run bveta.dat")));
    EXPECT_EQ(profiles.size(), 1 + c.whole_zones * (tank.nx + 1));
    for (std::size_t k = 1; k < profiles.size(); ++k) EXPECT_EQ(numbers(profiles[k]).size(), 3U) << k;

    const auto nodes = lines_of(qvtest::read_file(dir.file("FEMNODE.DAT")));
    ASSERT_EQ(nodes.size(), static_cast<std::size_t>(node));
    for (const std::string& line : nodes) EXPECT_EQ(numbers(line).size(), 2U) << line;
    const std::vector<std::string> last_mesh(zones[c.whole_zones - 1].records.begin(),
                                             zones[c.whole_zones - 1].records.begin() + node);
    EXPECT_EQ(nodes == last_mesh, c.node_file_of_last_zone);
    EXPECT_FALSE(qvtest::file_exists(dir.file("FEMNODE.DAT.tmp")));
    EXPECT_FALSE(qvtest::file_exists(dir.file("run .CON")));
  }
}

// "ABM": four Runge-Kutta start-up steps of four potential solves each, then
// one solve per step, every step with its time-derivative solve; the
// continuation file carries the three history levels in twelve-value node
// records.  A run of two steps has two levels, repeats the newest and says so.
TEST(TimeStepLoop, StepsTheAdamsBashforthMoultonScheme) {
  for (const int ncycle : {12, 2}) {
    SCOPED_TRACE(ncycle);
    qvtest::ScratchDir dir;
    Tank tank;
    tank.tmeth = "ABM";
    tank.ncycle = ncycle;
    tank.dt = 0.01;
    const qvtest::RunResult run = run_tank(dir, tank);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.pauses, 1);
    EXPECT_EQ(run.err, "");
    // The solves of each step, between its progress line and the next.
    std::vector<std::size_t> starts;
    for (std::size_t p = run.out.find(" RUNNING TIMESTEP="); p != std::string::npos;
         p = run.out.find(" RUNNING TIMESTEP=", p + 1)) {
      starts.push_back(p);
    }
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(ncycle));
    starts.push_back(run.out.size());
    for (int m = 1; m <= ncycle; ++m) {
      const std::string step = run.out.substr(starts[m - 1], starts[m] - starts[m - 1]);
      const std::size_t solves = m <= 4 ? 4U : 1U;
      EXPECT_EQ(count_of(step, " ********SOLVED BVP*********"), solves) << "step " << m;
      EXPECT_EQ(count_of(step, " TIME TAKEN BEFORE SOLVER, TIME="), solves + 1U) << "step " << m;
    }
    const std::string warning =
        " WARNING: THE ABM HISTORY HOLDS           2 OF ITS 3 LEVELS AT THE LAST STEP\n"
        " THE NEWEST LEVEL FILLS THE OTHERS IN THE CONTINUATION FILE\n";
    EXPECT_EQ(count_of(run.out, warning), ncycle == 2 ? 1U : 0U) << run.out.substr(run.out.size() - 600);

    const auto con = lines_of(qvtest::read_file(dir.file("run .CON")));
    ASSERT_GE(con.size(), static_cast<std::size_t>(tank.nx + 1 + 3));
    for (std::size_t k = con.size() - (tank.nx + 1); k < con.size(); ++k) {
      ASSERT_EQ(con[k].size(), 180U) << con[k];
      if (ncycle == 2) {
        for (int first : {2, 5, 8}) {  // oldfps, oldv1, oldv2: level 3 repeats level 2
          EXPECT_EQ(con[k].substr(15 * (first + 2), 15), con[k].substr(15 * (first + 1), 15)) << con[k];
        }
      }
    }
    // The paddle has pushed water in: the node records carry a moving surface.
    EXPECT_GT(numbers(con[con.size() - (tank.nx + 1)])[0], 0.0);
  }
}

// Linear theory of a piston wave maker at small amplitude: kh = 2.08
// (period 1 s, depth 0.5 m, wave length 1.513 m), stroke 2*def = 6 mm.
// With smiter > 0 the surface is regridded as the wave runs and must stay
// evenly spaced along its chords.
void check_piston_wave(int smiter) {
  const double h = 0.5, T = 1.0, omg = 2.0 * M_PI / T, def = 0.003, g = 9.81;
  double k = 1.0;
  for (int i = 0; i < 200; ++i) k = omg * omg / (g * std::tanh(k * h));
  const double c = omg / k, cg = 0.5 * c * (1.0 + 2.0 * k * h / std::sinh(2.0 * k * h));
  const double H = 2.0 * def * 2.0 * (std::cosh(2.0 * k * h) - 1.0) / (std::sinh(2.0 * k * h) + 2.0 * k * h);

  qvtest::ScratchDir dir;
  Tank tank;
  tank.h = h;
  tank.l = 9.0;  // the front reaches the wall only after the run
  tank.def = def;
  tank.omg = omg;
  tank.dt = T / 40.0;
  tank.ncycle = 340;
  tank.itervec = 10;
  tank.nx = 150;
  tank.nz = 8;
  tank.gauges = "1.0 1.5 2.0 2.5 3.0 3.5";
  tank.sections = "2.0 2.0 0 3";
  tank.smiter = smiter;
  const qvtest::RunResult run = run_tank(dir, tank);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  if (smiter > 0) {
    EXPECT_EQ(count_of(run.out, "Finished Regridding"), static_cast<std::size_t>(tank.ncycle / smiter));
  }

  const auto gauges = lines_of(qvtest::read_file(dir.file("run bvout.dat")));
  std::vector<std::vector<double>> rec;
  for (std::size_t m = 1; m < gauges.size(); ++m) rec.push_back(numbers(gauges[m]));
  // Height over two periods, four seconds after the wave front has passed.
  const double xg[] = {1.0, 1.5, 2.0, 2.5};
  for (int i = 0; i < 4; ++i) {
    const double t0 = xg[i] / cg + 4.0;
    double lo = 1e9, hi = -1e9;
    for (const auto& r : rec) {
      if (r[0] < t0 || r[0] > t0 + 2.0 * T) continue;
      lo = std::min(lo, r[2 + i]);
      hi = std::max(hi, r[2 + i]);
    }
    EXPECT_NEAR((hi - lo) / H, 1.0, 0.05) << "gauge at " << xg[i];
  }
  // Phase speed from the up-crossings at 2.0 and 2.5 m (half a metre apart).
  const auto upcrossings = [&](int col, double a, double b) {
    std::vector<double> t;
    for (std::size_t m = 1; m < rec.size(); ++m) {
      const double e0 = rec[m - 1][col], e1 = rec[m][col];
      if (rec[m - 1][0] >= a && rec[m - 1][0] <= b && e0 < 0.0 && e1 >= 0.0) {
        t.push_back(rec[m - 1][0] - e0 * (rec[m][0] - rec[m - 1][0]) / (e1 - e0));
      }
    }
    return t;
  };
  const std::vector<double> A = upcrossings(4, 6.0, 8.0), B = upcrossings(5, 6.0, 8.4);
  ASSERT_GE(A.size(), 2U);
  double sum = 0.0;
  for (double a : A) {
    double lag = 1e9;
    for (double b : B) {
      if (b > a) lag = std::min(lag, b - a);
    }
    sum += 0.5 / lag;
  }
  EXPECT_NEAR(sum / static_cast<double>(A.size()) / c, 1.0, 0.025);

  // Volume: the surface holds the water the paddle has pushed in, h*x(1).
  const auto prof = lines_of(qvtest::read_file(dir.file("run bveta.dat")));
  const std::size_t n = tank.nx + 1;
  ASSERT_EQ((prof.size() - 1) % n, 0U);
  double worst = 0.0, largest = 0.0, spread = 0.0;
  for (std::size_t b = 1; b < prof.size(); b += n) {
    double V = 0.0, cmin = 1e9, cmax = 0.0;
    std::vector<double> p = numbers(prof[b]);
    const double xp = p[0];
    for (std::size_t j = 1; j < n; ++j) {
      const std::vector<double> q = numbers(prof[b + j]);
      V += 0.5 * (p[1] + q[1]) * (q[0] - p[0]);
      const double chord = std::hypot(q[0] - p[0], q[1] - p[1]);
      cmin = std::min(cmin, chord);
      cmax = std::max(cmax, chord);
      p = q;
    }
    worst = std::max(worst, std::fabs(V - h * xp));
    largest = std::max(largest, std::fabs(h * xp));
    // Snapshots fall one step after a regrid (itervec = smiter = 10).
    if (b > 1) spread = std::max(spread, (cmax - cmin) / (tank.l / tank.nx));
  }
  EXPECT_GT(largest, 1e-3);
  if (smiter > 0) {
    EXPECT_LT(spread, 0.01) << "chords of the regridded surface";
  } else {
    EXPECT_LT(worst / largest, 0.01);
  }
  // Regridding puts the nodes back at equal chords on the smooth curve; the
  // trapezoid volume of the polyline then loses sum(eta''*dx^3)/12 of the
  // crowding the moving nodes had built up, always downward and O(dx^2):
  // about 4 per cent of the paddle's volume here, a quarter of that at half
  // the spacing.
  if (smiter > 0) {
    EXPECT_LT(worst / largest, 0.06);
  }
}

TEST(TimeStepLoop, RegularWaveAgreesWithLinearPistonTheory) { check_piston_wave(0); }

TEST(TimeStepLoop, RegriddedRegularWaveAgreesWithLinearPistonTheory) { check_piston_wave(10); }

// The beach takes the waves out: at the wall of a tank with a beach the
// elevation stays a small fraction of what it is in front of the beach.
TEST(TimeStepLoop, BeachDampsTheWaves) {
  qvtest::ScratchDir dir;
  Tank tank;
  tank.l = 5.0;
  tank.lbeach = 2.5;
  tank.nx = 50;
  tank.nz = 4;
  tank.ncycle = 280;
  tank.itervec = 100000;
  tank.gauges = "1.0 1.5 2.0 2.5 3.0 4.0";
  const qvtest::RunResult run = run_tank(dir, tank);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  double in_front = 0.0, at_wall = 0.0;
  const auto gauges = lines_of(qvtest::read_file(dir.file("run bvout.dat")));
  for (std::size_t m = 1; m < gauges.size(); ++m) {
    const std::vector<double> v = numbers(gauges[m]);
    if (v[0] < 4.0) continue;
    in_front = std::max(in_front, std::fabs(v[3]));
    at_wall = std::max(at_wall, std::fabs(v[8]));
  }
  EXPECT_GT(in_front, 0.004);
  EXPECT_LT(at_wall, 0.1 * in_front);
}

}  // namespace
