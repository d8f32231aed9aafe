/*
 * Supplies the local date and time of day as fixed-width digit strings, the processor time used by
 * the process, and rounding to the nearest int that saturates. Both text functions take one
 * snapshot of the local time through a shared helper, which also yields the milliseconds within
 * the second.
 */
#include "runtime/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace rt {

namespace {
std::tm local_now(int& millis) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The remainder keeps the milliseconds in 0..999 for any instant after the epoch, so the ".sss"
  // part is always three digits.
  millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
               1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}
}  // namespace

std::string date_yyyymmdd() {
  int ms = 0;
  const std::tm tm = local_now(ms);
  char b[48];  // room for any int values
  // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1; the % 10000 holds the year
  // to four digits so the result stays 8 characters.
  std::snprintf(b, sizeof b, "%04d%02d%02d", (tm.tm_year + 1900) % 10000, tm.tm_mon + 1,
                tm.tm_mday);
  return b;
}

std::string time_hhmmss() {
  int ms = 0;
  const std::tm tm = local_now(ms);
  char b[48];  // room for any int values
  std::snprintf(b, sizeof b, "%02d%02d%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return b;
}

float cpu_time() {
  timespec ts{};
  // -1 tells the caller that the process clock could not be read.
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return -1.0f;
  return float(double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9);
}

int nint(double value) {
  const double r = std::round(value);  // halves away from zero
  // NaN survives rounding, and converting it to int would be undefined, so it maps to 0.
  if (std::isnan(r)) return 0;
  // A value at or beyond either end of the int range clamps to that end instead of overflowing the
  // conversion; for example, 3e9 gives the largest int.
  if (r >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (r <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(r);
}

int nint(float value) { return nint(double(value)); }

}  // namespace rt
