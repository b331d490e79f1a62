// Clocks: the time of day and process CPU time.
#pragma once

#include <string>

namespace rt {

// Time of day as ten characters: hhmm followed by the seconds as ss.sss.
std::string timstr();
// Time of day as hh:mm:ss.sss, for the clock lines of the solves.
std::string clock_hms();
// Process CPU time in seconds, in single precision.
float cpu_seconds();

}  // namespace rt
