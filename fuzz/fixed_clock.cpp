// timstr, clock_hms, cpu_seconds of the fuzz build: a fixed time of day and
// no CPU time.  The program formats and prints its clock readings, so real
// clocks would make the coverage of a run, and with it the inputs a fixed
// seed goes on to try, differ from one run of the fuzzer to the next.
#include "runtime/clock.hpp"

namespace rt {

std::string timstr() { return "120000.000"; }

std::string clock_hms() { return "12:00:00.000"; }

float cpu_seconds() { return 0.0F; }

}  // namespace rt
