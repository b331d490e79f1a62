// connect_elements, half_bandwidth: the triangle connectivity of the tank
// mesh and its half bandwidth, shared by the topology builder and the
// single-pass mesher.
//
// connect_elements
//   nx, nz   cells along the tank and over the depth
//   elenod   (2*nx*nz, 3) out: the three nodes of every triangle.  Cell m
//            (column by column, bottom to top) with lower-left node a gives
//            element 2m-1 = (a, a+nz+1, a+nz+2) and 2m = (a, a+nz+2, a+1):
//            counter-clockwise, the diagonal from lower left to upper right.
// half_bandwidth
//   element  number of triangles
//   elenod   (element, 3) their nodes
//   returns the largest |ni - nj| + 1 over the node pairs of every element,
//   at least 1, and 0 when there are no elements.
#pragma once

#include "runtime/array.hpp"

namespace qv {

void connect_elements(int nx, int nz, rt::Array2<int>& elenod);
int half_bandwidth(int element, const rt::Array2<int>& elenod);

}  // namespace qv
