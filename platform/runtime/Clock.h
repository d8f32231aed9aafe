#pragma once
// Date, time, processor time and the run-time's rounding to the nearest integer.

#include <string>

namespace rt {

// Today's date as 8 characters "yyyymmdd".
std::string date_yyyymmdd();
// The time of day as 10 characters "hhmmss.sss".
std::string time_hhmmss();
// Processor time used by the process, in seconds.
float cpu_time();
// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3); out-of-range values saturate.
int nint(double value);
int nint(float value);

}  // namespace rt
