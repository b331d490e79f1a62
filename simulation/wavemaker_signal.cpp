// wavemaker_signal: the tabulated wave-maker signal and its table file.
#include "simulation/wavemaker_signal.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "fieldsolver/drspline.hpp"
#include "runtime/fatal.hpp"
#include "runtime/format.hpp"
#include "runtime/listio.hpp"
#include "model/fem_globalmodule.hpp"
#include "simulation/interp1.hpp"

namespace qv {

namespace {

std::string show(const double v) {
  // The shortest text that reads back as the same double has at most 24 characters, so it fits;
  // to_chars adds no terminator, hence the end taken from r.ptr.
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

void write_row(rt::OutFile& file, const rt::Layout& layout, const double a, const double b, const double c,
               const double d) {
  rt::RecordWriter w(file.buffer(), layout);
  w.put(a).put(b).put(c).put(d);
  w.finish();
  file.commit();
}

}  // namespace

WavemakerSeries read_wavemaker_series(rt::InFile& file, const double inti) {
  rt::ListReader reader(file);
  int n = 0;
  reader.read(n);
  const std::string where = "wave-maker time series file '" + file.name() + "'";
  if (n < 2) {
    rt::fatal(where + " record 1: sample count n = " + std::to_string(n) +
              ": at least two samples are needed to interpolate");
  }
  WavemakerSeries series;
  for (int i = 0; i < n; ++i) {
    double time = 0.0;
    double displacement = 0.0;
    reader.read(time, displacement);
    if (!std::isfinite(time) || !std::isfinite(displacement)) {
      const char* const what = std::isfinite(time) ? "displacement" : "sample time";
      rt::fatal(where + " record " + std::to_string(i + 2LL) + ": " + what + " = " +
                show(std::isfinite(time) ? displacement : time) + ": the samples must be finite numbers");
    }
    // The interpolation looks for the first sample after each target: it
    // takes the samples in order of time, each one later than the one before.
    if (i > 0 && !(time > series.time.back())) {
      rt::fatal(where + " record " + std::to_string(i + 2LL) + ": sample time = " + show(time) +
                ": the sample times must increase strictly, and the sample before (record " +
                std::to_string(i + 1LL) + ") is at " + show(series.time.back()));
    }
    series.time.push_back(time);
    series.displacement.push_back(displacement);
  }
  if (!(series.time.front() <= inti)) {
    rt::fatal(where + " record 2: first sample time " + show(series.time.front()) +
              " is later than the start time of the run " + show(inti) +
              ": the series must cover the whole run");
  }
  return series;
}

void wavemaker_signal(const WavemakerSeries& series) {
  FemGlobalModule& fem = fem_globalmodule();
  // Two entries per step plus the start: ncycle = 3 gives 7, and step m begins at entry 2*m - 1,
  // which is why the signal index moves by 2 per step.
  const int entries = 2 * fem.ncycle + 1;
  const rt::Layout& layout = rt::Layout::get("(4F16.8)");

  fem.ti = fem.inti;
  // Doubled in the model state itself, before the ramp below reads it; a second call would double
  // it again.
  fem.wp = 2.0 * fem.wp;
  rt::OutFile table;
  table.open("INPUTSIGNAL.DAT", rt::OpenMode::replace);

  if (fem.timeseries == "Y") {
    const double s = 0.5 * fem.dt;
    std::vector<double> target(entries > 0 ? static_cast<std::size_t>(entries) : 0U);
    // The macOS records keep the grid displacements in the model state.
    std::vector<double> grid;
    // Points at whichever buffer holds the grid displacements, so the steps below are the same for
    // both; neither buffer may be resized while xi is in use.
    double* xi = nullptr;
    if (fem.platform == Platform::macos_records) {
      fem.inpxi.allocate(entries);
      xi = fem.inpxi.data();
    } else {
      grid.resize(target.size());
      xi = grid.data();
    }
    for (int k = 1; k <= entries; ++k) {
      if (k > 1) fem.ti = fem.ti + s;
      target[static_cast<std::size_t>(k - 1)] = fem.ti;
    }
    interp1(static_cast<int>(series.time.size()), series.time.data(), series.displacement.data(), entries,
            target.data(), xi);
    drspline(entries, target.data(), xi, fem.inpvel.data());
    // The first entry has no predecessor to difference against, so its acceleration is set to 0.
    if (entries >= 1) fem.inpacc(1) = 0.0;
    // The divisor is the half step: dt = 0.1 and velocities 0.20, 0.21 give 0.01 / 0.05 = 0.2.
    for (int k = 2; k <= entries; ++k) fem.inpacc(k) = (fem.inpvel(k) - fem.inpvel(k - 1)) / s;
    for (int k = 1; k <= entries; ++k) {
      write_row(table, layout, target[static_cast<std::size_t>(k - 1)], xi[k - 1], fem.inpvel(k), fem.inpacc(k));
    }
  } else {
    constexpr double c314 = static_cast<double>(3.14f);
    const double s = 0.5 * fem.dt;
    const double omg = fem.omg;
    const double def = fem.def;
    const double amp = fem.amp;
    const double wp = fem.wp;
    const bool backward_after_ramp = fem.platform == Platform::macos_records;
    // The paddle velocity at the time tau: ramped while tau < wp.
    const auto velocity = [=](const double tau) {
      // The ramp factor 0.5 * (1 - cos) is 0 at tau = 0 and practically 1 at tau = wp, so the two
      // branches join without a visible jump.
      return tau < wp ? 0.5 * def * omg * (1.0 - std::cos(c314 * tau / wp)) * std::sin(omg * tau)
                      : def * omg * std::sin(omg * tau);
    };
    // The previous velocity of the first backward difference: a run that
    // starts at time 0 starts from rest; one that starts later (a
    // continuation) takes the velocity half a step before its start, as the
    // run it continues had it, instead of a jump from 0.
    double p = fem.inti != 0.0 ? velocity(fem.inti - s) : 0.0;
    double tau = fem.inti;
    for (int k = 1; k <= entries; ++k) {
      if (tau < wp) {
        const double r = 1.0 - std::cos(c314 * tau / wp);
        fem.inpeta(k) = 0.5 * amp * r * std::sin(omg * tau);
        fem.inpvel(k) = velocity(tau);
        fem.inpacc(k) = (fem.inpvel(k) - p) / s;
        // Updated only after the difference is taken, so that p is still the velocity of the entry
        // before.
        p = fem.inpvel(k);
      } else {
        fem.inpeta(k) = amp * std::sin(omg * tau);
        fem.inpvel(k) = velocity(tau);
        // p carries over from the last ramp entry, or from the start value when the run begins
        // beyond the ramp, so the first difference here has a valid predecessor.
        if (backward_after_ramp) {
          fem.inpacc(k) = (fem.inpvel(k) - p) / s;
          p = fem.inpvel(k);
        } else {
          // The exact time derivative of def * omg * sin(omg * tau). p may go stale here, since
          // tau only increases for a positive dt and the ramp is not entered again.
          fem.inpacc(k) = def * (omg * omg) * std::cos(omg * tau);
        }
      }
      write_row(table, layout, tau, fem.inpeta(k), fem.inpvel(k), fem.inpacc(k));
      tau = tau + s;
      // Advanced after the row is written, so ti ends half a step past the last entry, while the
      // series branch ends on it.
      fem.ti = tau;
    }
  }
  table.close();
}

}  // namespace qv
