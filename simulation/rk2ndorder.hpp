// rk2ndorder: one time step of the free surface by the explicit midpoint rule.
//
// Precondition: v1, v2 (and etax for a fixed-node method) hold the velocities
// of a potential solve on the step-start state; t and ti are the step-start
// signal index and time.  The step makes one inner solve at the midpoint
// (index t+1, time ti + dt/2).  It leaves the new surface potential in fps,
// the new elevations in y1 and, for a moving-node method, the new abscissae in
// x1; x, eta, t and ti are returned to their step-start values.
#pragma once

#include "fieldsolver/phi_bvp.hpp"
#include "simulation/fsconditions.hpp"

namespace qv {

void rk2ndorder(PotentialSolve solve = phi_bvp);

}  // namespace qv
