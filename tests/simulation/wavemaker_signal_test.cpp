// wavemaker_signal: the regular wave with its ramp, the time series, the
// signal table, and the macOS records of both.
#include "simulation/wavemaker_signal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/fem_globalmodule.hpp"
#include "runtime/files.hpp"
#include "runtime/format.hpp"
#include "support/testsupport.hpp"

namespace {

constexpr double c628 = static_cast<double>(6.28f);

class WavemakerSignal : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  void SetUp() override { qv::reset_model_state(); }
  void TearDown() override { qv::reset_model_state(); }

  // The clock and the signal arrays of ncycle steps of dt from time 0.
  static qv::FemGlobalModule& run_of(int ncycle, double dt, qv::Platform platform) {
    qv::FemGlobalModule& fem = qv::fem_globalmodule();
    fem.platform = platform;
    fem.ncycle = ncycle;
    fem.dt = dt;
    fem.inti = 0.0;
    for (qv::Array1<double>* a : {&fem.inpeta, &fem.inpvel, &fem.inpacc}) a->allocate(2 * ncycle + 1);
    return fem;
  }
  // A regular wave, wp = 6.28/omg as the settings reader leaves it.
  static qv::FemGlobalModule& regular(int ncycle, double dt, double omg, double def, double amp,
                                      qv::Platform platform = qv::Platform::linux_records) {
    qv::FemGlobalModule& fem = run_of(ncycle, dt, platform);
    fem.timeseries = "N";
    fem.omg = omg;
    fem.def = def;
    fem.amp = amp;
    fem.wp = c628 / omg;
    qv::wavemaker_signal({});
    return fem;
  }
  // A time series read from the text of its file.
  qv::FemGlobalModule& series(int ncycle, double dt, const std::string& text,
                              qv::Platform platform = qv::Platform::linux_records) {
    qvtest::write_file(dir.file("paddle.dat"), text);
    qv::FemGlobalModule& fem = run_of(ncycle, dt, platform);
    fem.timeseries = "Y";
    rt::InFile file = rt::InFile::open("paddle.dat");
    qv::wavemaker_signal(qv::read_wavemaker_series(file, fem.inti));
    return fem;
  }
  std::string signal_table() const { return qvtest::read_file(dir.file("INPUTSIGNAL.DAT")); }
  // Column c (1 ... 4) of record k of the signal table.
  double table(int k, int c) const {
    return std::stod(signal_table().substr(static_cast<std::size_t>((k - 1) * 65 + (c - 1) * 16), 16));
  }
};

TEST_F(WavemakerSignal, RegularWaveRampsOverTwoPeriods) {
  // omg is 6.28 in single precision, so the period is 1, the ramp ends at 2,
  // and the half-step grid 0, 0.25, ... hits it exactly.
  const double omg = c628, def = 0.1, amp = 0.05;
  qv::FemGlobalModule& fem = regular(6, 0.5, omg, def, amp);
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
  EXPECT_EQ(signal_table().size(), 13U * 65U);
}

// Period 1 (omg = 6.28 in single precision), def 0.1, amp 0.05, dt 0.5: the
// ramp covers t < 2 with difference-quotient accelerations, t = 2 ... 2.5
// take the closed forms.  Records worked out independently in double
// precision and printed in F16.8.
TEST_F(WavemakerSignal, RegularWaveSignalTableRecords) {
  regular(5, 0.5, c628, 0.1, 0.05);
  EXPECT_EQ(signal_table(),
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

// The macOS records take the acceleration as the backward difference of the
// velocity at every entry, after the ramp as well; the elevations and
// velocities are the Linux ones.  The same wave as above: after the ramp the
// differences (v(k) - v(k-1))/0.25 are, by hand, 2.39968252, 2.52793740 and
// -2.49193338 instead of the closed forms 3.94376024, 0.02826317 and
// -3.94371523.
TEST_F(WavemakerSignal, MacosRecordsDifferenceTheVelocityAfterTheRampToo) {
  const qv::FemGlobalModule& linux_fem = regular(5, 0.5, c628, 0.1, 0.05);
  const qv::Array1<double> eta = linux_fem.inpeta, vel = linux_fem.inpvel, acc = linux_fem.inpacc;
  const std::string linux_table = signal_table();
  qv::reset_model_state();
  const qv::FemGlobalModule& fem = regular(5, 0.5, c628, 0.1, 0.05, qv::Platform::macos_records);
  for (int k = 1; k <= 11; ++k) {
    EXPECT_EQ(fem.inpeta(k), eta(k)) << k;
    EXPECT_EQ(fem.inpvel(k), vel(k)) << k;
    if (k <= 8) {
      EXPECT_EQ(fem.inpacc(k), acc(k)) << k;  // the ramp, t < 2
    }
    if (k >= 2) {
      EXPECT_EQ(fem.inpacc(k), (fem.inpvel(k) - fem.inpvel(k - 1)) / 0.25) << k;
    }
  }
  EXPECT_NEAR(fem.inpacc(9), 2.39968252, 5e-9);
  EXPECT_NEAR(fem.inpacc(10), 2.52793740, 5e-9);
  EXPECT_NEAR(fem.inpacc(11), -2.49193338, 5e-9);
  // The time, elevation and velocity columns of the table are the Linux ones.
  const std::string table = signal_table();
  ASSERT_EQ(table.size(), linux_table.size());
  for (std::size_t k = 0; k < 11; ++k) EXPECT_EQ(table.substr(65 * k, 48), linux_table.substr(65 * k, 48)) << k;
  EXPECT_FALSE(fem.inpxi.allocated());
}

// A table that starts later, at the time of entry `from` of a table from 0
// (a continuation), is that table's tail: inside the ramp
// its first acceleration is the difference from the velocity half a step
// earlier, not from a paddle at rest.  Period 1, ramp to 2, dt 0.3: entry 9
// (t = 1.2) lies inside the ramp; entry 15 (t = 2.1) after it, where the
// macOS records take the difference too.
TEST_F(WavemakerSignal, TableStartingLaterIsTheTailOfTheTableFromZero) {
  for (const qv::Platform platform : {qv::Platform::linux_records, qv::Platform::macos_records}) {
    qv::reset_model_state();
    const qv::FemGlobalModule& whole = regular(10, 0.3, c628, 0.1, 0.05, platform);
    const qv::Array1<double> eta = whole.inpeta, vel = whole.inpvel, acc = whole.inpacc;
    for (const int from : {9, 15}) {
      SCOPED_TRACE(from);
      double tau = 0.0;
      for (int k = 2; k <= from; ++k) tau = tau + 0.15;
      qv::reset_model_state();
      qv::FemGlobalModule& fem = run_of((21 - from) / 2, 0.3, platform);
      fem.inti = tau;
      fem.timeseries = "N";
      fem.omg = c628;
      fem.def = 0.1;
      fem.amp = 0.05;
      fem.wp = c628 / c628;
      qv::wavemaker_signal({});
      ASSERT_EQ(fem.inpvel.size(), 22 - from);
      for (int k = 1; k <= fem.inpvel.size(); ++k) {
        EXPECT_EQ(fem.inpeta(k), eta(from - 1 + k)) << k;
        EXPECT_EQ(fem.inpvel(k), vel(from - 1 + k)) << k;
        // The first difference takes the velocity at inti - dt/2, which may
        // lie an ulp off the earlier table's entry time.
        if (k == 1) {
          EXPECT_NEAR(fem.inpacc(k), acc(from), 1e-12);
        } else {
          EXPECT_EQ(fem.inpacc(k), acc(from - 1 + k)) << k;
        }
      }
    }
  }
}

TEST_F(WavemakerSignal, LinearTimeSeriesGivesItsSlope) {
  // Displacement 0.1 + 0.3 t sampled off the grid: linear interpolation and
  // the natural spline both reproduce it.
  std::string text = "5\n";
  for (double t : {-0.5, 0.7, 1.9, 3.1, 4.0}) text += rt::format("(2F12.6)", t, 0.1 + 0.3 * t);
  const qv::FemGlobalModule& fem = series(6, 0.5, text);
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
  // The Linux records keep the grid displacements only while the table is built.
  EXPECT_FALSE(fem.inpxi.allocated());
}

TEST_F(WavemakerSignal, SeriesSampledOnTheGridIsKeptExactly) {
  std::string text = "8\n";
  for (int k = 0; k < 8; ++k) text += rt::format("(2F16.10)", 0.25 * k, std::sin(0.25 * k) * 0.125);
  series(3, 0.5, text);  // targets 0 ... 1.5, the last sample at 1.75 lies beyond
  const std::string t = signal_table();
  for (int k = 1; k <= 7; ++k) {
    // The sample's displacement as read, written in F16.8.
    const double d = std::stod(rt::format("(F16.10)", std::sin(0.25 * (k - 1)) * 0.125));
    EXPECT_EQ(t.substr(static_cast<std::size_t>((k - 1) * 65 + 16), 16), rt::format("(F16.8)", d).substr(0, 16));
  }
}

// The macOS records keep the grid displacements in inpxi: the interpolated
// displacement at every target time, the table's second column; the rest of
// the table is the Linux one.
TEST_F(WavemakerSignal, MacosRecordsKeepTheGridDisplacements) {
  std::string text = "4\n";
  for (double t : {-1.0, 0.6, 1.0, 3.0}) text += rt::format("(2F12.6)", t, 0.2 - 0.5 * t);
  series(4, 0.5, text);
  const std::string linux_table = signal_table();
  qv::reset_model_state();
  const qv::FemGlobalModule& fem = series(4, 0.5, text, qv::Platform::macos_records);
  EXPECT_EQ(signal_table(), linux_table);
  ASSERT_TRUE(fem.inpxi.allocated());
  ASSERT_EQ(fem.inpxi.size(), 9);
  for (int k = 1; k <= 9; ++k) {
    const double tau = 0.25 * (k - 1);
    EXPECT_NEAR(fem.inpxi(k), 0.2 - 0.5 * tau, 1e-15) << k;
    EXPECT_EQ(rt::format("(F16.8)", fem.inpxi(k)).substr(0, 16), linux_table.substr((k - 1) * 65U + 16, 16)) << k;
  }
}


// The interpolation takes the samples in order of time: a series whose
// sample times do not increase strictly is refused as it is read, naming the
// file, the record of the offending sample and the time before it.
TEST(WavemakerSeries, SampleTimesMustIncreaseStrictly) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;  // empty: the series is read
  };
  const std::string file = "wave-maker time series file 'paddle.dat' ";
  const Case cases[] = {
      {"increasing", "3\n-1.0 0.0\n0.5 0.1\n2.0 0.0\n", ""},
      {"all zero", "4\n0.0 0.0\n0.0 0.1\n0.0 0.2\n0.0 0.3\n",
       file + "record 3: sample time = 0: the sample times must increase strictly, and the sample before (record 2) "
              "is at 0"},
      {"equal neighbours at the end", "4\n-1.0 0.0\n0.5 0.1\n2.0 0.2\n2.0 0.3\n",
       file + "record 5: sample time = 2: the sample times must increase strictly, and the sample before (record 4) "
              "is at 2"},
      {"decreasing", "3\n-1.0 0.0\n3.0 0.1\n2.5 0.2\n",
       file + "record 4: sample time = 2.5: the sample times must increase strictly, and the sample before "
              "(record 3) is at 3"},
      {"a negative zero after zero", "3\n-1.0 0.0\n0.0 0.1\n-0.0 0.2\n", file + "record 4: sample time = -0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::InFile in = rt::InFile::from_text("paddle.dat", c.text);
    const std::string m = qvtest::fatal_message([&in] { qv::read_wavemaker_series(in, 0.0); });
    if (c.message.empty()) {
      EXPECT_EQ(m, "");
    } else {
      EXPECT_EQ(m.substr(0, c.message.size()), c.message) << m;
    }
  }
}

}  // namespace
