// The five-point window scheme of the spline-window methods: slopes along
// the surface from natural cubic splines (drspline) through sliding windows
// of five surface points.  "LAN" and "EUL" take v1 from it, "EUL", "ELSQ"
// and "SIG" the slope etax.
#pragma once

#include "runtime/array.hpp"

namespace qv {

// Slopes s(1..nx+1) of the values b against the abscissae a (nx >= 4): the
// first window gives s(1..3), each middle window its middle slope, the last
// window s(nx-1..nx+1).
void window_slopes(int nx, const rt::Array1<double>& a, const rt::Array1<double>& b, rt::Array1<double>& s);

// The surface slope of the fixed-abscissa methods from the surface abscissae
// xs and elevations ys (nx >= 4): the window slopes, with second-order
// differences on the first spacing for etax(1), etax(2), etax(nx) and
// etax(nx+1).
void window_etax(int nx, const rt::Array1<double>& xs, const rt::Array1<double>& ys, rt::Array1<double>& etax);

}  // namespace qv
