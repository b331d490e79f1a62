// timstr, clock_hms, cpu_seconds: the time of day (local time, milliseconds
// truncated so that the seconds never read 60.000) and process CPU time.
#include "runtime/clock.hpp"

#include <time.h>

namespace rt {

namespace {

struct TimeOfDay {
  int hour, minute, second, millisecond;
};

TimeOfDay now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // A leap second (60) reads as 59, and the integer division cuts 999999999 ns to 999 ms, so
  // nothing carries into the seconds.
  return {local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
          static_cast<int>(ts.tv_nsec / 1000000)};
}

void two(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10 % 10);
  p[1] = static_cast<char>('0' + v % 10);
}

void three(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 100 % 10);
  two(p + 1, v % 100);
}

}  // namespace

std::string timstr() {
  const TimeOfDay t = now();
  // At 09:05:07.042 the ten places hold 090507.042.
  std::string s(10, ' ');
  two(&s[0], t.hour);
  two(&s[2], t.minute);
  two(&s[4], t.second);
  s[6] = '.';
  three(&s[7], t.millisecond);
  return s;
}

std::string clock_hms() {
  const TimeOfDay t = now();
  // Filling with colons leaves the separators at positions 2 and 5 in place; the one at 8 becomes
  // the point.
  std::string s(12, ':');
  two(&s[0], t.hour);
  two(&s[3], t.minute);
  two(&s[6], t.second);
  s[8] = '.';
  three(&s[9], t.millisecond);
  return s;
}

float cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  // The sum is formed in double, so rounding to single precision happens once, at the end.
  return static_cast<float>(static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec));
}

}  // namespace rt
