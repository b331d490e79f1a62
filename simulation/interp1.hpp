// interp1: piecewise-linear interpolation of a sample table.
//
//   n    number of samples
//   x    sample abscissae, ascending, n values
//   y    sample values, n values
//   m    number of targets
//   xi   target abscissae, m values
//   yi   out: the interpolated values, m values
//
// Each target a uses the sample interval whose right end is the first sample
// strictly after a.  A target at or after the last sample prints
// "ERROR IN INTERPOLATION" and pauses for the operator; on resumption it takes
// the last sample's value.  A target before the first sample takes the first
// sample's value (the settings reader rejects such series at start-up).
#pragma once

namespace qv {

void interp1(int n, const double* x, const double* y, int m, const double* xi, double* yi);

}  // namespace qv
