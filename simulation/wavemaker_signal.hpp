// wavemaker_signal: the paddle velocity and acceleration of the whole run on
// the half-step grid, and the signal table "INPUTSIGNAL.DAT".
//
// Entry k = 1 ... 2*ncycle+1 belongs to the time inti + (k-1)*dt/2 (a running
// sum).  A regular wave (timeseries not "Y") is a sine of angular frequency
// omg and stroke def whose amplitude rises by a cosine ramp while the time is
// below wp (which the caller has doubled to twice the period); inpeta is the
// target elevation of amplitude amp.  Inside the ramp the acceleration is
// the backward difference of the velocity, the first one from the velocity
// half a step before the first entry (0 for a run that starts at time 0).
// A time series is interpolated linearly onto the grid (interp1) and
// differentiated by a natural spline (drspline); its acceleration is the
// backward difference of the velocity.  The macOS
// records (platform of the model state) keep the interpolated displacements
// in inpxi, and take the regular wave's acceleration as the backward
// difference after the ramp as well.
//
// Reads inti, dt, ncycle, omg, def, amp, wp and timeseries of
// fem_globalmodule(); writes inpvel, inpacc, inpeta (regular wave only) and
// ti (the running time, left at the last entry's time).
#pragma once

#include <string>
#include <vector>

#include "runtime/files.hpp"

namespace qv {

// The samples of a wave-maker time-series file: record 1 the count n, then n
// records of a time and a paddle displacement.
struct WavemakerSeries {
  std::vector<double> time;
  std::vector<double> displacement;
};

// Reads the series and checks that it can drive a run that starts at inti:
// at least two samples, each of finite numbers, their times increasing
// strictly, and the first not later than inti (fatal otherwise, naming the
// file and the record).
WavemakerSeries read_wavemaker_series(rt::InFile& file, double inti);

// Builds the table; series is used in time-series mode only.
void wavemaker_signal(const WavemakerSeries& series);

}  // namespace qv
