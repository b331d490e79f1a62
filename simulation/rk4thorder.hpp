// rk4thorder: one time step of the free surface by the classical fourth-order
// Runge-Kutta scheme.
//
// Precondition: v1, v2 (and etax for a fixed-node method) hold the velocities
// of a potential solve on the step-start state; t and ti are the step-start
// signal index and time.  The step makes three inner solves: at index t+1 and
// time ti + dt/2 on old + K1/2 and on old + K2/2, and at index t+2 and time
// ti + dt on old + K3.  It leaves the new surface potential in fps, the new
// elevations in y1 and, for a moving-node method, the new abscissae in x1;
// x, eta, t and ti are returned to their step-start values.  The
// Adams-Bashforth-Moulton scheme runs its start-up steps with it.
#pragma once

#include "fieldsolver/phi_bvp.hpp"
#include "simulation/fsconditions.hpp"

namespace qv {

void rk4thorder(PotentialSolve solve = phi_bvp);

}  // namespace qv
