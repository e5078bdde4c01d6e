// The start and end dates of the history queries.
#include <gtest/gtest.h>

#include "zelan/models/date_pair.h"

namespace zelan {
namespace {

using Opt = std::optional<std::string>;

// Both eight-digit and slash forms are accepted, with one- or two-digit month and day, and each is
// rewritten as eight zero-padded digits; "24/1/5" becomes "00240105".
TEST(RequestDatePair, AcceptedPairsAreRewrittenAsEightDigits) {
  struct Case {
    Opt start, end, want_start, want_end;
  };
  // The range limit applies only when both dates are given, since a lone "19990101" passes; an end
  // date before its start is also accepted, and the seven-digit "2024015" is rewritten as
  // "20240105".
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"20240101", "20240131", "20240101", "20240131"},  // 30 days apart
      {"2024/1/5", std::nullopt, "20240105", std::nullopt},
      {std::nullopt, "2024/12/31", std::nullopt, "20241231"},
      {"2024/01/05", "2024015", "20240105", "20240105"},
      {"20240301", "20240101", "20240301", "20240101"},  // end before start
      {"20240229", std::nullopt, "20240229", std::nullopt},
      {std::nullopt, "19990101", std::nullopt, "19990101"},  // no range check alone
      {"24/1/5", std::nullopt, "00240105", std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = normalize_date_pair(c.start, c.end);
    ASSERT_TRUE(r.ok()) << c.start.value_or("-") << " " << c.end.value_or("-");
    EXPECT_EQ(r->first, c.want_start);
    EXPECT_EQ(r->second, c.want_end);
  }
}

// From 20240101 to 20240201 is 31 days, one more than the allowed 30, and 2023/12/31 to 2024/02/29
// is 60 days; every other row is a format error, including impossible days, mixed forms, empty
// text and trailing characters.
TEST(RequestDatePair, RefusedPairs) {
  using K = OrderCheckError::Kind;
  struct Case {
    Opt start, end;
    K kind;
  };
  const Case cases[] = {
      {"20240101", "20240201", K::DateRangeError},  // 31 days
      {"2023/12/31", "2024/02/29", K::DateRangeError},
      {"2024/0105", std::nullopt, K::DateFormatError},  // mixed forms
      {"20240230", std::nullopt, K::DateFormatError},   // no such day
      {"20230229", std::nullopt, K::DateFormatError},
      {"", std::nullopt, K::DateFormatError},
      {std::nullopt, "", K::DateFormatError},
      {"2024/01/05 ", std::nullopt, K::DateFormatError},  // trailing text
      {"2024-01-05", std::nullopt, K::DateFormatError},
      {"2024/1/5/", std::nullopt, K::DateFormatError},
      {"202401050", std::nullopt, K::DateFormatError},
      {"+2024/1/5", std::nullopt, K::DateFormatError},
      {"20240101", "20241301", K::DateFormatError},  // the end date is read too
      {"bad", "also bad", K::DateFormatError},
  };
  for (const Case& c : cases) {
    auto r = normalize_date_pair(c.start, c.end);
    ASSERT_FALSE(r.ok()) << c.start.value_or("-") << " " << c.end.value_or("-");
    // The failure must carry an OrderCheckError; a null from get means the error is of some other
    // type.
    const OrderCheckError* e = r.error().get<OrderCheckError>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, c.kind) << c.start.value_or("-") << " " << c.end.value_or("-");
  }
  // The range error and the format error each have their own display text, one in English and one
  // not.
  EXPECT_EQ(normalize_date_pair("20240101", "20240201").error().display(),
            "Maximum query period is 30 days. Please adjust the parameters.");
  EXPECT_EQ(normalize_date_pair("x", std::nullopt).error().display(), "日期格式錯誤");
}

}  // namespace
}  // namespace zelan
