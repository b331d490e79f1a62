// Free-surface conditions with the damping of the numerical beach.
//
// The surface nodes 1 ... nfps1 are advanced by the kinematic and dynamic
// free-surface conditions in one of two forms: the moving-node form, whose
// nodes travel horizontally with the fluid (methods "LAN", "FEM", "LSQ",
// "SIGL"), and the fixed-node form, whose nodes keep their abscissae and use
// the surface slope etax (every other method).  The damping terms always act
// on the step-start values phi0 and eta0.  Every integrator (Runge-Kutta and
// Adams-Bashforth-Moulton) uses these routines.
#pragma once

#include <span>
#include <vector>

#include "model/fem_globalmodule.hpp"
#include "simulation/method_code.hpp"  // moving_node_method

namespace qv {

// The potential solve an integrator calls for its inner stages: phi_bvp in
// the program; tests pass a solve of their own to watch the stages.
using PotentialSolve = void (*)();

// Rates of change of the surface potential, the abscissa and the elevation.
struct SurfaceRates {
  double fps = 0.0;
  double x = 0.0;
  double eta = 0.0;
};

// Moving-node form.  u, w: surface velocities; eta: elevation of the stage;
// phi0, eta0: step-start potential and elevation; mu: damping; g: gravity.
inline SurfaceRates moving_node_rates(double u, double w, double eta, double phi0, double eta0, double mu,
                                      double g) noexcept {
  SurfaceRates r;
  r.fps = 0.5 * (u * u + w * w) - g * eta - mu * phi0;
  r.x = u;
  r.eta = w - mu * eta0;
  return r;
}

// Fixed-node form; s is the surface slope.  The abscissa does not move.
inline SurfaceRates fixed_node_rates(double u, double w, double s, double eta, double phi0, double eta0, double mu,
                                     double g) noexcept {
  SurfaceRates r;
  r.fps = -g * eta - 0.5 * (u * u - w * w) - u * w * s - mu * phi0;
  r.x = 0.0;
  r.eta = w - u * s - mu * eta0;
  return r;
}

// Beach damping: mu(i) for the surface nodes 1 ... nx+1 from the current
// abscissae.  The zone is the last lbeach of the tank; mu rises as the square
// of the distance into it, from 0 at its start to wbeach at the right wall.
// A beach length of zero or below means no beach: mu = 0 everywhere.
void beach_damping();

// Stage increments: fps(i) := dt * dfps/dt, y1(i) := dt * deta/dt and, for a
// moving-node method, x1(i) := dt * u, for i = 1 ... nfps1, from the current
// v1, v2, etax, eta and mu and the step-start copies fpsold and etaold.
void stage_increments(std::span<const double> fpsold, std::span<const double> etaold);

// The step-start copies of the surface nodes 1 ... nfps1: x (moving-node
// methods only), eta and fps go into the arrays given, and x and eta come
// back from them (fps keeps the new potential).  A Runge-Kutta step keeps
// its copies for one call, the Adams-Bashforth-Moulton scheme in ips, xco
// and yco from its predictor to its corrector.
void copy_step_start(bool moving, std::span<double> x, std::span<double> eta, std::span<double> fps);
void put_back_step_start(bool moving, std::span<const double> x, std::span<const double> eta);

// The surface at the start of a Runge-Kutta step: x (moving-node methods
// only), eta and fps of nodes 1 ... nfps1, and the step-start time ts.
struct StepStart {
  bool moving = false;
  std::vector<double> x, eta, fps;
};
StepStart save_step_start();
// Puts x and eta back to their step-start values (fps keeps the new
// potential) and the time back to ts; t is moved back by `half_steps`.
void restore_step_start(const StepStart& start, int half_steps);

}  // namespace qv
