// The regridding's own record, kept for the whole run.
//
// Z1 and PHI1 matter only during one regrid; IPARM1 and RPARM1 are the
// solver parameters handed to every spline fit, reset to the solver defaults
// at the first fit of each regrid and carried from fit to fit within it.
// Everything is zero at start; reset_model_state() brings it back there.
#pragma once

#include "runtime/array.hpp"

namespace qv {

struct RegridStorage {
  static constexpr int capacity = 2500;     // surface nodes
  rt::Array2<float> z1{2, capacity};        // (abscissa, elevation) per slot
  rt::Array1<float> phi1{capacity};         // surface potential per slot
  rt::Array1<double> nfs{2};                // first and last surface node number
  rt::Array1<int> iparm1{12};
  rt::Array1<double> rparm1{12};
};

RegridStorage& regrid_storage();
// Back to the all-zero start.
void reset_regrid_storage();

}  // namespace qv
