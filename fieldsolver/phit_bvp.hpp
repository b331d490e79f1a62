// phit_bvp: the solve for the time derivative of the potential, phi_t, and the
// pressure output of the step.
//
// Runs right after phi_bvp on the same surface state and mesh (coord, pp,
// v1, v2).  The Dirichlet data ptem on the free surface come from the dynamic
// condition, -g*eta - (v1^2 + v2^2)/2; the flux on the wave-maker face is the
// paddle acceleration inpacc(t).  With the nodal velocity and the gradient of
// phi_t it writes, per step, the pressure p = -(g*y + phi_t + (u^2 + v^2)/2):
//   pfile   (field output) one record per point of the nxmov+1 vertical
//           sections from xmov1 to xmov2, nymov points each;
//   prfile  (pressure gauges) ti, then p, u, v of each gauge, "(30F15.5)";
//   prefile (paddle face) "TIME = " ti, then x, y, p, u, v of each node of
//           the first column.
// The three files are created or emptied at step 1 and stay open for the
// run.  A section abscissa that the moving surface leaves outside
// [x(1), x(nx+1)) takes the surface values of the nearest end node.
#pragma once

namespace qv {

void phit_bvp();

}  // namespace qv
