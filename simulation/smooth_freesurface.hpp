// smooth_freesurface: the free-surface treatment at the end of a step.
//
// At step smit the surface is smoothed (smooth = "YES") or regridded
// (smooth = "NO", the value every run uses), and smit moves on by smiter;
// at every other step nothing happens.  With smiter <= 0 smit never equals a
// step number.
//
// The regridding redistributes the surface nodes at equal chord arc length
// (regrid_freesurface, regrid.hpp).
#pragma once

namespace qv {

void smooth_freesurface();

// The smoothing itself, in place on fps, x and eta of the surface nodes:
// a five-point pass over nodes 3 ... nx-1 (nx >= 4) whose weights follow the
// local spacing ((-1, 4, 10, 4, -1)/16 on even spacing), then the 1-2-1 rule
// at nodes 2 and nx.  Nodes 1 and nx+1 never change.
void smooth_surface_nodes();

}  // namespace qv
