// Calendar dates: the dates the services send and the date texts callers
// give them.
//
// "Today" is taken in one of three places, as each service states: the
// host's local time zone, UTC, or the gateway's clock at UTC+8. Every form
// takes the moment `now` as an argument, so that callers (and tests) fix the
// instant; the argument-less forms read the system clock.
//
// Date texts are read strictly: "%Y%m%d" (a year of up to four digits, then
// a month and a day of one or two digits each, nothing after) or, for a text
// that holds a "/", "%Y/%m/%d"; the date must exist. The empty text, dashes,
// blanks and signs are refused.
//
// Thread rules: pure functions (the local forms read the C library's time
// zone through reentrant calls); any thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zelan::dates {

using Date = std::chrono::year_month_day;
using Instant = std::chrono::system_clock::time_point;

// The offset of the gateway's clock from UTC.
inline constexpr std::chrono::seconds kGatewayOffset{8 * 3600};

// The calendar date at `now` shifted by `offset` from UTC.
Date date_at_offset(Instant now, std::chrono::seconds offset);

// The date at `now` in the host's local time zone, in UTC, and at UTC+8.
Date local_date(Instant now);
Date utc_date(Instant now);
Date gateway_date(Instant now);

// The present moment: the system clock, unless a test build's hook has
// pinned it (pin_now). Every argument-less form below reads it.
Instant now();
// Pins now() to `instant`; nullopt lets it follow the system clock again.
// Only the test hooks call it.
void pin_now(std::optional<Instant> instant);

// The same for the present moment.
Date local_today();
Date utc_today();
Date gateway_today();

// "%Y%m%d" (20261213) and "%Y/%m/%d" (2026/12/13), the year in four digits.
std::string digits_text(const Date& date);
std::string slashed_text(const Date& date);

// A date text read by the rules above; nullopt when it is not one.
std::optional<Date> parse_digits(std::string_view text);   // "%Y%m%d" only
std::optional<Date> parse_slashed(std::string_view text);  // "%Y/%m/%d" only
// "%Y/%m/%d" when the text holds a "/", else "%Y%m%d".
std::optional<Date> parse_date(std::string_view text);

// Whole days from `from` to `to` (negative when `to` comes first).
int days_between(const Date& from, const Date& to);

}  // namespace zelan::dates
