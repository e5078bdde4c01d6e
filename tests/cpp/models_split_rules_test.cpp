// Which optional members each slicing method of a time-slice split needs.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "zelan/models/split_rules.h"

namespace zelan {
namespace {

using T = TimeSliceOrderType;

struct Case {
  T method;
  bool end_time;
  bool total_quantity;
  const char* expected;  // the display text, or "" when the split passes
};

TEST(SplitRules, EachMethodByPresenceOfEndTimeAndTotal) {
  constexpr const char* kEnd = "Parameter end_time error, please check document";
  constexpr const char* kTotal = "Parameter total_quantity error, please check document";
  const Case cases[] = {
      {T::Type1, false, false, ""},    {T::Type1, false, true, ""},
      {T::Type1, true, false, kEnd},   {T::Type1, true, true, kEnd},
      {T::Type2, true, false, ""},     {T::Type2, true, true, ""},
      {T::Type2, false, true, kEnd},   {T::Type3, true, true, ""},
      {T::Type3, false, false, kEnd},  {T::Type4, true, false, ""},
      {T::Type4, true, true, kTotal},  {T::Type4, false, true, kEnd},
      {T::Type6, true, false, ""},     {T::Type6, true, true, kTotal},
      {T::Type5, true, true, ""},      {T::Type5, true, false, kTotal},
      {T::Type5, false, false, kEnd},  {T::Type7, true, true, ""},
      {T::Type7, true, false, kTotal}, {T::Type7, false, true, kEnd},
  };
  for (const Case& c : cases) {
    SplitDescription split;
    split.method = c.method;
    split.interval = 30;
    split.singleQuantity = 1000;
    split.startTime = "090000";
    // Only presence counts: an empty end time and a total of 0 are present.
    if (c.end_time) split.endTime = std::string();
    if (c.total_quantity) split.totalQuantity = 0;
    const Status status = check_required(split);
    const std::string text = status.ok() ? "" : status.error().display();
    EXPECT_EQ(text, c.expected) << variant_name(c.method) << " end=" << c.end_time
                                << " total=" << c.total_quantity;
    if (!status.ok()) {
      const auto* inner = status.error().get<OrderCheckError>();
      ASSERT_NE(inner, nullptr);
      EXPECT_EQ(inner->kind, OrderCheckError::Kind::ParamError);
    }
  }
}

// The interval travels as a 32-bit number: beyond that range the split is
// refused, whatever the method, before its members are looked at.
TEST(SplitRules, AnIntervalBeyondThirtyTwoBitsIsRefused) {
  for (const auto& [interval, ok] : {std::pair<std::int64_t, bool>{2147483647, true},
                                     {2147483648, false},
                                     {-2147483649LL, false},
                                     {0, true}}) {
    SplitDescription split;
    split.method = T::Type1;
    split.interval = interval;
    const Status status = check_required(split);
    EXPECT_EQ(status.ok(), ok) << interval;
    if (!status.ok()) {
      EXPECT_EQ(status.error().display(), "Parameter interval error, please check document");
    }
  }
}

}  // namespace
}  // namespace zelan
