// quorvantium: one wave-tank simulation per process, in the working folder.
#include "runtime/fatal.hpp"
#include "runtime/fpcontrol.hpp"
#include "runtime/pause.hpp"
#include "runtime/run_main.hpp"
#include "runtime/standard_descriptors.hpp"
#include "simulation/quorvantium.hpp"

int main() {
  // Before any file is opened, so that none takes a standard descriptor.
  if (!rt::open_closed_standard_descriptors()) return rt::exit_fatal;
  rt::flush_subnormals_to_zero();
  rt::install_termination_handler();
  return rt::run_main(qv::quorvantium);
}
