// output_uv: the records of the section at x = 0 and of the moving points on
// a tank with a linear potential, and the field stream it shares with
// phit_bvp.
#include "simulation/output_uv.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fieldsolver/meshingdep.hpp"
#include "fieldsolver/phit_bvp.hpp"
#include "fieldsolver/tank_support.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "support/steploop_support.hpp"

namespace {

using qvtest::lines_of;
using qvtest::numbers;

// The potential pp = A*x + B*y + C: the nodal velocity is (A, B) wherever
// the fit and the column differences see it, b on the wave-maker face and
// v = 0 at the bed nodes.
constexpr double A = 0.25, B = -0.5, C = 0.1, b = 0.75;

// A tank of 6 x 4 cells (length 3, depth 1) with a wavy surface whose
// paddle stands at x1, meshed with the nodes packed toward the bed (the
// lowest cell row is thin, so every section point above the bed lies where
// v = B at all the nodes around it).
qv::FemGlobalModule& linear_tank(double x1) {
  qv::FemGlobalModule& s = qvtest::small_tank(6, 4, 3.0, 1.0);
  s.alpha = -2.0;
  s.x(1) = x1;
  for (int j = 1; j <= s.nx + 1; ++j) {
    s.eta(j) = 0.05 * std::cos(1.1 * j);
    s.v1(j) = 0.3 + 0.01 * j;
    s.v2(j) = -0.2 + 0.02 * j;
  }
  qv::meshingdep(s.node, s.nx, s.nz, s.alpha, s.slopeab, s.slopebb, s.slopecb, s.slopedb, s.eta, s.x, s.h, s.h0,
                 s.coord, s.bedcase);
  s.elenod = qvtest::structured_elenod(s.nx, s.nz);
  s.nhbw = s.nz + 3;
  for (int n = 1; n <= s.node; ++n) s.pp(n) = A * s.coord(n, 1) + B * s.coord(n, 2) + C;
  s.t = 3;
  s.inpvel.fill(0.0);
  s.inpvel(s.t) = b;
  s.inpacc.fill(0.0);
  for (qv::Array1<double>* a : {&s.boundx, &s.boundy, &s.boundphi}) a->allocate(s.nz + 1);
  s.extra4mlpg = "N";
  s.mcycle = 1;
  s.ti = 0.25;
  return s;
}

std::string field_text(const qvtest::ScratchDir& dir) {
  rt::OutFile::flush_all();
  return qvtest::read_file(dir.file("run PHIT.dat"));
}

TEST(OutputUv, SectionAtTheWaveMaker) {
  struct Case {
    const char* name;
    double x1;
  };
  const Case cases[] = {{"paddle at rest", 0.0}, {"paddle moved back", -0.04}, {"paddle moved forward", 0.04}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ScratchDir dir;
    qv::FemGlobalModule& s = linear_tank(c.x1);
    const int nz = s.nz;
    qv::output_uv();

    // The surface at x = 0 between nodes 1 and 2; in front of the surface
    // (x(1) > 0) the first node's values.
    const bool inside = c.x1 <= 0.0;
    const auto at0 = [&](const qv::Array1<double>& f) {
      return inside ? f(2) - (f(2) - f(1)) * s.x(2) / (s.x(2) - s.x(1)) : f(1);
    };
    EXPECT_EQ(s.ywp5, at0(s.eta));
    EXPECT_EQ(s.ywp4, at0(s.v1));
    EXPECT_EQ(s.ywp3, at0(s.v2));
    // u varies linearly from b on the wave-maker column to A on the next;
    // outside the mesh every point takes the zeros of lindata.
    const double u = inside ? b + (A - b) * (0.0 - c.x1) / (s.x(2) - c.x1) : 0.0;

    const std::vector<std::string> lines = lines_of(field_text(dir));
    ASSERT_EQ(lines.size(), 1U + nz + 1U);
    EXPECT_EQ(lines[0], " TIME=  0.250000000000000     ");
    const double D = s.h + s.ywp5, a = 0.0001 * D;
    for (int k = 1; k <= nz + 1; ++k) {
      const double y = k == 1 ? -s.h : s.ywp5 - D * (1.0 - std::exp(a * (nz + 1 - k) / nz)) / (1.0 - std::exp(a));
      const double v = !inside || k == 1 ? 0.0 : B;
      EXPECT_EQ(s.boundx(k), 0.0);
      EXPECT_NEAR(s.boundy(k), y, 1e-15) << "point " << k;
      EXPECT_NEAR(s.boundphi(k), inside ? B * y + C : 0.0, 1e-14) << "point " << k;
      const std::string& r = lines[static_cast<std::size_t>(k)];
      EXPECT_EQ(r.size(), 60U) << r;
      const std::vector<double> f = numbers(r);
      ASSERT_EQ(f.size(), 4U) << r;
      EXPECT_EQ(f[0], 0.0) << r;
      // Five significant digits: within half a unit of the fifth.
      EXPECT_NEAR(f[1], y, 5e-5 * std::fabs(y)) << r;
      EXPECT_NEAR(f[2], u, 5e-5 * std::fabs(u)) << r;
      EXPECT_NEAR(f[3], v, 5e-5 * std::fabs(v)) << r;
    }
    EXPECT_EQ(s.boundy(nz + 1), s.ywp5) << "the last point lies on the surface";
    if (c.x1 == 0.0) {
      EXPECT_EQ(lines[1], "    0.00000E+00   -0.10000E+01    0.75000E+00    0.00000E+00");
      EXPECT_EQ(lines[2].substr(45), "   -0.50000E+00");
    }
  }
}

// The field stream: after phit_bvp's records of step 1 the section follows
// them; at step 1 alone it replaces an old file; at a later step it appends.
TEST(OutputUv, SharesTheFieldStreamOfThePressureOutput) {
  struct Case {
    const char* name;
    int mcycle;
    bool phit_first;
    std::size_t kept;  // lines before the section's records
  };
  const Case cases[] = {{"after phit_bvp at step 1", 1, true, 3}, {"step 1 alone", 1, false, 0},
                        {"later step", 2, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ScratchDir dir;
    qvtest::write_file(dir.file("run PHIT.dat"), "an old record\n");
    qv::FemGlobalModule& s = linear_tank(0.0);
    s.mcycle = c.mcycle;
    s.xmov1 = s.xmov2 = 1.0;
    s.nxmov = 0;
    s.nymov = 3;
    if (c.phit_first) qv::phit_bvp();
    qv::output_uv();
    const std::vector<std::string> lines = lines_of(field_text(dir));
    ASSERT_EQ(lines.size(), c.kept + 1U + s.nz + 1U);
    if (c.phit_first) {
      for (std::size_t r = 0; r < c.kept; ++r) EXPECT_EQ(lines[r].size(), 120U) << lines[r];
    } else if (c.kept == 1) {
      EXPECT_EQ(lines[0], "an old record");
    }
    EXPECT_EQ(lines[c.kept].substr(0, 6), " TIME=");
    EXPECT_EQ(lines.back().size(), 60U);
  }
}

TEST(OutputUv, MovingPointsAdvanceWithTheFlow) {
  qvtest::ScratchDir dir;
  qv::FemGlobalModule& s = linear_tank(0.0);
  s.extra4mlpg = "Y";
  s.mnz = 2;
  for (qv::Array1<double>* p : {&s.mlpgx, &s.mlpgy, &s.mlpgphi}) p->allocate(2);
  s.mlpgx(1) = 1.2;
  s.mlpgy(1) = -0.6;
  s.mlpgx(2) = 2.1;
  s.mlpgy(2) = -0.3;
  s.boundy.fill(7.0);
  qv::output_uv();
  const std::vector<std::string> lines = lines_of(field_text(dir));
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[0], " TIME=  0.250000000000000     ");
  EXPECT_EQ(lines[1], "    0.12000E+01   -0.60000E+00    0.25000E+00   -0.50000E+00");
  EXPECT_EQ(lines[2], "    0.21000E+01   -0.30000E+00    0.25000E+00   -0.50000E+00");
  const double x0[] = {1.2, 2.1}, y0[] = {-0.6, -0.3};
  for (int j = 1; j <= 2; ++j) {
    EXPECT_NEAR(s.mlpgx(j), x0[j - 1] + A * s.dt, 1e-15);
    EXPECT_NEAR(s.mlpgy(j), y0[j - 1] + B * s.dt, 1e-15);
    EXPECT_NEAR(s.mlpgphi(j), A * x0[j - 1] + B * y0[j - 1] + C, 1e-15);
  }
  EXPECT_EQ(s.boundy(1), 7.0) << "the section is not touched";
}

TEST(OutputUv, PointArraysTooShortAreFatal) {
  struct Case {
    const char* name;
    const char* mode;
    const char* cause;
  };
  const Case cases[] = {{"moving points never allocated", "Y", "mlpgx"},
                        {"section arrays never allocated", "N", "boundx"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ScratchDir dir;
    qv::FemGlobalModule& s = linear_tank(0.0);
    s.extra4mlpg = c.mode;
    s.mnz = 2;
    for (qv::Array1<double>* a : {&s.boundx, &s.boundy, &s.boundphi}) a->release();
    try {
      qv::output_uv();
      ADD_FAILURE() << "no fatal error";
    } catch (const rt::Fatal& e) {
      EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
  }
}

}  // namespace
