// vertical_difference: the one-sided second-order vertical derivative of the
// potential at the top node n of a column, from the potential at n, n-1 and
// n-2 on their unequal spacing; every velocity method but "FEM" takes v2
// from it.
//
//   pp(node)       nodal potential
//   coord(node,2)  node coordinates
//   n              the column's top node (n-2 and n-1 below it)
#pragma once

#include "runtime/array.hpp"

namespace qv {

double vertical_difference(const rt::Array1<double>& pp, const rt::Array2<double>& coord, int n);

}  // namespace qv
