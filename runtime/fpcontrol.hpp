// Floating-point control.
#pragma once

namespace rt {

// Flushes subnormal results and operands to zero for the rest of the run
// (x86: MXCSR FTZ and DAZ; AArch64: FPCR FZ).  Called first thing in main.
void flush_subnormals_to_zero();

}  // namespace rt
