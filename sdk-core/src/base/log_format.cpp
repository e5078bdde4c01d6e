#include <array>
#include <cstdlib>

#include "base/base64.h"
#include "base/logger.h"

namespace zelan::log {

std::string_view level_name(Level level) {
  static constexpr std::array<std::string_view, 5> kNames{"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
  const int i = static_cast<int>(level) - 1;
  return i >= 0 && i < 5 ? kNames[static_cast<std::size_t>(i)] : std::string_view("TRACE");
}

std::string time_stamp(const LocalTime& t) {
  std::string out = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour,
                                t.minute, t.second);
  if (t.nanos != 0) {
    if (t.nanos % 1000000 == 0) {
      out += fmt::format(".{:03}", t.nanos / 1000000);
    } else if (t.nanos % 1000 == 0) {
      out += fmt::format(".{:06}", t.nanos / 1000);
    } else {
      out += fmt::format(".{:09}", t.nanos);
    }
  }
  const int offset = std::abs(t.offset_seconds);
  out += fmt::format(" {}{:02}:{:02}", t.offset_seconds < 0 ? '-' : '+', offset / 3600,
                     offset / 60 % 60);
  if (offset % 60 != 0) out += fmt::format(":{:02}", offset % 60);
  return out;
}

std::string readable_line(Level level, std::string_view message, const LocalTime& t) {
  return fmt::format("[{} {}] {}", time_stamp(t), level_name(level), message);
}

std::string program_line(Level level, std::string_view target, std::string_view message,
                         const LocalTime& t) {
  return base64::encode(
      fmt::format("[{} {} {}] {}", time_stamp(t), level_name(level), target, message));
}

}  // namespace zelan::log
