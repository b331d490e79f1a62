// quorvantium: one wave-tank simulation per process, in the working folder.
#include "runtime/fpcontrol.hpp"
#include "runtime/pause.hpp"
#include "runtime/run_main.hpp"
#include "simulation/quorvantium.hpp"

int main() {
  rt::flush_subnormals_to_zero();
  rt::install_termination_handler();
  return rt::run_main(qv::quorvantium);
}
