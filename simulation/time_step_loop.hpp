// time_step_loop: the steps of a run, after start-up.
//
// For mcycle = 1 ... ncycle: the progress line, the outer-model coupling
// hook, one step of the integrator chosen by tmeth ("RK4": phi_bvp,
// phit_bvp, rk4thorder; "RK2": phi_bvp, phit_bvp, rk2ndorder; "ABM" on a
// start-up step, mcycle < selfstarter: phi_bvp, phit_bvp, abm_predict,
// rk4thorder, and on every later step abm_predict, phi_bvp, phit_bvp,
// abm_correct; any other value: nothing), the end-of-step update, the
// free-surface treatment, a check of the new surface, and the per-step
// output.  A termination signal that arrived during a step ends the run
// (exit status 143) after it, once every file is whole and flushed, unless a
// pause came first.  After the last step every open file is flushed; one
// that cannot be written is fatal.
//
// One step, in call order, with what each call reads and writes of the model
// state (fem_globalmodule unless named otherwise):
//   progress line        reads mcycle, ti; writes timstr
//   extra_dirchnewm      reads dirch, neum (both "N": changes nothing)
//   phi_bvp              reads x, eta, fps, bcdof, inpvel(t); writes coord
//                        (the re-meshed tank), pp, v1, v2 and, for the
//                        fixed-node methods and "SIGL", etax
//   phit_bvp             reads coord, pp, eta, v1, v2, inpvel(t), inpacc(t),
//                        the sections and gauges; writes ptem, ywp3..ywp5
//                        (scratch) and appends the three pressure files
//   rk4thorder/rk2ndorder
//                        reads x, eta, fps, v1, v2, etax; moves t and ti to
//                        the stage times for its inner phi_bvp calls and
//                        restores them; writes mu, the new fps, y1 and (for
//                        a moving-node method) x1, leaving x and eta at their
//                        step-start values
//   abm_predict          start-up step (before rk4thorder): reads v1, v2,
//                        etax, eta; writes one history level (abm_storage).
//                        Later step (before phi_bvp): reads x, eta, fps, the
//                        history, curps, v1, v2; writes ips, xco, yco, the
//                        predicted fps, y1 (and x1), the shifted history,
//                        and moves x (moving-node methods) and eta to the
//                        predicted state; t and ti stay at the step start
//   abm_correct          reads the solve's v1, v2, etax on the predicted
//                        state, ips, xco, yco, the history; writes mu, curps,
//                        v2 (the damped elevation rate), the corrected fps,
//                        y1 (and x1), and puts x and eta back to xco, yco
//   update_fem           installs x1 into x (moving-node methods) and y1 into
//                        eta, checks the node order, then t += 2, ti += dt
//   smooth_freesurface   at step smit: regrids x, eta, fps (RegridStorage)
//                        and moves smit on by smiter
//   check_surface_state  reads x, eta, fps, bedcase; fatal on a broken surface
//   store_data           reads the surface, coord, elenod, gauges and probes
//                        at the step-end time ti; writes ywp0..ywp5, ywm,
//                        ywend, ywp (probes), itec, and the step files; at the
//                        last step the continuation file
#pragma once

#include "fieldsolver/phi_bvp.hpp"
#include "fieldsolver/phit_bvp.hpp"
#include "simulation/fsconditions.hpp"

namespace qv {

void time_step_loop();

// One step of the loop, number mcycle.
void time_step();

// Step 3 of time_step: the integrator chosen by tmeth, with its potential
// solve and its time-derivative solve (phi_bvp and phit_bvp in the program;
// tests pass solves of their own).
void integrate_step(PotentialSolve solve = phi_bvp, PotentialSolve time_derivative = phit_bvp);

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
