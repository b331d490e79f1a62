// quorvantium: one wave-tank simulation per process, in the working folder.
#include <cstdio>

#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/fpcontrol.hpp"
#include "runtime/pause.hpp"
#include "simulation/quorvantium.hpp"

int main() {
  rt::flush_subnormals_to_zero();
  rt::install_termination_handler();
  int status = 0;
  try {
    status = qv::quorvantium();
  } catch (const rt::StopRun& stop) {
    status = stop.status;
  } catch (const rt::Fatal& error) {
    rt::OutFile::flush_all();
    std::fprintf(stderr, "%s\n", error.what());
    return rt::exit_fatal;
  }
  rt::OutFile::flush_all();
  return status;
}
