// Sigma-coordinate velocity methods "SIGL" (sigvelocityfd, surface nodes
// moving with the fluid) and "SIG" (sigvelocityfde, fixed abscissae), and the
// whole-mesh twin sigvelocitydom.
//
// With sigma = (y + h)/(eta + h) in each column, v2 is the sigma derivative of
// the potential at the surface (three-point difference) divided by eta + h,
// and v1 = dPhi/dx along the surface - etax * v2 (chain rule), for columns
// 3..nx; v1(1) = q, v1(2) by linear interpolation, v1(nx+1) = 0.  "SIGL"
// takes etax from finite differences, "SIG" from the five-point spline
// windows of "EUL".
//
//   nx, nz, node   mesh sizes ("SIGL" nx >= 3, "SIG" nx >= 4, nz >= 2)
//   eta(nx+1)      surface elevations
//   pp(node)       nodal potential
//   coord(node,2)  node coordinates
//   q              wave-maker velocity
//   h              still-water depth of the settings
//   v1, v2, etax   out: (nx+1) each
//
// sigvelocitydom fills velocity(node,2) with u and v at every node (nx >= 2,
// nz >= 1) and touches nothing else.
#pragma once

#include "runtime/array.hpp"

namespace qv {

void sigvelocityfd(int nx, int nz, int node, const rt::Array1<double>& eta, const rt::Array1<double>& pp,
                   const rt::Array2<double>& coord, double q, double h, rt::Array1<double>& v1,
                   rt::Array1<double>& v2, rt::Array1<double>& etax);
void sigvelocityfde(int nx, int nz, int node, const rt::Array1<double>& eta, const rt::Array1<double>& pp,
                    const rt::Array2<double>& coord, double q, double h, rt::Array1<double>& v1,
                    rt::Array1<double>& v2, rt::Array1<double>& etax);
void sigvelocitydom(int nx, int nz, int node, const rt::Array1<double>& eta, const rt::Array1<double>& pp,
                    const rt::Array2<double>& coord, double q, double h, rt::Array2<double>& velocity);

}  // namespace qv
