// time_step_loop: the steps of a run, after start-up.
//
// For mcycle = 1 ... ncycle: the progress line, the outer-model coupling
// hook, one step of the integrator chosen by tmeth ("RK4": phi_bvp,
// phit_bvp, rk4thorder; "RK2": phi_bvp, phit_bvp, rk2ndorder; any other
// value: nothing), the end-of-step update, the free-surface treatment, a
// check of the new surface, and the per-step output.  After the last step
// every open file is flushed; one that cannot be written is fatal.
#pragma once

namespace qv {

void time_step_loop();

// One step of the loop, number mcycle.
void time_step();

// The check made before the step's output: every surface abscissa,
// elevation and surface potential must be finite and every water column
// (eta plus the still-water depth of the bed under it) deeper than zero.
// Otherwise the run ends with a fatal message naming the step, the time and
// the column, so that nothing non-finite is meshed or written.
void check_surface_state();

// Still-water depth of the bed under the abscissa X, as the mesher lays the
// columns out.
double bed_depth(double X);

}  // namespace qv
