// wavecalculator: wave length L of the period T in the depth h from the
// linear dispersion relation, by the fixed-point iteration
// L := L0*tanh(2*pi*h/L) with L0 = g*T*T/(2*pi) (the constants 1.56 and 6.28
// in single precision), stopped when two iterates differ by at most 1e-5.
//
//   T   wave period (read only)
//   h   water depth (read only)
//   L   in: the value kept when 10000 evaluations of tanh do not converge;
//       out: the wave length
// Returns the number of tanh evaluations made.
#pragma once

namespace qv {

int wavecalculator(double T, double h, double& L);

}  // namespace qv
