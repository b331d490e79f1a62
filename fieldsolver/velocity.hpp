// velocity: the velocity method "FEM", the L2 projection of the element-wise
// constant gradient of the potential onto the linear nodal functions with the
// consistent mass matrix; and velocitydom, its whole-domain twin.
//
// Both projections (u with the first column prescribed to ub and the last to
// 0, v with the bed nodes prescribed to 0) are solved by the band solver of
// the potential on copies of one assembled mass matrix.
//
//   nx, nz, node    mesh sizes (nx >= 1, nz >= 1)
//   phi(node)       nodal potential
//   coord(node,2)   node coordinates
//   elenod(element,3), element   connectivity, counter-clockwise
//   nhbw            half bandwidth, diagonal included
//   v2, v1          out (velocity): v and u at the surface node of each column
//   vdom, udom      out (velocitydom): v and u at every node
//   ub              wave-maker velocity, imposed as u on the first column
//
// velocitydom's ninth and tenth arguments are not read.
#pragma once

#include <array>

#include "runtime/array.hpp"

namespace qv {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

void velocity(int nx, int nz, int node, const rt::Array1<double>& phi, const rt::Array2<double>& coord,
              const rt::Array2<int>& elenod, int nhbw, int element, rt::Array1<double>& v2,
              rt::Array1<double>& v1, double ub);

void velocitydom(int nx, int nz, int node, const rt::Array1<double>& phi, const rt::Array2<double>& coord,
                 const rt::Array2<int>& elenod, int nhbw, int element, const rt::Array1<double>& unused_v2,
                 const rt::Array1<double>& unused_v1, rt::Array1<double>& vdom, rt::Array1<double>& udom,
                 double ub);

// Element mass matrix me and the element loads fe1, fe2 (integrals of
// N_i dphi/dx and N_i dphi/dy) of the triangle cox, coy with nodal potential tpp.
void velmat(const Vec3& cox, const Vec3& coy, const Vec3& tpp, Mat3& me, Vec3& fe1, Vec3& fe2);

}  // namespace qv
