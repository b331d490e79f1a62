// run_main: how each way a run ends becomes its exit status and last message.
#include "runtime/run_main.hpp"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "runtime/fatal.hpp"

namespace {

struct Ending {
  const char* what;
  // A plain function pointer, so the lambdas in the table can capture nothing.
  int (*program)();
  int status;
  // Compared with the whole of standard error, so an empty string requires silence.
  std::string err;
};

TEST(RunMain, ExitStatusAndMessageOfEachEnding) {
  // The lambdas that only throw spell out their int result; deduced, it would be void and not
  // convert to the pointer type.
  const std::vector<Ending> endings = {
      {"normal end", [] { return 0; }, 0, ""},
      {"operator stop", []() -> int { throw rt::StopRun{0}; }, 0, ""},
      {"fatal error", []() -> int { rt::fatal("input_femdata: bad"); }, rt::exit_fatal, "input_femdata: bad\n"},
      {"memory runs out", []() -> int { throw std::bad_alloc(); }, rt::exit_fatal, "out of memory\n"},
      {"array length beyond new", []() -> int { throw std::bad_array_new_length(); }, rt::exit_fatal,
       "out of memory\n"},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.what);
    testing::internal::CaptureStderr();
    const int status = rt::run_main(e.program);
    // Fetching the text also ends the capture, which must happen before the next case starts
    // another.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), e.err);
    EXPECT_EQ(status, e.status);
  }
}

}  // namespace
