#include "zelan/models/date_pair.h"

#include <chrono>
#include <string_view>

#include <fmt/format.h>

#include "base/error.h"

namespace zelan {
namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

Error check_error(OrderCheckError::Kind kind) { return Error(OrderCheckError{kind, {}, 0}); }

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

Result<year_month_day> read_date(std::string_view text) {
  const bool slashed = text.find('/') != std::string_view::npos;
  std::size_t pos = 0;
  auto separator = [&]() {
    if (!slashed) return true;
    if (pos < text.size() && text[pos] == '/') return ++pos, true;
    return false;
  };
  const auto y = read_number(text, pos, 4);
  if (!y || !separator()) return check_error(OrderCheckError::Kind::DateFormatError);
  const auto m = read_number(text, pos, 2);
  if (!m || !separator()) return check_error(OrderCheckError::Kind::DateFormatError);
  const auto d = read_number(text, pos, 2);
  if (!d || pos != text.size()) return check_error(OrderCheckError::Kind::DateFormatError);
  const year_month_day date{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                            std::chrono::day{static_cast<unsigned>(*d)}};
  if (!date.ok()) return check_error(OrderCheckError::Kind::DateFormatError);
  return date;
}

std::string gateway_text(const year_month_day& date) {
  return fmt::format("{:04}{:02}{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

}  // namespace

Result<DatePair> normalize_date_pair(std::optional<std::string> start,
                                     std::optional<std::string> end) {
  std::optional<year_month_day> from;
  std::optional<year_month_day> to;
  if (start) {
    ZELAN_ASSIGN_OR_RETURN(from, read_date(*start));
  }
  if (end) {
    ZELAN_ASSIGN_OR_RETURN(to, read_date(*end));
  }
  if (from && to && (sys_days{*to} - sys_days{*from}).count() >= 31) {
    return check_error(OrderCheckError::Kind::DateRangeError);
  }
  DatePair out;
  if (from) out.first = gateway_text(*from);
  if (to) out.second = gateway_text(*to);
  return out;
}

}  // namespace zelan
