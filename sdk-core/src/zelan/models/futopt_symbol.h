// Futures and options symbols taken apart into the parts the gateway wants.
//
// A futures symbol is the product, a month letter ('A'..'L' = 1..12) and a
// year digit. An option symbol is the product, a five-character strike part,
// a month letter ('A'..'L' calls, 'M'..'X' puts, each 1..12) and a year
// character: a digit for a monthly option, or 'K', 'L', 'M', 'N' for the
// weekly options of weeks 1, 2, 4 and 5 (expiring on that Wednesday).
//
// The year and weekly rules read the local calendar: every decoder has a
// form that takes "today" (a local date) and one that reads the date
// module's clock (dates::local_today(), pinnable in tests).
//
// Thread rules: pure functions (apart from reading the clock); any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/dates.h"
#include "base/result.h"

namespace zelan {

struct FutureSymbolParts {
  std::string product;
  std::string expiry;  // "YYYYMM"
};

struct OptionSymbolParts {
  std::string product;
  std::string expiry;       // "YYYYMM" monthly, "YYMMDD" weekly
  std::int32_t strike = 0;  // the strike part as a number
  bool is_put = false;
};

// The year whose last decimal digit is `c`: this year, else next year;
// otherwise SymbolError OptYearError carrying `c`.
Result<std::string> resolve_year_digit(std::string_view c, int current_year);

// The expiry of a weekly option: the `week`-th Wednesday of `month` in this
// year, or in the next one when the month is already past. A month outside
// 1..12 is the plain error "Invalid date: {year}-{month}-1"; a week that
// leaves the month is OptWeekCodeError "Week {week} exceeds month {month}".
Result<std::chrono::year_month_day> weekly_option_expiry(int month, int week, const dates::Date& today);

// Errors: SymbolLengthError (fewer than two characters), then the year's
// OptYearError, then OptMonthError.
Result<FutureSymbolParts> decode_future_symbol(std::string_view symbol, const dates::Date& today);
Result<FutureSymbolParts> decode_future_symbol(std::string_view symbol);

// Checks in this order: length (at least 10 bytes, else SymbolLengthError),
// month letter (OptMonthError), strike part (the plain error "invalid digit
// found in string"), year character (OptYearError, OptWeekCodeError or a
// weekly-expiry error).
Result<OptionSymbolParts> decode_option_symbol(std::string_view symbol, const dates::Date& today);
Result<OptionSymbolParts> decode_option_symbol(std::string_view symbol);

}  // namespace zelan
