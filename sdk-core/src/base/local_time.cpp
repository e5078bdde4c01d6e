// Platform calls for local time live here only.
#include "base/local_time.h"

#include <ctime>

#include <fmt/format.h>

namespace zelan {

LocalTime to_local_time(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto since = when.time_since_epoch();
  auto secs = duration_cast<seconds>(since);
  // duration_cast truncates toward zero, so -0.5 s gives secs 0 and nanos -500000000; the fix
  // below turns that into -1 s plus 500000000 ns.
  auto nanos = duration_cast<nanoseconds>(since - secs).count();
  if (nanos < 0) {  // before the epoch: keep the fraction positive
    secs -= seconds(1);
    nanos += 1000000000;
  }
  const std::time_t t = static_cast<std::time_t>(secs.count());
  std::tm local{};
  int offset = 0;
#if defined(_WIN32)
  localtime_s(&local, &t);
  std::tm copy = local;
  // On this branch the offset comes from reading the local fields back as UTC and subtracting t:
  // local 09:00 for UTC 01:00 gives 28800.
  offset = static_cast<int>(_mkgmtime(&copy) - t);
#else
  localtime_r(&t, &local);
  offset = static_cast<int>(local.tm_gmtoff);
#endif
  LocalTime out;
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  out.hour = local.tm_hour;
  out.minute = local.tm_min;
  // tm_sec may be 60 on a leap second; it is clamped so seconds stay within 0..59.
  out.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  out.nanos = static_cast<std::uint32_t>(nanos);
  out.offset_seconds = offset;
  return out;
}

std::string date_digits(const LocalTime& t) {
  return fmt::format("{:04}{:02}{:02}", t.year, t.month, t.day);
}

}  // namespace zelan
