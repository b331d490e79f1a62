// meshing: the whole mesh of a flat-bottomed tank in one call: the node
// coordinates, the triangle connectivity and the half bandwidth.  (The
// program meshes with meshingdep, which adds the bed profile, and
// matrix_details; this routine does both for a flat bed.)
//
// Node n = (j-1)*(nz+1) + k of column j, level k (1 at the bed, nz+1 at the
// surface), stands at x(j); the bed lies at -h and the levels above it are
// stretched as by meshingdep (ColumnStretching).
//
//   node, element  mesh nodes (nx+1)*(nz+1) and triangles 2*nx*nz
//   nx, nz         cells along the tank and over the depth
//   alpha          stretching parameter, non-zero
//   eta, x         elevation and abscissa of each column's surface node, (nx+1)
//   h              still-water depth
//   coord          (node, 2) out: x and y of every node
//   elenod         (element, 3) out: the three nodes of every triangle,
//                  counter-clockwise, as matrix_details numbers them
//   nhbw           out: half bandwidth, diagonal included (0 without elements)
//   work           (nx+1, nz+1) work: the ordinate of each column and level
//
// Counts that are no such mesh, or an array smaller than the mesh, are fatal
// before anything is written.
#pragma once

#include "runtime/array.hpp"

namespace qv {

void meshing(int node, int element, int nx, int nz, double alpha, const rt::Array1<double>& eta,
             const rt::Array1<double>& x, double h, rt::Array2<double>& coord, rt::Array2<int>& elenod, int& nhbw,
             rt::Array2<double>& work);

}  // namespace qv
