/*
 * Splits futures and option symbols into product, expiry and, for options, strike and put flag,
 * reading the parts from the end of the text. A year digit is resolved against this year and the
 * next. Month letters map to 1..12, and weekly option codes become a Wednesday computed on the
 * local calendar. Each decoder has a form taking an explicit today and one that reads the local
 * clock. Failures are SymbolError kinds or plain message errors.
 */
#include "zelan/models/futopt_symbol.h"

#include <optional>

#include <fmt/format.h>

#include "base/error.h"
#include "base/dates.h"

namespace zelan {
namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

Error symbol_error(SymbolError::Kind kind, std::string text = {}) {
  return Error(SymbolError{kind, std::move(text)});
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Start of the last UTF-8 character of a non-empty text (a stray byte counts
// as one character).
std::size_t last_char_start(std::string_view s) {
  // Steps back over continuation bytes (10xxxxxx), at most three, to reach a lead byte. For "é"
  // (0xC3 0xA9) at the end, i moves from 0xA9 to 0xC3.
  std::size_t i = s.size() - 1;
  std::size_t steps = 0;
  while (i > 0 && steps < 3 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i, ++steps;
  // Still on a continuation byte means no lead byte was found, so the final byte alone counts as
  // the character.
  if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) return s.size() - 1;
  return i;
}

// Month 1..12 of a futures or call month letter ('A'..'L').
std::optional<int> call_month(char c) {
  // For example, 'C' gives 3; 'M' and later letters are not call months.
  if (c >= 'A' && c <= 'L') return c - 'A' + 1;
  return std::nullopt;
}

// Zero-pads to width two: 3 becomes "03".
std::string two_digits(int v) { return fmt::format("{:02}", v); }

// The strike part: "+dddd", "-dddd" or "ddddd".
Result<std::int32_t> parse_strike(std::string_view part) {
  // Precondition: part is not empty, since part[0] is read. Callers pass five bytes, so the value
  // stays within five digits. "-0500" gives -500 and "18000" gives 18000.
  std::int32_t sign = 1;
  std::size_t from = 0;
  if (part[0] == '+' || part[0] == '-') {
    sign = part[0] == '-' ? -1 : 1;
    from = 1;
  }
  std::int32_t value = 0;
  for (std::size_t i = from; i < part.size(); ++i) {
    if (!is_digit(part[i])) return Error::message("invalid digit found in string");
    value = value * 10 + (part[i] - '0');
  }
  return sign * value;
}

int year_of(const dates::Date& date) { return static_cast<int>(date.year()); }
int month_of(const dates::Date& date) { return static_cast<int>(static_cast<unsigned>(date.month())); }

}  // namespace

// Returns the full four-digit year. With current_year 2029 and c "0", 2029 does not end in '0' but
// 2030 does, so the result is "2030". A c longer than one byte always fails.
Result<std::string> resolve_year_digit(std::string_view c, int current_year) {
  for (int y : {current_year, current_year + 1}) {
    std::string text = std::to_string(y);
    if (c.size() == 1 && text.back() == c[0]) return text;
  }
  return symbol_error(SymbolError::Kind::OptYearError, std::string(c));
}

Result<year_month_day> weekly_option_expiry(int month_no, int week, const dates::Date& today) {
  // A month earlier than today's month is taken as next year's. For example, today in May and
  // month_no 3 gives March of next year.
  const int y = year_of(today) + (month_no < month_of(today) ? 1 : 0);
  const year_month_day first{year{y}, month{static_cast<unsigned>(month_no)}, day{1}};
  // The year is chosen before the month is checked, so the error for a bad month carries the
  // shifted year.
  if (month_no < 1 || month_no > 12 || !first.ok()) return invalid_date_error(y, month_no);
  const std::chrono::weekday wd{sys_days{first}};
  // c_encoding counts Sunday as 0 and Wednesday as 3. If the 1st is a Friday (5), (3+7-5)%7 = 5,
  // so the first Wednesday is the 6th and week 4 is 6+21 = the 27th.
  const unsigned to_wednesday = (3 + 7 - wd.c_encoding()) % 7;
  const year_month_day date{sys_days{first} + days{static_cast<int>(to_wednesday) + (week - 1) * 7}};
  // A week that runs past the month (week 5 landing on day 34, for example) leaves the month, and
  // is rejected here rather than rolled over.
  if (date.month() != first.month() || date.year() != first.year()) {
    return symbol_error(SymbolError::Kind::OptWeekCodeError,
                        fmt::format("Week {} exceeds month {}", week, month_no));
  }
  return date;
}

// Example: "XYZC9" with today in 2029 gives year_at 4, month_at 3, month 'C' = 3, product "XYZ"
// and expiry "202903".
Result<FutureSymbolParts> decode_future_symbol(std::string_view symbol, const dates::Date& today) {
  if (symbol.empty()) return symbol_error(SymbolError::Kind::SymbolLengthError);
  const std::size_t year_at = last_char_start(symbol);
  // A one-character symbol has no room for a month letter.
  if (year_at == 0) return symbol_error(SymbolError::Kind::SymbolLengthError);
  const std::size_t month_at = last_char_start(symbol.substr(0, year_at));
  // The year is checked before the month, so a symbol with both wrong reports OptYearError. A
  // multi-byte last character also fails here.
  ZELAN_ASSIGN_OR_RETURN(std::string year_text,
                         resolve_year_digit(symbol.substr(year_at), year_of(today)));
  // The month must be one byte; a multi-byte character before the year gives OptMonthError.
  const auto m = year_at - month_at == 1 ? call_month(symbol[month_at]) : std::nullopt;
  if (!m) return symbol_error(SymbolError::Kind::OptMonthError);
  return FutureSymbolParts{std::string(symbol.substr(0, month_at)), year_text + two_digits(*m)};
}

Result<FutureSymbolParts> decode_future_symbol(std::string_view symbol) {
  return decode_future_symbol(symbol, dates::local_today());
}

// The last seven bytes are the five-byte strike, the month letter and the year character.
// "XYZ18000O4" with today in 2024 gives product "XYZ", strike 18000, put month 'O' - 'M' + 1 = 3
// and expiry "202403".
Result<OptionSymbolParts> decode_option_symbol(std::string_view symbol, const dates::Date& today) {
  if (symbol.size() < 10) return symbol_error(SymbolError::Kind::SymbolLengthError);
  const std::size_t n = symbol.size();
  const char month_char = symbol[n - 2];
  const char year_char = symbol[n - 1];

  int month_no = 0;
  bool is_put = false;
  if (month_char >= 'A' && month_char <= 'L') {
    month_no = month_char - 'A' + 1;
  } else if (month_char >= 'M' && month_char <= 'X') {
    month_no = month_char - 'M' + 1;
    is_put = true;
  } else {
    return symbol_error(SymbolError::Kind::OptMonthError);
  }

  // The strike is parsed before the year character, so a bad strike is reported even when the year
  // is also wrong.
  ZELAN_ASSIGN_OR_RETURN(const std::int32_t strike, parse_strike(symbol.substr(n - 7, 5)));

  std::string expiry;
  if (is_digit(year_char)) {
    ZELAN_ASSIGN_OR_RETURN(std::string year_text,
                           resolve_year_digit(symbol.substr(n - 1), year_of(today)));
    expiry = year_text + two_digits(month_no);
  } else if (year_char >= 'K' && year_char <= 'N') {
    static constexpr int kWeekOf[] = {1, 2, 4, 5};  // 'K', 'L', 'M', 'N'
    ZELAN_ASSIGN_OR_RETURN(const year_month_day date,
                           weekly_option_expiry(month_no, kWeekOf[year_char - 'K'], today));
    expiry = fmt::format("{:02}{:02}{:02}", static_cast<int>(date.year()) % 100,
                         static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  } else {
    // A byte that is not a character by itself is shown as U+FFFD.
    const auto b = static_cast<unsigned char>(year_char);
    return symbol_error(SymbolError::Kind::OptWeekCodeError,
                        b < 0x80 ? std::string(1, year_char) : std::string("\xEF\xBF\xBD"));
  }
  // All checks passed: the last seven bytes are ASCII, so the cut is on a
  // character boundary.
  return OptionSymbolParts{std::string(symbol.substr(0, n - 7)), std::move(expiry), strike, is_put};
}

Result<OptionSymbolParts> decode_option_symbol(std::string_view symbol) {
  return decode_option_symbol(symbol, dates::local_today());
}

}  // namespace zelan
