// output_uv: the fluid velocity of the current state at a set of points,
// written to the field output file pfile.
//
// The nodal velocity is the gradient of pp (velocitylsqdom, the paddle
// velocity inpvel(t) on the wave-maker face); each point takes it from the
// triangle that holds it (lindata).  Two modes, chosen by extra4mlpg:
//   section (any value but "Y"): the nz+1 points of a vertical section at
//     x = 0 from the bed at -h to the surface there, spaced as a mesh column
//     with the stretching 0.0001; the surface elevation and velocities at
//     x = 0 land in ywp5 (eta), ywp4 (v1), ywp3 (v2), the points in boundx,
//     boundy and their potential in boundphi.  When the paddle has moved
//     forward (x(1) > 0) the section lies in front of the surface, which then
//     gives the values of its first node.
//   moving points ("Y"): the mnz points mlpgx, mlpgy (their potential in
//     mlpgphi), which then advance with the flow by one step dt.
// The records: free-format "TIME=" ti, then one record per point of x, y, u,
// v, each E15.5.  The field file is the stream that phit_bvp keeps open: at
// step 1 the first of the two writers replaces the file, and every other
// write appends.
//
// The section arrays need nz+1 values each and the moving points mnz values
// each; fewer is fatal.
#pragma once

namespace qv {

void output_uv();

}  // namespace qv
