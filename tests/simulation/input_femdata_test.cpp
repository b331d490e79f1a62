// input_femdata in process: the model state it builds and the wave-maker
// signal it tabulates.
#include "simulation/input_femdata.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/format.hpp"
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
  // Column c (1 ... 4) of record k of the signal table.
  double table(int k, int c) {
    const std::string t = qvtest::read_file(dir.file("INPUTSIGNAL.DAT"));
    return std::stod(t.substr(static_cast<std::size_t>((k - 1) * 65 + (c - 1) * 16), 16));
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

TEST_F(InputFemdata, RegularWaveRampsOverTwoPeriods) {
  // omg is 6.28 in single precision exactly, so the period is 1, the ramp
  // ends at 2, and the half-step grid 0, 0.25, ... hits it exactly.
  Settings s;
  s.rec10 = "0.1 0.05";
  s.rec11 = "6.280000209808349609375";
  s.ncycle = "6";
  s.dt = "0.5";
  qv::FemGlobalModule& fem = run(s);
  const double omg = static_cast<double>(6.28f), def = 0.1, amp = 0.05;
  ASSERT_EQ(fem.wp, 2.0);
  ASSERT_EQ(fem.inpvel.size(), 13);
  EXPECT_EQ(fem.inpeta(1), 0.0);
  EXPECT_EQ(fem.inpvel(1), 0.0);
  EXPECT_EQ(fem.inpacc(1), 0.0);
  for (int k = 1; k <= 13; ++k) {
    const double tau = 0.25 * (k - 1);
    EXPECT_NEAR(table(k, 1), tau, 1e-12);
    EXPECT_NEAR(table(k, 2), fem.inpeta(k), 5e-9);
    EXPECT_NEAR(table(k, 3), fem.inpvel(k), 5e-9);
    EXPECT_NEAR(table(k, 4), fem.inpacc(k), 5e-9);
    if (tau < 2.0) {
      const double ramp = 0.5 * (1.0 - std::cos(static_cast<double>(3.14f) * tau / 2.0));
      EXPECT_NEAR(fem.inpvel(k), def * omg * ramp * std::sin(omg * tau), 1e-14) << k;
      EXPECT_NEAR(fem.inpeta(k), amp * ramp * std::sin(omg * tau), 1e-14) << k;
      if (k > 1) {
        EXPECT_NEAR(fem.inpacc(k), (fem.inpvel(k) - fem.inpvel(k - 1)) / 0.25, 1e-12) << k;
      }
    } else {
      // From 2T on (2 itself included): the sine and its exact derivative.
      EXPECT_NEAR(fem.inpvel(k), def * omg * std::sin(omg * tau), 1e-14) << k;
      EXPECT_NEAR(fem.inpeta(k), amp * std::sin(omg * tau), 1e-14) << k;
      EXPECT_NEAR(fem.inpacc(k), def * omg * omg * std::cos(omg * tau), 1e-13) << k;
    }
  }
  EXPECT_EQ(qvtest::read_file(dir.file("INPUTSIGNAL.DAT")).size(), 13U * 65U);
}

TEST_F(InputFemdata, RegularWaveSignalTableRecords) {
  // Period 1 (omg = 6.28 in single precision), def 0.1, amp 0.05, dt 0.5: the
  // ramp covers t < 2 with difference-quotient accelerations, t = 2 ... 2.5
  // take the closed forms.  Records worked out independently in double
  // precision and printed in F16.8.
  Settings s;
  s.rec10 = "0.1 0.05";
  s.rec11 = "6.280000209808349609375";
  s.ncycle = "5";
  s.dt = "0.5";
  run(s);
  EXPECT_EQ(qvtest::read_file(dir.file("INPUTSIGNAL.DAT")),
            "      0.00000000      0.00000000      0.00000000      0.00000000\n"
            "      0.25000000      0.00190111      0.02387791      0.09551162\n"
            "      0.50000000      0.00001165      0.00014632     -0.09492633\n"
            "      0.75000000     -0.01541908     -0.19366363     -0.77523981\n"
            "      1.00000000     -0.00007956     -0.00099932      0.77065723\n"
            "      1.25000000      0.03454382      0.43387037      1.73947876\n"
            "      1.50000000      0.00020380      0.00255969     -1.72524270\n"
            "      1.75000000     -0.04808289     -0.60392109     -2.42592311\n"
            "      2.00000000     -0.00031851     -0.00400046      3.94376024\n"
            "      2.25000000      0.04999872      0.62798389      0.02826317\n"
            "      2.50000000      0.00039813      0.00500055     -3.94371523\n");
}

TEST_F(InputFemdata, LinearTimeSeriesGivesItsSlope) {
  // Displacement 0.1 + 0.3 t sampled off the grid: linear interpolation and
  // the natural spline both reproduce it.
  std::string series = "5\n";
  for (double t : {-0.5, 0.7, 1.9, 3.1, 4.0}) series += rt::format("(2F12.6)", t, 0.1 + 0.3 * t);
  qvtest::write_file(dir.file("paddle.dat"), series);
  Settings s;
  s.series("paddle.dat", "2.0");
  s.ncycle = "6";
  qv::FemGlobalModule& fem = run(s);
  EXPECT_EQ(fem.omg, static_cast<double>(6.28f) / 2.0);
  EXPECT_EQ(std::string(fem.ifile.trimmed()), "paddle.dat");
  ASSERT_EQ(fem.inpvel.size(), 13);
  EXPECT_EQ(fem.inpacc(1), 0.0);
  for (int k = 1; k <= 13; ++k) {
    const double tau = 0.25 * (k - 1);
    EXPECT_NEAR(fem.inpvel(k), 0.3, 1e-12) << k;
    if (k > 1) {
      EXPECT_NEAR(fem.inpacc(k), 0.0, 1e-10) << k;
    }
    EXPECT_NEAR(table(k, 1), tau, 1e-12);
    EXPECT_NEAR(table(k, 2), 0.1 + 0.3 * tau, 1e-8);
  }
  EXPECT_EQ(fem.ti, 0.0);
}

TEST_F(InputFemdata, SeriesSampledOnTheGridIsKeptExactly) {
  std::string series = "8\n";
  for (int k = 0; k < 8; ++k) series += rt::format("(2F16.10)", 0.25 * k, std::sin(0.25 * k) * 0.125);
  qvtest::write_file(dir.file("paddle.dat"), series);
  Settings s;
  s.series("paddle.dat");
  s.ncycle = "3";  // targets 0 ... 1.5, the last sample at 1.75 lies beyond
  run(s);
  const std::string t = qvtest::read_file(dir.file("INPUTSIGNAL.DAT"));
  for (int k = 1; k <= 7; ++k) {
    // The sample's displacement as read, written in F16.8.
    const double d = std::stod(rt::format("(F16.10)", std::sin(0.25 * (k - 1)) * 0.125));
    EXPECT_EQ(t.substr(static_cast<std::size_t>((k - 1) * 65 + 16), 16), rt::format("(F16.8)", d).substr(0, 16));
  }
}

}  // namespace
