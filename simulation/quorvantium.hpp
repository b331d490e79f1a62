// The main program of the simulator: start-up and the step loop.
#pragma once

namespace qv {

// Runs one simulation in the working folder; returns the exit status.
int quorvantium();

}  // namespace qv
