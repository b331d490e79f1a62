// abm_predict, abm_correct: the fourth-order Adams-Bashforth-Moulton
// predictor-corrector for the free surface, in predict-evaluate-correct form
// (one potential solve per step, on the predicted state).
//
// The scheme works on the time derivatives of fps, x and eta at the surface
// nodes, kept in abm_storage: three history levels per node in oldfps,
// oldv1, oldv2 (column 1 the oldest, column 3 the newest) and the current
// derivative in curps (of fps), v1 (of x) and v2 (of eta).  The rates are the
// free-surface conditions of fsconditions.hpp, moving-node or fixed-node
// form, with the beach damping acting on the step-start values ips and yco.
//
// abm_predict, start-up step (mcycle < selfstarter; the step loop has just
// solved on the step-start state and then advances the step by rk4thorder):
// records the undamped rates of that solve as one history level.  Levels 1,
// 2, 3 take the first three start-up steps; each later one shifts the
// history (L1 := L2, L2 := L3) and becomes level 3, so that the first
// predictor step sees the levels of the three start-up steps before it.  If
// the run ends on a start-up step with fewer than three levels (ncycle <= 2),
// the newest level fills the missing ones, with a warning on the console, so
// that the continuation file holds no level that nothing has set.
//
// abm_predict, later step: at the first predictor step (mcycle =
// selfstarter) the current derivative is formed first, as abm_correct forms
// it, from the velocities of the latest solve with the damping at the
// current abscissae acting on the current fps and eta.  Then: xco (moving-
// node methods only), yco, ips := x, eta, fps; the prediction into fps, y1
// and, for a moving-node method, x1 (moving-node: fourth-order
// Adams-Bashforth on the current derivative and the three levels; fixed-
// node: third-order weights on the three levels only); the history shift
// with L3 := the current derivative; x (moving-node methods) and eta move to
// the predicted state, where the step loop then solves with t and ti at
// their step-start values.
//
// abm_correct: beach damping at the predicted abscissae; the derivative at
// the predicted state becomes the current one (curps := rate of fps,
// v2 := damped rate of eta, v1 stays the solve's u); the fourth-order
// Adams-Moulton correction into fps, y1 and (moving-node) x1; x and eta go
// back to the step start, for the end-of-step update to install x1 and y1.
// Fixed-node methods never write x1 or x.
#pragma once

namespace qv {

void abm_predict();
void abm_correct();

}  // namespace qv
