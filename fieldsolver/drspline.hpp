// drspline: first derivatives at the knots of the natural cubic spline
// (second derivative zero at both ends) through the points (x(k), y(k)).
//
//   n    number of knots
//   x    knot abscissae, strictly increasing, n values (read only)
//   y    knot ordinates, n values (read only)
//   dy   out: the spline's slope at each knot, n values
//
// The five-point window callers pass n = 5 and the addresses of five
// consecutive entries of their arrays.  For n = 2 the spline is the chord
// (slope at both knots the chord slope), for n = 1 the slope is 0; n < 1
// writes nothing.
#pragma once

namespace qv {

void drspline(int n, const double* x, const double* y, double* dy);

}  // namespace qv
