/*
 * Checks the optional start and end dates of the history queries and rewrites each one in "%Y%m%d"
 * form.
 */
#include "zelan/models/date_pair.h"

#include "base/dates.h"
#include "base/error.h"

namespace zelan {
namespace {

Result<dates::Date> read_date(std::string_view text) {
  if (auto date = dates::parse_date(text)) return *date;
  return Error(OrderCheckError{OrderCheckError::Kind::DateFormatError, {}, 0});
}

}  // namespace

Result<DatePair> normalize_date_pair(std::optional<std::string> start,
                                     std::optional<std::string> end) {
  std::optional<dates::Date> from;
  std::optional<dates::Date> to;
  // The start is parsed first, so its format error is the one reported when both dates are bad.
  if (start) {
    ZELAN_ASSIGN_OR_RETURN(from, read_date(*start));
  }
  if (end) {
    ZELAN_ASSIGN_OR_RETURN(to, read_date(*end));
  }
  // For example, January 1 to February 1 is 31 days and is rejected; an end before the start
  // passes.
  if (from && to && dates::days_between(*from, *to) >= 31) {
    return Error(OrderCheckError{OrderCheckError::Kind::DateRangeError, {}, 0});
  }
  DatePair out;
  if (from) out.first = dates::digits_text(*from);
  if (to) out.second = dates::digits_text(*to);
  return out;
}

}  // namespace zelan
