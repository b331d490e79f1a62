// meshingdep: places every node of the tank mesh.
//
// The mesh has nx+1 vertical columns, one through each free-surface node, and
// nz+1 nodes per column from the bed (k = 1) to the surface (k = nz+1); node
// n = (j-1)*(nz+1) + k.  The still-water depth of each column comes from the
// bed profile (up-slope from depth h at slopeab to h0 at slopebb, h0 on to
// slopecb, then either a down-slope back to h at slopedb or, when the raised
// part runs on to the right wall, h0 to the end); the interior nodes are spaced
// by an exponential stretching set by alpha (alpha > 0 packs them toward the
// surface).
//
// Arguments (all read only except coord):
//   node     number of mesh nodes, (nx+1)*(nz+1)
//   nx, nz   cells along the tank and over the depth
//   alpha    stretching parameter, non-zero
//   slopeab, slopebb, slopecb, slopedb   bed-profile breakpoints
//   eta, x   elevation and abscissa of each column's surface node, (nx+1)
//   h, h0    full depth and depth over the raised bed
//   coord    (node, 2) out: x and y of every node, y upward from still water
//   bedcase  which bed profile applies (bed_case below), decided once per run
//            at start-up and kept in the model state; undecided is fatal
#pragma once

#include "model/fem_globalmodule.hpp"
#include "runtime/array.hpp"

namespace qv {

void meshingdep(int node, int nx, int nz, double alpha, double slopeab, double slopebb,
                double slopecb, double slopedb, const rt::Array1<double>& eta,
                const rt::Array1<double>& x, double h, double h0, rt::Array2<double>& coord, BedCase bedcase);

// The bed profile of a run: the raised part runs on to the right wall when
// slopecb is the abscissa of the wall node at start-up, x(nx+1).  Decided
// once, so that a surface node that moves (or is regridded to single
// precision) never switches the profile in mid-run.
inline BedCase bed_case(double slopecb, double wall_abscissa) {
  return slopecb == wall_abscissa ? BedCase::to_wall : BedCase::down_slope;
}

// Still-water depth under abscissa xj: h, rising linearly from slopeab to
// h0 at slopebb, then h0 up to slopecb and falling back to h at slopedb, or,
// when the raised part runs on to the right wall (to_wall), h0 from slopebb on.
double still_water_depth(double xj, double h, double h0, double slopeab, double slopebb, double slopecb,
                         double slopedb, bool to_wall);

}  // namespace qv
