// The instant of a wall-clock time in the host's local time zone, for the
// tests that pin the date module's clock.
//
// Thread rules: pure function; any thread.
#pragma once

#include <chrono>
#include <ctime>

#include "base/dates.h"

namespace zelan::testing {

inline dates::Instant local_instant(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

}  // namespace zelan::testing
