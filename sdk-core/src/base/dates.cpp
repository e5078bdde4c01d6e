/*
 * Turns instants into calendar dates at an offset (local, UTC or the gateway's), formats dates as
 * eight digits or with slashes, and parses either form back. `now` returns the instant set by
 * `pin_now` while one is pinned, else the system clock, so every *_today function follows the pin.
 * parse_with reads up to four year digits and up to two each for month and day, then refuses
 * leftover text or a date that does not exist.
 */
#include "base/dates.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdint>
#include <limits>

#include "base/local_time.h"

namespace zelan::dates {
namespace {

using std::chrono::sys_days;

// The pinned instant as system-clock ticks since the epoch; the lowest value
// means "not pinned".
constexpr Instant::rep kNotPinned = std::numeric_limits<Instant::rep>::min();
// Atomic, so pin_now and now may run on different threads; the release store pairs with the
// acquire load in now.
std::atomic<Instant::rep> pinned_ticks{kNotPinned};

// Reads 1..max_digits decimal digits at `pos`; nullopt when there is none.
std::optional<int> read_number(std::string_view text, std::size_t& pos, std::size_t max_digits) {
  int value = 0;
  std::size_t n = 0;
  while (n < max_digits && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos, ++n;
  }
  if (n == 0) return std::nullopt;
  return value;
}

// Digits are read greedily. Unslashed "1231" takes all four digits as the year and fails for want
// of a month. Slashed "5/6/7" is accepted with short fields.
std::optional<Date> parse_with(std::string_view text, bool slashed) {
  std::size_t pos = 0;
  auto separator = [&]() {
    if (!slashed) return true;
    if (pos < text.size() && text[pos] == '/') return ++pos, true;
    return false;
  };
  const auto y = read_number(text, pos, 4);
  if (!y || !separator()) return std::nullopt;
  const auto m = read_number(text, pos, 2);
  if (!m || !separator()) return std::nullopt;
  const auto d = read_number(text, pos, 2);
  if (!d || pos != text.size()) return std::nullopt;
  const Date date{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                  std::chrono::day{static_cast<unsigned>(*d)}};
  // Refuses well-formed numbers that name no day, such as month 13 or day 31 of a 30-day month.
  if (!date.ok()) return std::nullopt;
  return date;
}

}  // namespace

Date date_at_offset(Instant now, std::chrono::seconds offset) {
  // Flooring instead of truncating keeps instants before the epoch on the earlier day.
  return Date{std::chrono::floor<std::chrono::days>(now + offset)};
}

Date local_date(Instant now) {
  return date_at_offset(now, std::chrono::seconds(to_local_time(now).offset_seconds));
}
Date utc_date(Instant now) { return date_at_offset(now, std::chrono::seconds(0)); }
Date gateway_date(Instant now) { return date_at_offset(now, kGatewayOffset); }

Instant now() {
  const Instant::rep ticks = pinned_ticks.load(std::memory_order_acquire);
  if (ticks == kNotPinned) return std::chrono::system_clock::now();
  return Instant(Instant::duration(ticks));
}

void pin_now(std::optional<Instant> instant) {
  pinned_ticks.store(instant ? instant->time_since_epoch().count() : kNotPinned,
                     std::memory_order_release);
}

Date local_today() { return local_date(now()); }
Date utc_today() { return utc_date(now()); }
Date gateway_today() { return gateway_date(now()); }

std::string digits_text(const Date& date) {
  return fmt::format("{:04}{:02}{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

std::string slashed_text(const Date& date) {
  return fmt::format("{:04}/{:02}/{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

std::optional<Date> parse_digits(std::string_view text) { return parse_with(text, false); }
std::optional<Date> parse_slashed(std::string_view text) { return parse_with(text, true); }

std::optional<Date> parse_date(std::string_view text) {
  // Any "/" selects the slashed form, so text that mixes the two forms fails.
  return parse_with(text, text.find('/') != std::string_view::npos);
}

int days_between(const Date& from, const Date& to) {
  // Negative when `to` comes before `from`.
  return static_cast<int>((sys_days{to} - sys_days{from}).count());
}

}  // namespace zelan::dates
