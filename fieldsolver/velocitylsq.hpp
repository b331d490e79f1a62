// Least-squares velocity methods "LSQ" (velocitylsq, surface nodes moving
// with the fluid) and "ELSQ" (velocityelsq, fixed abscissae, also etax).
//
// v2 comes from the vertical three-point difference at the top of each
// column.  v1 at the surface node m of each interior column minimises the
// squared misfit of u*ux + v2*uy against the directional differences of the
// potential towards five neighbours (m-(nz+1), m+(nz+1), m-1, m-nz-2, m+nz),
// with the vertical component held at v2; v1(1) = q, v1(nx+1) = 0.  "ELSQ"
// takes etax as "EUL" does (five-point spline windows and end differences).
//
//   nx, nz, node   mesh sizes (nz >= 2; "ELSQ" nx >= 4)
//   pp(node)       nodal potential
//   coord(node,2)  node coordinates
//   q              wave-maker velocity
//   v1, v2, etax   out: (nx+1) each
#pragma once

#include "runtime/array.hpp"

namespace qv {

void velocitylsq(int nx, int nz, int node, const rt::Array1<double>& pp, const rt::Array2<double>& coord,
                 double q, rt::Array1<double>& v1, rt::Array1<double>& v2);
void velocityelsq(int nx, int nz, int node, const rt::Array1<double>& pp, const rt::Array2<double>& coord,
                  double q, rt::Array1<double>& v1, rt::Array1<double>& v2, rt::Array1<double>& etax);

}  // namespace qv
