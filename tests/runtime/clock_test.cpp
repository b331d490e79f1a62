// Clocks: the layouts of the time-of-day texts and a CPU clock that advances.
#include "runtime/clock.hpp"

#include <gtest/gtest.h>

#include <time.h>

#include <cctype>
#include <string>

namespace {

// Checks the layouts of two time-of-day texts, HHMMSS.mmm from timstr and HH:MM:SS.mmm from
// clock_hms, by the place of every digit and separator, and that the CPU clock moves on while work
// is done.
int number(const std::string& s, std::size_t pos, std::size_t n) { return std::stoi(s.substr(pos, n)); }

bool digits(const std::string& s, std::size_t pos, std::size_t n) {
  for (std::size_t i = pos; i < pos + n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

int local_hour() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_hour;
}

TEST(Clock, TimstrIsHoursMinutesThenSecondsWithThreeDecimals) {
  // The hour is taken before and after the call, so that a run across a full hour still finds one
  // that matches.
  const int before = local_hour();
  const std::string t = rt::timstr();
  const int after = local_hour();
  ASSERT_EQ(t.size(), 10U) << t;
  EXPECT_TRUE(digits(t, 0, 6) && t[6] == '.' && digits(t, 7, 3)) << t;
  EXPECT_TRUE(number(t, 0, 2) == before || number(t, 0, 2) == after) << t;
  EXPECT_LT(number(t, 2, 2), 60);
  EXPECT_LT(number(t, 4, 2), 60);
}

TEST(Clock, ClockHmsIsColonSeparated) {
  const std::string t = rt::clock_hms();
  ASSERT_EQ(t.size(), 12U) << t;
  EXPECT_TRUE(digits(t, 0, 2) && t[2] == ':' && digits(t, 3, 2) && t[5] == ':' && digits(t, 6, 2) && t[8] == '.' &&
              digits(t, 9, 3))
      << t;
}

TEST(Clock, CpuSecondsAdvanceWithWork) {
  const float start = rt::cpu_seconds();
  EXPECT_GE(start, 0.0F);
  // volatile keeps the compiler from removing the additions, which are the work to be timed.
  volatile double sink = 0;
  float now = start;
  // The count limit ends the loop if the clock stands still; the check after it then fails.
  for (long i = 0; now - start < 0.02F && i < 2000000000L; ++i) {
    sink = sink + 1.0;
    if (i % 100000 == 0) now = rt::cpu_seconds();
  }
  EXPECT_GE(now - start, 0.02F);
}

}  // namespace
