// The pieces of the log's line formats (logger.h), appended to a buffer, for
// a writer that formats many records: a time stamp is its head (down to the
// second), its fraction and its offset, so that the head and the offset can
// be made once per second and only the fraction per record.
//
//   time_stamp(t) == head(t) + fraction(t.nanos) + offset(t.offset_seconds)
//
// Thread rules: pure functions.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/local_time.h"
#include "base/logger.h"

namespace zelan::log {

// "2025-01-31 09:30:15"
void append_stamp_head(std::string& out, const LocalTime& t);
// "" for 0, else ".123", ".123456" or ".123456789" (the fewest digits that
// show it exactly).
void append_stamp_fraction(std::string& out, std::uint32_t nanos);
// " +08:00", " -05:30", " +01:00:07" (seconds only when not zero).
void append_stamp_offset(std::string& out, int offset_seconds);

// The time stamp and local date of clock readings, the head and offset made
// once per second: records of the same second differ only in the fraction.
// Gives what time_stamp and date_digits give for to_local_time(when).
// Thread rules: one thread at a time.
class StampCache {
 public:
  // The stamp of `when` into `stamp` (replacing its content), and its local
  // date "%Y%m%d" as `date` (valid until the next call).
  void stamp(std::chrono::system_clock::time_point when, std::string& stamp, std::string_view& date);

 private:
  bool valid_ = false;
  long long second_ = 0;
  std::string head_;
  std::string offset_;
  std::string date_;
};

// mask_secrets of `text` appended to `out`; false, with `out` untouched,
// when the text holds nothing to mask.
bool mask_secrets_into(std::string_view text, std::string& out);

// "[{stamp} {LEVEL}] {message}"
void append_readable_line(std::string& out, Level level, std::string_view stamp,
                          std::string_view message);
// Base64 of "[{stamp} {LEVEL} {target}] {message}"; `scratch` holds the
// plain text on the way (its content is lost).
void append_program_line(std::string& out, std::string& scratch, Level level, std::string_view target,
                         std::string_view message, std::string_view stamp);

}  // namespace zelan::log
