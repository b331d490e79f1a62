// matrix_details: the mesh topology that does not depend on the coordinates.
//
// Builds, once per run, from nx, nz, node and element of fem_globalmodule():
//   elenod   (element, 3) node numbers of each triangle, counter-clockwise
//            (allocated by the settings reader)
//   nhbw     half bandwidth including the diagonal (nz+3 for this grid)
//   rele     (nz, 3) right-wall elements: element number and the two local
//            positions of its right-wall nodes
//   ia, ja, nz_num   node adjacency in 1-based compressed rows, each row the
//            node itself first, then its neighbours ascending
// writes the node adjacency table "ID.dat" (first-met neighbour order) and
// the console line "Number of non-zero entries".  Allocates rele, ia and ja,
// so it runs once per process; one of them (or the adjacency table) that
// cannot be allocated is fatal, naming it.  A right-wall element count other
// than nz prints "FAIL IN RIGHT BOUNDARY" and ends the run (rt::StopRun{0}).
#pragma once

namespace qv {

void matrix_details();

}  // namespace qv
