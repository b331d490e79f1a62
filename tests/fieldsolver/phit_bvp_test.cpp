#include "fieldsolver/phit_bvp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fieldsolver/matrix_details.hpp"
#include "fieldsolver/meshingdep.hpp"
#include "simulation/steploop_support.hpp"

namespace {

using qvtest::lines_of;
using qvtest::numbers;

// A tank of 8 x 4 cells (length 4, depth 1) whose surface stands level at
// eta0 with a uniform stream U: pp = U*x, v1 = U, v2 = 0, paddle velocity U
// and acceleration 0.  Then phi_t is the constant -g*eta0 - U^2/2 everywhere
// and the pressure is hydrostatic below the raised surface, p = g*(eta0 - y).
qv::FemGlobalModule& stream_tank(double eta0, double U, int nopress) {
  qv::FemGlobalModule& s = qvtest::small_tank(8, 4, 4.0, 1.0);
  s.eta.fill(eta0);
  s.v1.fill(U);
  s.v2.fill(0.0);
  s.inpvel.fill(U);
  s.inpacc.fill(0.0);
  s.xmov1 = 0.5;
  s.xmov2 = 3.5;
  s.nxmov = 2;
  s.nymov = 4;
  s.nopress = nopress;
  s.xpress.allocate(nopress);
  s.ypress.allocate(nopress);
  for (int i = 1; i <= nopress; ++i) {
    s.xpress(i) = 0.3 + 0.33 * i;
    s.ypress(i) = -0.95 + 0.09 * i;
  }
  qv::meshingdep(s.node, s.nx, s.nz, s.alpha, s.slopeab, s.slopebb, s.slopecb, s.slopedb, s.eta, s.x, s.h, s.h0,
                 s.coord);
  qv::matrix_details();
  for (int n = 1; n <= s.node; ++n) s.pp(n) = U * s.coord(n, 1);
  s.mcycle = 1;
  s.t = 3;
  s.ti = 0.25;
  return s;
}

struct StreamCase {
  const char* name;
  double eta0, U;
  int nopress;
  std::size_t gauge_records;
};

TEST(PhitBvp, HydrostaticPressureOfALevelStream) {
  const StreamCase cases[] = {
      {"still water, no gauges", 0.0, 0.0, 0, 1},
      {"raised stream, 9 gauges: 28 values in one record", 0.1, 0.3, 9, 1},
      {"still water, 10 gauges: 30 values and 1", 0.0, 0.0, 10, 2},
  };
  for (const StreamCase& c : cases) {
    qvtest::ScratchDir dir;
    qv::FemGlobalModule& s = stream_tank(c.eta0, c.U, c.nopress);
    const double g = s.g;
    qv::phit_bvp();
    rt::OutFile::flush_all();
    const double phit = -g * c.eta0 - 0.5 * c.U * c.U;
    for (int k = 1; k <= s.nfps; ++k) EXPECT_DOUBLE_EQ(s.ptem(k), phit) << c.name;

    // Pressure gauges: ti, then p, u, v per gauge, 30 values to a record.
    const auto gauges = lines_of(qvtest::read_file(dir.file("run PRESS.dat")));
    ASSERT_EQ(gauges.size(), c.gauge_records) << c.name;
    std::vector<double> v;
    for (const std::string& line : gauges) {
      const std::vector<double> w = numbers(line);
      v.insert(v.end(), w.begin(), w.end());
    }
    EXPECT_EQ(gauges[0].size(), 15U * std::min<std::size_t>(30, 1 + 3 * c.nopress)) << c.name;
    ASSERT_EQ(v.size(), 1U + 3U * c.nopress) << c.name;
    EXPECT_DOUBLE_EQ(v[0], 0.25);
    for (int i = 1; i <= c.nopress; ++i) {
      EXPECT_NEAR(v[3 * i - 2], g * (c.eta0 - s.ypress(i)), 6e-5) << c.name << " gauge " << i;
      EXPECT_NEAR(v[3 * i - 1], c.U, 6e-5) << c.name << " gauge " << i;
      EXPECT_NEAR(v[3 * i], 0.0, 6e-5) << c.name << " gauge " << i;
    }

    // Sections at 0.5, 2 and 3.5, four points from the bed to the surface.
    const auto field = lines_of(qvtest::read_file(dir.file("run PHIT.dat")));
    ASSERT_EQ(field.size(), 3U * 4U) << c.name;
    for (std::size_t r = 0; r < field.size(); ++r) {
      EXPECT_EQ(field[r].size(), 120U);
      const std::vector<double> f = numbers(field[r]);
      ASSERT_EQ(f.size(), 8U);
      EXPECT_DOUBLE_EQ(f[1], 0.5 + 1.5 * static_cast<double>(r / 4)) << c.name;
      if (r % 4 == 0) {
        EXPECT_DOUBLE_EQ(f[2], -1.0);
      }
      if (r % 4 == 3) {
        EXPECT_NEAR(f[2], c.eta0, 1e-12);
      }
      EXPECT_NEAR(f[3], g * (c.eta0 - f[2]), 6e-5) << c.name << " record " << r;
      EXPECT_NEAR(f[4], c.U, 6e-5);
      EXPECT_NEAR(f[5], 0.0, 6e-5);
      EXPECT_NEAR(f[6], 0.0, 6e-5);
      EXPECT_NEAR(f[7], 0.0, 6e-5);
    }

    // Paddle face: "TIME = " ti, then x, y, p, u, v of each node of column 1.
    const auto paddle = lines_of(qvtest::read_file(dir.file("run WPRES.dat")));
    ASSERT_EQ(paddle.size(), 1U + 5U) << c.name;
    EXPECT_EQ(paddle[0].substr(0, 8), " TIME = ");
    for (int j = 1; j <= 5; ++j) {
      const std::vector<double> f = numbers(paddle[j]);
      ASSERT_EQ(f.size(), 5U);
      EXPECT_NEAR(f[1], s.coord(j, 2), 6e-6);
      EXPECT_NEAR(f[2], g * (c.eta0 - s.coord(j, 2)), 6e-5) << c.name << " node " << j;
      EXPECT_NEAR(f[3], c.U, 6e-6);
    }
  }
}

// Sections the surface has left: below x(1) and beyond x(nx+1).  The
// surface values come from the end nodes; the points lie outside the mesh.
TEST(PhitBvp, SectionsOutsideTheSurfaceTakeTheEndNodes) {
  qvtest::ScratchDir dir;
  qv::FemGlobalModule& s = stream_tank(0.0, 0.0, 1);
  s.eta(1) = 0.02;
  s.eta(9) = -0.03;
  s.xmov1 = -1.0;
  s.xmov2 = 5.0;
  s.nxmov = 1;
  qv::phit_bvp();
  rt::OutFile::flush_all();
  const auto field = lines_of(qvtest::read_file(dir.file("run PHIT.dat")));
  ASSERT_EQ(field.size(), 8U);
  EXPECT_NEAR(numbers(field[3])[2], 0.02, 1e-12);
  EXPECT_NEAR(numbers(field[7])[2], -0.03, 1e-12);
  EXPECT_DOUBLE_EQ(numbers(field[7])[1], 5.0);
  for (const std::string& line : field) {
    const std::vector<double> f = numbers(line);
    EXPECT_NEAR(f[3], -s.g * f[2], 6e-5);  // fallback zeros: p = -g*y
  }
}

TEST(PhitBvp, FirstStepReplacesLaterStepsAppend) {
  qvtest::ScratchDir dir;
  qv::FemGlobalModule& s = stream_tank(0.0, 0.0, 2);
  qvtest::write_file(dir.file("run PRESS.dat"), "old\nold\nold\n");
  qv::phit_bvp();
  s.mcycle = 2;
  s.ti = 0.5;
  qv::phit_bvp();
  rt::OutFile::flush_all();
  const auto gauges = lines_of(qvtest::read_file(dir.file("run PRESS.dat")));
  ASSERT_EQ(gauges.size(), 2U);
  EXPECT_DOUBLE_EQ(numbers(gauges[1])[0], 0.5);
  EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run WPRES.dat"))).size(), 12U);
  EXPECT_EQ(lines_of(qvtest::read_file(dir.file("run PHIT.dat"))).size(), 24U);
}

}  // namespace
