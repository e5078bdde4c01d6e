// The optional start and end dates of the history queries, checked and
// rewritten in the gateway's "%Y%m%d" form.
//
// Thread rules: pure functions.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "base/result.h"

namespace zelan {

using DatePair = std::pair<std::optional<std::string>, std::optional<std::string>>;

// Each present date may be written "%Y%m%d" or, when it holds a "/",
// "%Y/%m/%d" (year of up to four digits, month and day of one or two digits,
// nothing after the day; the date must exist). Absent stays absent.
// Errors (OrderCheckError): DateFormatError for a text that is not such a
// date (the start date is read first); DateRangeError when both are given
// and the end lies 31 or more days after the start. An end before the start
// is accepted.
Result<DatePair> normalize_date_pair(std::optional<std::string> start,
                                     std::optional<std::string> end);

}  // namespace zelan
