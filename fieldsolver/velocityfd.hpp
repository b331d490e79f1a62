// Spline-window velocity methods "LAN" (velocityfd, surface nodes moving with
// the fluid) and "EUL" (velocityfde, fixed abscissae, also the slope etax).
//
// v2 comes from the vertical three-point difference at the top of each
// column; v1 from the slopes along the surface of natural cubic splines
// through sliding windows of five surface points; then v1(1) = q, v1(2) by
// linear interpolation between columns 1 and 3, v1(nx+1) = 0.  "EUL" takes
// etax(3..nx-1) from the same windows on the elevations and the four end
// slopes from second-order differences with the first spacing.
//
//   nx, nz, node   mesh sizes (nx >= 4, nz >= 2)
//   pp(node)       nodal potential
//   coord(node,2)  node coordinates
//   q              wave-maker velocity
//   v1, v2, etax   out: (nx+1) each
#pragma once

#include "runtime/array.hpp"

namespace qv {

void velocityfd(int nx, int nz, int node, const rt::Array1<double>& pp, const rt::Array2<double>& coord,
                double q, rt::Array1<double>& v1, rt::Array1<double>& v2);
void velocityfde(int nx, int nz, int node, const rt::Array1<double>& pp, const rt::Array2<double>& coord,
                 double q, rt::Array1<double>& v1, rt::Array1<double>& v2, rt::Array1<double>& etax);

}  // namespace qv
