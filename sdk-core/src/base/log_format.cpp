/*
 * Builds the text of log lines: a time stamp in three pieces (head to the second, optional
 * fraction, zone offset), the readable line and the Base64 program line. StampCache::stamp splits
 * a clock reading into whole seconds and a non-negative fraction, rebuilds the head, offset and
 * date only when the second changes, and adds the fraction on each call. time_stamp, readable_line
 * and program_line build the same text from a given LocalTime.
 */
#include "base/log_format.h"

#include <array>
#include <cstdlib>

#include <fmt/format.h>

#include "base/base64.h"

namespace zelan::log {
namespace {

// `value` in decimal, zero-padded to at least `width` digits (as fmt's
// "{:0W}").
void append_padded(std::string& out, long long value, int width) {
  // Negative values go through fmt, where the sign counts toward the width: -5 at width 4 gives
  // "-005".
  if (value < 0) {
    out += fmt::format("{:0{}}", value, width);
    return;
  }
  char digits[24];
  int n = 0;
  auto v = static_cast<unsigned long long>(value);
  // Digits fill the buffer from its end backwards; 7 at width 2 gives n = 1, so one '0' is added
  // before "7".
  do {
    digits[sizeof digits - 1 - n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (n < width) out.append(static_cast<std::size_t>(width - n), '0');
  out.append(digits + sizeof digits - n, static_cast<std::size_t>(n));
}

void append2(std::string& out, long long value) { append_padded(out, value, 2); }

}  // namespace

std::string_view level_name(Level level) {
  static constexpr std::array<std::string_view, 5> kNames{"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
  // A level's name is found at its value minus one; any value outside 1..5 is named TRACE.
  const int i = static_cast<int>(level) - 1;
  return i >= 0 && i < 5 ? kNames[static_cast<std::size_t>(i)] : std::string_view("TRACE");
}

void append_stamp_head(std::string& out, const LocalTime& t) {
  append_padded(out, t.year, 4);
  out += '-';
  append2(out, t.month);
  out += '-';
  append2(out, t.day);
  out += ' ';
  append2(out, t.hour);
  out += ':';
  append2(out, t.minute);
  out += ':';
  append2(out, t.second);
}

void append_stamp_fraction(std::string& out, std::uint32_t nanos) {
  if (nanos == 0) return;
  out += '.';
  // Whole milliseconds or microseconds drop the trailing zeros: 5000000 gives ".005", 123456000
  // gives ".123456".
  if (nanos % 1000000 == 0) {
    append_padded(out, nanos / 1000000, 3);
  } else if (nanos % 1000 == 0) {
    append_padded(out, nanos / 1000, 6);
  } else {
    append_padded(out, nanos, 9);
  }
}

void append_stamp_offset(std::string& out, int offset_seconds) {
  // The sign comes from the input and the fields from its absolute value: -19800 gives " -05:30",
  // and 3607 gives " +01:00:07".
  const int offset = std::abs(offset_seconds);
  out += ' ';
  out += offset_seconds < 0 ? '-' : '+';
  append2(out, offset / 3600);
  out += ':';
  append2(out, offset / 60 % 60);
  if (offset % 60 != 0) {
    out += ':';
    append2(out, offset % 60);
  }
}

void StampCache::stamp(std::chrono::system_clock::time_point when, std::string& stamp,
                       std::string_view& date) {
  using namespace std::chrono;
  const auto since = when.time_since_epoch();
  auto secs = duration_cast<seconds>(since);
  auto nanos = duration_cast<nanoseconds>(since - secs).count();
  if (nanos < 0) {  // as to_local_time: the fraction stays positive
    secs -= seconds(1);
    nanos += 1000000000;
  }
  // The head, offset and date are rebuilt only when the whole second changes, so `date` points
  // into date_ and stays valid until such a change.
  if (!valid_ || secs.count() != second_) {
    // Only the whole seconds are converted, so the cached pieces do not depend on the fraction.
    const LocalTime t = to_local_time(system_clock::time_point(secs));
    head_.clear();
    append_stamp_head(head_, t);
    offset_.clear();
    append_stamp_offset(offset_, t.offset_seconds);
    date_ = date_digits(t);
    second_ = secs.count();
    valid_ = true;
  }
  stamp.clear();
  stamp += head_;
  append_stamp_fraction(stamp, static_cast<std::uint32_t>(nanos));
  stamp += offset_;
  date = date_;
}

std::string time_stamp(const LocalTime& t) {
  std::string out;
  append_stamp_head(out, t);
  append_stamp_fraction(out, t.nanos);
  append_stamp_offset(out, t.offset_seconds);
  return out;
}

void append_readable_line(std::string& out, Level level, std::string_view stamp,
                          std::string_view message) {
  out += '[';
  out += stamp;
  out += ' ';
  out += level_name(level);
  out += "] ";
  out += message;
}

void append_program_line(std::string& out, std::string& scratch, Level level, std::string_view target,
                         std::string_view message, std::string_view stamp) {
  scratch.clear();
  scratch += '[';
  scratch += stamp;
  scratch += ' ';
  scratch += level_name(level);
  scratch += ' ';
  scratch += target;
  scratch += "] ";
  scratch += message;
  // The joined plain line is encoded and appended to `out`, which keeps its earlier content.
  base64::encode_append(out, scratch);
}

std::string readable_line(Level level, std::string_view message, const LocalTime& t) {
  std::string out;
  append_readable_line(out, level, time_stamp(t), message);
  return out;
}

std::string program_line(Level level, std::string_view target, std::string_view message,
                         const LocalTime& t) {
  std::string out;
  std::string scratch;
  append_program_line(out, scratch, level, target, message, time_stamp(t));
  return out;
}

}  // namespace zelan::log
