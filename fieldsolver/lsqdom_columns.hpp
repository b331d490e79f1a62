// lsqdom_columns: the nodal gradient of velocitylsqdom on chosen node columns
// only, for callers that read it at a few places of a long tank.
//
// Each value of velocitylsqdom depends only on its node and the neighbours in
// the same and the two adjacent columns, so the gradient on a run of wanted
// columns is that of a window of the tank one column wider on each side (the
// tank's own ends stay ends); the values are bit for bit those of the call on
// the whole tank.
//
//   nx, nz, node, phi, coord, b   as for velocitylsqdom
//   wanted(nx+1)                  true for each node column whose values are needed
//   vel(node,2)                   out: the gradient at every node of a wanted
//                                 column; the other rows are left as they are
#pragma once

#include <vector>

#include "runtime/array.hpp"

namespace qv {

void lsqdom_columns(int nx, int nz, int node, const rt::Array1<double>& phi, const rt::Array2<double>& coord,
                    double b, const std::vector<bool>& wanted, rt::Array2<double>& vel);

// The node columns first .. last (1-based) that hold every node whose values
// lindata reads for the point (xp, yp) of the mesh of nx by nz cells (node
// columns numbered as above); false when it reads none.  located is
// lindata_uses_locator for these mesh arguments: lindata then takes the
// point's element from the cell columns c-1 .. c+1 around the cell column c of
// its abscissa, which are found without a search of the elements; otherwise
// the element is looked up.
bool lindata_columns(int nx, int nz, int node, const double* xnod, const double* ynod, const int* ien, int nel,
                     bool located, double xp, double yp, int& first, int& last);

}  // namespace qv
