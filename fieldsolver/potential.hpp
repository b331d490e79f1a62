// potential: one Laplace boundary-value problem on the tank's linear
// triangles, solved directly in symmetric band storage.
//
// Assembles the stiffness matrix, adds the wave-maker flux q as a load on the
// wave-maker face (elements 2, 4, ..., 2*nz: the upper-left triangles of the
// first cell column), imposes the prescribed values, and solves by band
// Gaussian elimination without pivoting and back substitution.  The bed and
// the right wall carry no load (zero normal derivative).  Prints the three
// clock lines "TIME TAKEN BEFORE SOLVER, TIME=", "FINISHED ASSEMBLEDGE" and
// "SOLVING TIME AFTER=".
//
//   node, element, nz  node count, triangle count, cells over the depth
//   bcdof(count)       nodes that carry prescribed values
//   values(count)      the prescribed values (read only; a later entry for the
//                      same node wins)
//   count              number of prescribed nodes
//   elenod(element,3)  triangle connectivity, counter-clockwise
//   coord(node,2)      node abscissae and ordinates
//   q                  wave-maker datum (horizontal derivative on the face)
//   nhbw               half bandwidth, diagonal included
//   result(node)       out: the solution at every node
//
// A call on the system of the last full solve (the same counts and band
// width, the same elenod and Dirichlet node list, coord equal bit for bit)
// forms and imposes only its right-hand side and replays that solve's
// elimination on it, which gives the bits of a full solve at a fraction of
// its cost: the time-derivative solve after the potential solve.  The
// comparison is with copies that the full solve keeps in the band workspace.
//
// Unvalidated numerics as in any direct solver: a zero-area triangle or a zero
// pivot gives non-finite values.  Node numbers outside 1..node or beyond the
// band are fatal (they would write outside the matrix).
#pragma once

#include "fieldsolver/bandsolve.hpp"
#include "runtime/array.hpp"

namespace qv {

void potential(int node, int element, int nz, const rt::Array1<int>& bcdof,
               const rt::Array1<double>& values, int count, const rt::Array2<int>& elenod,
               const rt::Array2<double>& coord, double q, int nhbw, rt::Array1<double>& result);

// The two stages of potential before the elimination, for callers that want
// the system itself: potential_assemble clears k (node x nhbw) and rhs (node)
// and assembles stiffness and load; potential_impose then imposes the
// prescribed values in list order.
void potential_assemble(int node, int element, int nz, const rt::Array2<int>& elenod,
                        const rt::Array2<double>& coord, double q, int nhbw, BandMatrix& k,
                        rt::Array1<double>& rhs);
void potential_impose(const rt::Array1<int>& bcdof, const rt::Array1<double>& values, int count,
                      BandMatrix& k, rt::Array1<double>& rhs);

}  // namespace qv
