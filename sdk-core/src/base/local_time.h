// Local calendar time of a clock reading, for log time stamps and the
// date-named log files.
//
// Thread rules: thread-safe (uses the reentrant C library calls).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace zelan {

struct LocalTime {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
  std::uint32_t nanos = 0;     // 0..999999999
  int offset_seconds = 0;      // local time minus UTC
};

LocalTime to_local_time(std::chrono::system_clock::time_point when);

// "%Y%m%d", e.g. "20250131".
std::string date_digits(const LocalTime& t);

}  // namespace zelan
