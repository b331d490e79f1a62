#include "fieldsolver/phit_bvp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fieldsolver/interpolate_on_surface.hpp"
#include "fieldsolver/lindata.hpp"
#include "fieldsolver/matrix_details.hpp"
#include "fieldsolver/meshingdep.hpp"
#include "fieldsolver/potential.hpp"
#include "fieldsolver/velocitylsqdom.hpp"
#include "runtime/format.hpp"
#include "runtime/listio.hpp"
#include "support/steploop_support.hpp"

namespace {

using qvtest::lines_of;
using qvtest::numbers;

// A tank of 8 x 4 cells (length 4, depth 1) whose surface stands level at
// eta0 with a uniform stream U: pp = U*x, v1 = U, v2 = 0, paddle velocity U
// and acceleration 0.  Then phi_t is the constant -g*eta0 - U^2/2 everywhere
// and the pressure is hydrostatic below the raised surface, p = g*(eta0 - y).
qv::FemGlobalModule& stream_tank(double eta0, double U, int nopress, bool raised_bed = false) {
  qv::FemGlobalModule& s = qvtest::small_tank(8, 4, 4.0, 1.0);
  if (raised_bed) {  // depth 0.5 from x = 1.5 to 2.5
    s.h0 = 0.5;
    s.slopeab = 1.0;
    s.slopebb = 1.5;
    s.slopecb = 2.5;
    s.slopedb = 3.0;
  }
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
                 s.coord, s.bedcase);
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

// The macOS records write four values per gauge: the potential there, then
// p, u and v as the Linux records have them, 30 values to a record.  Over
// the level stream pp = U*x, so the potential at gauge i is U*xpress(i) by
// hand; the field and paddle-face files are the Linux ones.
TEST(PhitBvp, MacosGaugeRecordsLeadWithThePotential) {
  struct Files {
    std::string gauges, field, paddle;
  };
  const auto run = [](int nopress, qv::Platform platform) {
    qvtest::ScratchDir dir;
    qv::FemGlobalModule& s = stream_tank(0.1, 0.3, nopress);
    s.platform = platform;
    qv::phit_bvp();
    rt::OutFile::flush_all();
    return Files{qvtest::read_file(dir.file("run PRESS.dat")), qvtest::read_file(dir.file("run PHIT.dat")),
                 qvtest::read_file(dir.file("run WPRES.dat"))};
  };
  for (const int nopress : {3, 8}) {  // 13 values in one record; 33 in records of 30 and 3
    const Files linux_files = run(nopress, qv::Platform::linux_records);
    const Files macos_files = run(nopress, qv::Platform::macos_records);
    EXPECT_EQ(macos_files.field, linux_files.field) << nopress;
    EXPECT_EQ(macos_files.paddle, linux_files.paddle) << nopress;
    const auto records = lines_of(macos_files.gauges);
    const std::size_t count = 1 + 4 * static_cast<std::size_t>(nopress);
    ASSERT_EQ(records.size(), (count + 29) / 30) << nopress;
    EXPECT_EQ(records[0].size(), 15U * std::min<std::size_t>(30, count)) << nopress;
    std::vector<double> m, l;
    for (const std::string& r : records) for (const double v : numbers(r)) m.push_back(v);
    for (const std::string& r : lines_of(linux_files.gauges)) for (const double v : numbers(r)) l.push_back(v);
    ASSERT_EQ(m.size(), count) << nopress;
    ASSERT_EQ(l.size(), 1U + 3U * nopress) << nopress;
    EXPECT_EQ(m[0], 0.25);
    for (int i = 1; i <= nopress; ++i) {
      const double x = 0.3 + 0.33 * i, y = -0.95 + 0.09 * i;  // the gauges of stream_tank
      EXPECT_NEAR(m[4 * i - 3], 0.3 * x, 6e-6) << nopress << " gauge " << i;
      EXPECT_NEAR(m[4 * i - 2], 9.81 * (0.1 - y), 6e-5) << nopress << " gauge " << i;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(m[4 * i - 2 + k], l[3 * i - 2 + k]) << nopress << " gauge " << i;
    }
    // Gauge 1 at (0.63, -0.86): potential 0.189, p = 9.81*0.96, u = 0.3.
    EXPECT_EQ(records[0].substr(0, 60), "        0.25000        0.18900        9.41760        0.30000") << nopress;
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

// One point per section: (X, -h); two points: (X, -h) and (X, eta_X).
TEST(PhitBvp, SectionsOfOneAndTwoPoints) {
  for (int nymov : {1, 2}) {
    qvtest::ScratchDir dir;
    qv::FemGlobalModule& s = stream_tank(0.1, 0.0, 1);
    s.nymov = nymov;
    qv::phit_bvp();
    rt::OutFile::flush_all();
    const auto field = lines_of(qvtest::read_file(dir.file("run PHIT.dat")));
    ASSERT_EQ(field.size(), 3U * nymov);
    for (std::size_t r = 0; r < field.size(); ++r) {
      const std::vector<double> f = numbers(field[r]);
      const double y = r % nymov == 0 ? -1.0 : 0.1;
      EXPECT_EQ(f[2], y) << nymov << " record " << r;
      EXPECT_NEAR(f[3], s.g * (0.1 - y), 6e-5) << nymov << " record " << r;
    }
  }
}

// The surface ordinate of a section: interpolated between the nodes around
// X; at a node's own abscissa that node's elevation; outside the surface the
// nearest end node's.
TEST(PhitBvp, SectionSurfaceOrdinate) {
  const struct { double X, eta; } cases[] = {{1.0, 0.03}, {0.75, 0.025}, {0.0, 0.01}, {-0.3, 0.01},
                                             {4.0, 0.09}, {4.5, 0.09}};
  for (const auto& c : cases) {
    qvtest::ScratchDir dir;
    qv::FemGlobalModule& s = stream_tank(0.0, 0.0, 1);
    for (int j = 1; j <= 9; ++j) s.eta(j) = 0.01 * j;
    s.xmov1 = c.X;
    s.nxmov = 0;
    s.nymov = 2;
    qv::phit_bvp();
    rt::OutFile::flush_all();
    const auto field = lines_of(qvtest::read_file(dir.file("run PHIT.dat")));
    ASSERT_EQ(field.size(), 2U);
    EXPECT_NEAR(numbers(field[1])[2], c.eta, 1e-15) << c.X;
    EXPECT_EQ(numbers(field[1])[1], c.X);
    EXPECT_NEAR(s.ywp5, c.eta, 1e-15) << c.X;
  }
}

// Over the raised bed the first point of a section, at -h, lies below the
// bed: it takes zero phi_t and velocity, so its record shows p = g*h.
TEST(PhitBvp, SectionPointBelowARaisedBed) {
  qvtest::ScratchDir dir;
  qv::FemGlobalModule& s = stream_tank(0.1, 0.0, 1, true);
  s.xmov1 = 0.5;
  s.xmov2 = 2.0;
  s.nxmov = 1;
  qv::phit_bvp();
  rt::OutFile::flush_all();
  const auto field = lines_of(qvtest::read_file(dir.file("run PHIT.dat")));
  ASSERT_EQ(field.size(), 8U);
  // Section at 0.5 (depth 1): hydrostatic under the raised surface.
  EXPECT_EQ(field[0].substr(30, 30), "       -1.00000       10.79100");
  // Section at 2 (depth 0.5): the point at -1 lies in no element.
  EXPECT_EQ(field[4], "        0.25000        2.00000       -1.00000        9.81000        0.00000        0.00000"
                      "        0.00000        0.00000");
  // The next point, also below the bed, takes the zeros of the one before;
  // the two above the bed are hydrostatic.
  for (std::size_t r = 5; r < 8; ++r) {
    const std::vector<double> f = numbers(field[r]);
    const double p = f[2] < -0.5 ? -s.g * f[2] : s.g * (0.1 - f[2]);
    EXPECT_NEAR(f[3], p, 6e-5) << r;
  }
  EXPECT_LT(numbers(field[5])[2], -0.5);
  EXPECT_GT(numbers(field[6])[2], -0.5);
}

// A gauge that lies in no element reports p from its own ordinate with the
// phi_t and velocity of the gauge before it (zeros for the first gauge).
TEST(PhitBvp, GaugesOutsideTheMesh) {
  qvtest::ScratchDir dir;
  qv::FemGlobalModule& s = stream_tank(0.1, 0.3, 3);
  s.xpress(1) = 1.0; s.ypress(1) = 0.5;   // above the surface
  s.xpress(2) = 2.0; s.ypress(2) = -0.5;  // inside
  s.xpress(3) = 3.0; s.ypress(3) = 0.7;   // above the surface
  qv::phit_bvp();
  rt::OutFile::flush_all();
  const auto gauges = lines_of(qvtest::read_file(dir.file("run PRESS.dat")));
  ASSERT_EQ(gauges.size(), 1U);
  EXPECT_EQ(gauges[0].size(), 150U);
  const std::vector<double> v = numbers(gauges[0]);
  ASSERT_EQ(v.size(), 10U);
  const double g = s.g, phit = -g * 0.1 - 0.5 * 0.3 * 0.3;
  const double want[] = {0.25, -g * 0.5, 0.0, 0.0,
                         -(g * -0.5 + phit + 0.5 * 0.09), 0.3, 0.0,
                         -(g * 0.7 + phit + 0.5 * 0.09), 0.3, 0.0};
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(v[k], want[k], 6e-5) << k;
  EXPECT_EQ(gauges[0].substr(0, 60), "        0.25000       -4.90500        0.00000        0.00000");
}

// Eleven gauges: 34 values, a record of 30 and one of 4, whatever the gauge
// boundaries; the face: u = the paddle velocity at every node, v = 0 at the bed.
TEST(PhitBvp, GaugeRecordsOfThirtyValuesAndThePaddleFace) {
  qvtest::ScratchDir dir;
  qv::FemGlobalModule& s = stream_tank(0.0, 0.0, 11);
  s.inpvel(s.t) = 0.7;
  qv::phit_bvp();
  rt::OutFile::flush_all();
  const auto gauges = lines_of(qvtest::read_file(dir.file("run PRESS.dat")));
  ASSERT_EQ(gauges.size(), 2U);
  EXPECT_EQ(gauges[0].size(), 450U);
  EXPECT_EQ(gauges[1].size(), 60U);
  // Gauge 10's u, v and gauge 11 start the second record: p, u, v of gauge 11.
  const std::vector<double> tail = numbers(gauges[1]);
  ASSERT_EQ(tail.size(), 4U);
  EXPECT_NEAR(tail[1], -s.g * s.ypress(11), 6e-5);
  const auto paddle = lines_of(qvtest::read_file(dir.file("run WPRES.dat")));
  ASSERT_EQ(paddle.size(), 6U);
  EXPECT_EQ(paddle[0], " TIME =   0.250000000000000     ");
  for (int j = 1; j <= 5; ++j) {
    EXPECT_EQ(paddle[j].size(), 75U);
    EXPECT_EQ(numbers(paddle[j])[3], 0.7) << j;
  }
  EXPECT_EQ(paddle[1].substr(15, 15), "       -1.00000");
  EXPECT_EQ(numbers(paddle[1])[4], 0.0);
}

// A wavy surface with a non-trivial flow: every record is what the
// whole-mesh velocity fields, interpolated point by point, give.
TEST(PhitBvp, RecordsMatchTheWholeMeshFields) {
  qvtest::ScratchDir dir;
  qv::FemGlobalModule& s = qvtest::small_tank(16, 5, 4.0, 1.0);
  const double k = 1.7;
  for (int j = 1; j <= 17; ++j) {
    s.x(j) = s.x(j) + 0.03 * std::sin(3.0 * j);
    s.eta(j) = 0.05 * std::cos(k * s.x(j));
    s.v1(j) = 0.2 * std::sin(k * s.x(j));
    s.v2(j) = -0.1 * std::cos(2.0 * s.x(j));
  }
  s.inpvel.fill(0.15);
  s.inpacc.fill(-0.4);
  s.xmov1 = 0.1;
  s.xmov2 = 3.93;
  s.nxmov = 7;
  s.nymov = 6;
  s.nopress = 5;
  s.xpress.allocate(5);
  s.ypress.allocate(5);
  const double gx[] = {0.25, 1.0, 2.6, 3.99, 5.0}, gy[] = {-0.9, -0.3, 0.0, -0.01, -0.5};
  for (int i = 1; i <= 5; ++i) {
    s.xpress(i) = gx[i - 1];
    s.ypress(i) = gy[i - 1];
  }
  qv::meshingdep(s.node, s.nx, s.nz, s.alpha, s.slopeab, s.slopebb, s.slopecb, s.slopedb, s.eta, s.x, s.h, s.h0,
                 s.coord, s.bedcase);
  qv::matrix_details();
  for (int n = 1; n <= s.node; ++n) {
    s.pp(n) = std::cosh(k * (s.coord(n, 2) + 1.0)) * std::sin(k * s.coord(n, 1)) + 0.15 * s.coord(n, 1);
  }
  s.mcycle = 1;
  s.t = 3;
  s.ti = 0.75;
  qv::phit_bvp();
  rt::OutFile::flush_all();

  // The reference: both fields on the whole mesh.
  const int node = s.node;
  qv::Array1<double> phit(node);
  qv::potential(node, s.element, s.nz, s.bcdof, s.ptem, s.nfps, s.elenod, s.coord, s.inpacc(s.t), s.nhbw, phit);
  qv::Array2<double> vel(node, 2), grad(node, 2);
  qv::velocitylsqdom(s.nx, s.nz, node, s.pp, s.coord, s.inpvel(s.t), vel);
  qv::velocitylsqdom(s.nx, s.nz, node, phit, s.coord, s.inpacc(s.t), grad);
  const double* xn = s.coord.column(1).data();
  const double* yn = s.coord.column(2).data();
  const double g = s.g;
  const auto p_of = [&](double y, double pt, double u, double v) { return -(g * y + pt + 0.5 * (u * u + v * v)); };
  std::string field;
  double X = s.xmov1;
  const std::vector<double> xs(s.x.data(), s.x.data() + 17), es(s.eta.data(), s.eta.data() + 17);
  for (int sec = 0; sec <= s.nxmov; ++sec) {
    const double etaX = qv::interpolate_on_surface(xs, es, X);
    const double H = etaX + s.h, a = 0.0001 * H;
    std::vector<double> px(6, X), py(6), vs(12), gs(12), ps(6), ps2(6);
    py[0] = -s.h;
    for (int m = 2; m <= 6; ++m) py[m - 1] = etaX - H * (1.0 - std::exp(a * (6 - m) / 5)) / (1.0 - std::exp(a));
    qv::lindata(node, 6, xn, yn, vel.data(), phit.data(), px.data(), py.data(), vs.data(), ps.data(),
                s.elenod.data(), s.element);
    qv::lindata(node, 6, xn, yn, grad.data(), phit.data(), px.data(), py.data(), gs.data(), ps2.data(),
                s.elenod.data(), s.element);
    for (int m = 0; m < 6; ++m) {
      field += rt::format("(F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5)", s.ti, X, py[m],
                          p_of(py[m], ps2[m], vs[m], vs[6 + m]), vs[m], vs[6 + m], gs[m], gs[6 + m]);
    }
    X = X + (s.xmov2 - s.xmov1) / s.nxmov;
  }
  EXPECT_EQ(qvtest::read_file(dir.file("run PHIT.dat")), field);
  // The fields are not trivial: velocity and gradient vary over the points.
  const auto rows = lines_of(field);
  ASSERT_EQ(rows.size(), 48U);
  double umin = 1e9, umax = -1e9, gmin = 1e9, gmax = -1e9;
  for (const std::string& r : rows) {
    const std::vector<double> f = numbers(r);
    umin = std::min(umin, f[4]);
    umax = std::max(umax, f[4]);
    gmin = std::min(gmin, f[6]);
    gmax = std::max(gmax, f[6]);
  }
  EXPECT_GT(umax - umin, 0.5);
  EXPECT_GT(gmax - gmin, 0.05);

  std::vector<double> vp(10), pp(5);
  qv::lindata(node, 5, xn, yn, vel.data(), phit.data(), s.xpress.data(), s.ypress.data(), vp.data(), pp.data(),
              s.elenod.data(), s.element);
  std::string gauges = rt::format("(F15.5)", s.ti);
  gauges.pop_back();
  for (int i = 0; i < 5; ++i) {
    std::string r = rt::format("(F15.5,F15.5,F15.5)", p_of(gy[i], pp[i], vp[i], vp[5 + i]), vp[i], vp[5 + i]);
    r.pop_back();
    gauges += r;
  }
  EXPECT_EQ(qvtest::read_file(dir.file("run PRESS.dat")), gauges + "\n");

  std::string paddle;
  rt::list_to(paddle, "TIME = ", s.ti);
  for (int j = 1; j <= s.nz + 1; ++j) {
    paddle += rt::format("(F15.5,F15.5,F15.5,F15.5,F15.5)", s.coord(j, 1), s.coord(j, 2),
                         p_of(s.coord(j, 2), phit(j), vel(j, 1), vel(j, 2)), vel(j, 1), vel(j, 2));
  }
  EXPECT_EQ(qvtest::read_file(dir.file("run WPRES.dat")), paddle);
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
