// rk2predicorr: one time step of the free surface by Heun's predictor-
// corrector, in the moving-node form of the free-surface conditions without
// beach damping (dx/dt = u, deta/dt = w, dphi/dt = (u^2 + w^2)/2 - g*eta).
//
// Precondition: v1, v2 hold the velocities of a potential solve on the
// step-start state.  The predictor fps0 + dt*R1 and the corrector
// fps0 + dt/2*(R1 + R2) of the surface potential are each solved on the
// step-start positions (two calls of solve).  With the velocities u, w of the
// corrected state the step then leaves, for the surface nodes 1 ... nfps1:
//   x1   = x0 + dt*u,  y1 = eta0 + dt*w   (new abscissae and elevations)
//   fps  = fps0 + dt*((u^2 + w^2)/2 - g*y1)   (explicit, on the new elevation)
//   ptem = -g*eta - (u^2 + w^2)/2
// and v1, v2 of the last solve.  x, eta and t are unchanged; ti is advanced
// by dt (unlike the Runge-Kutta steps, which return it to the step start).
//
//   solve  the potential solve: phi_bvp in the program, a stub in tests
#pragma once

#include "fieldsolver/phi_bvp.hpp"
#include "simulation/fsconditions.hpp"

namespace qv {

void rk2predicorr(PotentialSolve solve = phi_bvp);

}  // namespace qv
