// Flushing subnormals: results and operands below the normal range become
// zero.  Runs in a child process so the setting does not reach other tests.
#include "runtime/fpcontrol.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <limits>

namespace {

TEST(FpControl, SubnormalsFlushToZero) {
  volatile double tiny = std::numeric_limits<double>::min();  // smallest normal
  volatile double half = 0.5;
  volatile double sub = std::numeric_limits<double>::denorm_min();
  ASSERT_NE(tiny * half, 0.0);  // subnormal result before the change
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rt::flush_subnormals_to_zero();
    const bool result_flushed = tiny * half == 0.0;     // FTZ
    const bool operand_flushed = sub * 1.0e300 == 0.0;  // DAZ (AArch64 FZ does both)
    const bool normal_kept = tiny * 2.0 == 2.0 * std::numeric_limits<double>::min();
    _exit(result_flushed && operand_flushed && normal_kept ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
