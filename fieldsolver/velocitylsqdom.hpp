// velocitylsqdom: the gradient of a nodal field at every node of the tank
// mesh (the fluid velocity when the field is the potential).
//
// The vertical component comes from differences along each column (backward
// three-point difference at rows 3..nz+1, a one-sided estimate inside the
// column at rows 1 and 2); the horizontal component at every node of columns
// 2..nx+1 from a least-squares fit of the directional differences towards the
// node's neighbours with the vertical component held fixed.  The first column
// gets u = b, every bed node v = 0.
//
//   nx, nz, node   mesh sizes (nx >= 1, nz >= 1)
//   phi(node)      nodal field
//   coord(node,2)  node coordinates
//   b              horizontal component on the first column (wave-maker face)
//   vel(node,2)    out: u (column 1) and v (column 2) at every node
#pragma once

#include "runtime/array.hpp"

namespace qv {

void velocitylsqdom(int nx, int nz, int node, const rt::Array1<double>& phi, const rt::Array2<double>& coord,
                    double b, rt::Array2<double>& vel);

}  // namespace qv
