// run_main: exit statuses and the last messages of a run.
#include "runtime/run_main.hpp"

#include <cstdio>
#include <new>

#include "runtime/fatal.hpp"
#include "runtime/files.hpp"

namespace rt {

namespace {

int fatal_end(const char* message) {
  OutFile::flush_all();
  std::fprintf(stderr, "%s\n", message);
  return exit_fatal;
}

}  // namespace

int run_main(int (*const program)()) {
  int status = 0;
  try {
    status = program();
  } catch (const StopRun& stop) {
    status = stop.status;
  } catch (const Fatal& error) {
    return fatal_end(error.what());
  } catch (const std::bad_alloc&) {
    return fatal_end("out of memory");
  }
  OutFile::flush_all();
  return status;
}

}  // namespace rt
