// run_main: the program's top level, which turns how a run ended into its
// exit status.
//
//   program  the run; returns the exit status of a run that ends normally
//
// A StopRun (the operator ended the run at a pause) gives its status.  A
// Fatal prints its message on standard error and gives exit_fatal; so does
// memory that runs out anywhere (std::bad_alloc), with the message "out of
// memory", never an abort.  Every open result file is flushed first.
#pragma once

namespace rt {

int run_main(int (*program)());

}  // namespace rt
