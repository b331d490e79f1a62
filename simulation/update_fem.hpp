// update_fem: the end-of-step update of the free surface.
//
// For a moving-node method the new abscissae x1 become x; every pair of
// neighbouring surface nodes whose spacing is negative or at least twice the
// initial spacing initdx is reported on the console (i, x(i), i+1, x(i+1))
// and the run pauses for the operator, once per pair; then the new
// elevations y1 become eta, and the signal index t and the time ti move on
// by one step (t + 2, ti + dt).
#pragma once

namespace qv {

void update_fem();

}  // namespace qv
