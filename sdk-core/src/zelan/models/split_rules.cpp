/*
 * Checks that a time-slice split carries the optional members its slicing method needs.
 * check_required first refuses an interval outside the 32-bit range. It then gets the method's
 * pair of Need values from needs_of and tests the end time, then the total quantity, with meets.
 * The first failure returns ParamError naming that field.
 */
#include "zelan/models/split_rules.h"

#include <cstdint>
#include <limits>

namespace zelan {
namespace {

// Absent means the member must be missing, Present means it must be set, and Either accepts both.
enum class Need : std::uint8_t { Absent, Present, Either };

struct SplitNeeds {
  Need end_time;
  Need total_quantity;
};

SplitNeeds needs_of(TimeSliceOrderType method) {
  switch (method) {
    case TimeSliceOrderType::Type1:
      return {Need::Absent, Need::Either};
    case TimeSliceOrderType::Type2:
    case TimeSliceOrderType::Type3:
      return {Need::Present, Need::Either};
    case TimeSliceOrderType::Type4:
    case TimeSliceOrderType::Type6:
      return {Need::Present, Need::Absent};
    case TimeSliceOrderType::Type5:
    case TimeSliceOrderType::Type7:
      return {Need::Present, Need::Present};
  }
  // A method value outside the listed cases puts no rule on either member.
  return {Need::Either, Need::Either};
}

bool meets(Need need, bool present) {
  // For example, Need::Absent with a present member compares false with true and fails;
  // Need::Either always passes.
  return need == Need::Either || (need == Need::Present) == present;
}

Status param_error(const char* name) {
  return OrderCheckError{OrderCheckError::Kind::ParamError, name, 0};
}

}  // namespace

Status check_required(const SplitDescription& split) {
  // The interval is held in a wider type, so a value such as 2147483648 is caught here before it
  // is narrowed.
  if (split.interval < std::numeric_limits<std::int32_t>::min() ||
      split.interval > std::numeric_limits<std::int32_t>::max()) {
    return param_error("interval");
  }
  const SplitNeeds needs = needs_of(split.method);
  if (!meets(needs.end_time, split.endTime.has_value())) return param_error("end_time");
  if (!meets(needs.total_quantity, split.totalQuantity.has_value())) {
    return param_error("total_quantity");
  }
  return ok_status();
}

}  // namespace zelan
