// phi_bvp: one complete solve for the velocity potential on the current free
// surface, followed by the recovery of the free-surface velocities.
//
// Re-meshes the tank from x and eta (meshingdep), solves Laplace's equation
// with fps prescribed at the bcdof nodes and the paddle velocity inpvel(t) as
// flux on the wave-maker face (potential), leaving the nodal potential in pp,
// then runs the velocity method that meth selects ("LAN", "FEM", "EUL",
// "SIG", "SIGL", "LSQ", "ELSQ") to fill v1, v2 (and etax for "EUL", "ELSQ",
// "SIG", "SIGL").  An unknown meth runs no recovery.  Prints the clock lines
// of the solve and "********SOLVED BVP*********".  Everything passes through
// fem_globalmodule().
#pragma once

namespace qv {

void phi_bvp();

}  // namespace qv
