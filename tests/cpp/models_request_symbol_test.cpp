// Decoding of futures and options symbols, with "today" fixed.
#include <gtest/gtest.h>

#include <chrono>

#include "zelan/models/futopt_symbol.h"

namespace zelan {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// Fixed "today" for most cases. The year digit is resolved against 2025, and a weekly code whose
// month has already passed (March, before June) rolls over into the next year.
constexpr dates::Date kJune2025{year{2025}, month{6}, day{15}};
// A "today" inside March 2025, so the weekly codes in the cases resolve to March and April 2025
// and do not roll into 2026.
constexpr dates::Date kMarch2025{year{2025}, month{3}, day{15}};

// A digit equal to the last digit of the current year gives that year, and one more gives the next
// year, wrapping 9 to 0 (2029 with "0" gives 2030). The cases show that another digit, such as 7
// in 2025, is refused.
TEST(RequestSymbol, YearDigitIsThisYearOrNext) {
  EXPECT_EQ(*resolve_year_digit("5", 2025), "2025");
  EXPECT_EQ(*resolve_year_digit("6", 2025), "2026");
  EXPECT_EQ(*resolve_year_digit("0", 2029), "2030");
  auto bad = resolve_year_digit("7", 2025);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().display(), "Year value error, input is 7");
  // Besides its display text, the error carries a SymbolError whose kind a caller can test through
  // get.
  EXPECT_EQ(bad.error().get<SymbolError>()->kind, SymbolError::Kind::OptYearError);
}

// A futures symbol is a product text, a month letter from A to L (A is 01, C is 03, L is 12) and a
// year digit. The product may be empty or multi-byte, and length is counted in characters, so "台"
// alone is too short.
TEST(RequestSymbol, FuturesSymbols) {
  struct Case {
    const char* symbol;
    const char* product;  // nullptr: fails with `error`
    const char* expiry;
    const char* error;
  };
  // The failing cases show the order of checks: length, then the year digit, then the month
  // letter. So "TXFCX" reports its year although its month is valid, and a trailing multi-byte
  // character is reported whole.
  const Case cases[] = {
      {"TXFC5", "TXF", "202503", nullptr},
      {"MXFL6", "MXF", "202612", nullptr},
      {"TXFA5", "TXF", "202501", nullptr},
      {"C5", "", "202503", nullptr},
      {"台指C5", "台指", "202503", nullptr},
      {"", nullptr, nullptr, "Symbol length is not long enough"},
      {"5", nullptr, nullptr, "Symbol length is not long enough"},
      {"台", nullptr, nullptr, "Symbol length is not long enough"},
      {"TXFCX", nullptr, nullptr, "Year value error, input is X"},  // year before month
      {"TXFZX", nullptr, nullptr, "Year value error, input is X"},
      {"TXFM5", nullptr, nullptr, "Symbol month part error"},
      {"TXF台5", nullptr, nullptr, "Symbol month part error"},
      {"TXF台", nullptr, nullptr, "Year value error, input is 台"},
  };
  for (const Case& c : cases) {
    auto r = decode_future_symbol(c.symbol, kJune2025);
    if (c.product) {
      // ASSERT stops the test at the first decoding that fails unexpectedly, naming its symbol and
      // error text.
      ASSERT_TRUE(r.ok()) << c.symbol << ": " << r.error().display();
      EXPECT_EQ(r->product, c.product);
      EXPECT_EQ(r->expiry, c.expiry);
    } else {
      ASSERT_FALSE(r.ok()) << c.symbol;
      EXPECT_EQ(r.error().display(), c.error) << c.symbol;
    }
  }
}

// An option symbol is the product, a five-character strike that may carry a leading sign, a
// letter, and a year digit or week code. A to L are calls for months 1 to 12 and M to X are puts
// (M is January, X is December). Monthly expiries read yyyymm, weekly ones yymmdd.
TEST(RequestSymbol, OptionSymbols) {
  struct Case {
    const char* symbol;
    dates::Date today;
    const char* product;  // nullptr: fails with `error`
    const char* expiry;
    int strike;
    bool is_put;
    const char* error;
  };
  // As the cases trace them, K is the first Wednesday, L the second, M the fourth and N the fifth,
  // so N in a month with four Wednesdays is refused. The month letter is checked before the
  // strike, so "0950AY5" reports the month.
  const Case cases[] = {
      {"TXO20000C5", kJune2025, "TXO", "202503", 20000, false, nullptr},
      {"TXO20000M5", kJune2025, "TXO", "202501", 20000, true, nullptr},
      {"TXO20000X6", kJune2025, "TXO", "202612", 20000, true, nullptr},
      {"TXO+0950C5", kJune2025, "TXO", "202503", 950, false, nullptr},
      {"TXO-0050C5", kJune2025, "TXO", "202503", -50, false, nullptr},
      {"TX1O00000A5", kJune2025, "TX1O", "202501", 0, false, nullptr},
      // Weekly: March 2025 has Wednesdays 5, 12, 19, 26; April 2, 9, 16, 23, 30.
      {"TXO20000CK", kMarch2025, "TXO", "250305", 20000, false, nullptr},
      {"TXO20000CL", kMarch2025, "TXO", "250312", 20000, false, nullptr},
      {"TXO20000OM", kMarch2025, "TXO", "250326", 20000, true, nullptr},
      {"TXO20000DN", kMarch2025, "TXO", "250430", 20000, false, nullptr},
      // A month already past expires next year (1 March 2026 is a Sunday).
      {"TXO20000CK", kJune2025, "TXO", "260304", 20000, false, nullptr},
      {"TXO2000C5", kJune2025, nullptr, nullptr, 0, false, "Symbol length is not long enough"},
      {"TXO0950AC5", kJune2025, nullptr, nullptr, 0, false, "invalid digit found in string"},
      {"TXO09+50C5", kJune2025, nullptr, nullptr, 0, false, "invalid digit found in string"},
      {"TXO0950AY5", kJune2025, nullptr, nullptr, 0, false, "Symbol month part error"},
      {"TXO20000c5", kJune2025, nullptr, nullptr, 0, false, "Symbol month part error"},
      {"TXO20000C7", kJune2025, nullptr, nullptr, 0, false, "Year value error, input is 7"},
      {"TXO20000CZ", kJune2025, nullptr, nullptr, 0, false, "Week code error, input is Z"},
      {"TXO20000CN", kMarch2025, nullptr, nullptr, 0, false,
       "Week code error, input is Week 5 exceeds month 3"},
      // A cut point inside a multi-byte character is refused, never cut.
      {"TX\xe5\x8f\xb0" "000C5", kJune2025, nullptr, nullptr, 0, false,
       "invalid digit found in string"},
      {"TXO2000\xe5\x8f\xb0", kJune2025, nullptr, nullptr, 0, false, "Symbol month part error"},
  };
  for (const Case& c : cases) {
    // Each case carries its own "today", since a weekly expiry depends on it.
    auto r = decode_option_symbol(c.symbol, c.today);
    if (c.product) {
      ASSERT_TRUE(r.ok()) << c.symbol << ": " << r.error().display();
      EXPECT_EQ(r->product, c.product) << c.symbol;
      EXPECT_EQ(r->expiry, c.expiry) << c.symbol;
      EXPECT_EQ(r->strike, c.strike) << c.symbol;
      EXPECT_EQ(r->is_put, c.is_put) << c.symbol;
    } else {
      ASSERT_FALSE(r.ok()) << c.symbol;
      EXPECT_EQ(r.error().display(), c.error) << c.symbol;
    }
  }
}

// The month is validated as a date, so month 13 fails with the year, month and week in the text.
// When the first of the month is itself a Wednesday, week 1 expires on day 1.
TEST(RequestSymbol, WeeklyExpiryOfAMonthOutsideTheYear) {
  auto r = weekly_option_expiry(13, 1, kMarch2025);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "Invalid date: 2025-13-1");
  auto ok = weekly_option_expiry(1, 1, dates::Date{year{2025}, month{1}, day{1}});  // 1 January 2025 is a Wednesday
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(static_cast<unsigned>(ok->day()), 1u);
}

}  // namespace
}  // namespace zelan
