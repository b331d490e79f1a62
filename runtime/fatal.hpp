// Fatal errors and the end of a run.
//
// The simulator returns no error codes: a fatal inconsistency or a failed
// input/output operation ends the run with a message on standard error and a
// non-zero exit status.  Routines raise it with `fatal`; the program's main
// routine catches `Fatal`, flushes every open result file, prints the message
// and exits with status 1.  An operator who ends the run at a pause raises
// `StopRun` (exit status 0).  Tests catch both.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

struct Fatal : std::runtime_error {
  explicit Fatal(const std::string& message) : std::runtime_error(message) {}
};

struct StopRun {
  int status = 0;
};

// Raises Fatal with the message as it stands.
[[noreturn]] void fatal(std::string_view message);

// Exit statuses of the program.
inline constexpr int exit_fatal = 1;
inline constexpr int exit_sigterm = 143;  // 128 + SIGTERM
inline constexpr int exit_sigint = 130;   // 128 + SIGINT

}  // namespace rt
