// Natural cubic spline fit for the free-surface regridding.
//
// mspfit fits a cubic spline with natural ends (second derivative zero at the
// first and the last knot) through the n single-precision points (s(i), y(i))
// and returns the coefficients of its n-1 cubic pieces: on [s(i), s(i+1)],
// with t = s - s(i), the spline is ((q3(i)*t + q2(i))*t + q1(i))*t + q0(i).
// The N = n-2 interior moments solve a tridiagonal system assembled in double
// precision in full compressed rows and solved by the SSOR semi-iterative
// driver of the sparse solver package.
//
//   n          number of knots (at least 2)
//   s, y       knots (strictly increasing) and ordinates, s(1..n), y(1..n)
//   endfirst,  end codes at the first and the last knot; 90 or more means a
//   endlast    natural end, the only kind supported (anything else is fatal)
//   iparm,     the caller's solver parameters (12 each); reset by the solver
//   rparm      defaults when `first` is set, otherwise carried over from the
//              previous fit; the solver writes its results back into them
//   ia, ja     the caller's compressed-row pattern of the system: ia(1..n-1),
//              ja(1..3n-8); the fit hands the solver private copies
//   q3 .. q0   coefficients of the n-1 pieces (out)
//   first      first fit of a regrid: set on entry asks for the defaults and
//              is cleared
//
// Prints the solver's level-1 report and one free-format record "Total time
// taken" with the solver's CPU time; any non-zero solver code pauses for the
// operator, and the fit then goes on with whatever the solver returned.
#pragma once

#include "runtime/array.hpp"

namespace qv {

void mspfit(int n, const rt::Array1<float>& s, const rt::Array1<float>& y, float endfirst, float endlast,
            rt::Array1<int>& iparm, rt::Array1<double>& rparm, const rt::Array1<int>& ia, const rt::Array1<int>& ja,
            rt::Array1<float>& q3, rt::Array1<float>& q2, rt::Array1<float>& q1, rt::Array1<float>& q0, bool& first);

// The stopping tolerance of every fit: 5e-6 as a single-precision constant.
inline constexpr double mspfit_zeta = static_cast<double>(5.0e-6F);

// First interval i (between knots i and i+1) whose data would put a
// non-finite value into the right-hand side of the fit through (s, y): a
// zero-length interval, a non-finite knot or ordinate, or an overflow.  Such a
// system makes the solver iterate to its limit and spreads NaN into every
// piece.  Returns 0 when the right-hand side is finite, when n < 3 (no system
// to spoil), and, for finite knots and ordinates, when some diagonal entry is
// not positive (two successive zero-length intervals: the solver rejects that
// system itself before it iterates).  Uses exactly the arithmetic of the fit.
int mspfit_fault(int n, const rt::Array1<float>& s, const rt::Array1<float>& y);

}  // namespace qv
