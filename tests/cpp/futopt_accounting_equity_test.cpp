// Margin equity: the gateway's amounts turned into the 23 figures of
// MarginEquity, checked against hand-computed values, the reading failures
// of an element, and overflowing figures refused by name.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "zelan/models/futopt_accounting_equity.h"
#include "zelan/models/wire_reader.h"

namespace {

using namespace zelan;  // NOLINT

// Parses a fixture. A bad text is reported as a non-fatal failure that names the text, and an
// empty Json comes back so the test keeps going and fails at its own checks.
Json parse(const std::string& text) {
  auto v = parse_json(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? std::move(v).value() : Json();
}

// `base` with the members of `changes` put in.
Json with(const char* base, const std::string& changes) {
  Json v = parse(base);
  // Json::update overwrites members with the same name and adds the rest. For example,
  // with(kRequiredOnly, {"comp":"1"}) keeps date, sett and curr and replaces only comp.
  v.update(parse(changes));
  return v;
}

template <class T>
std::string error_of(const Result<T>& r) {
  // "<read>" stands for success, so a successful read and each failure text compare as one string
  // in the case tables.
  return r.ok() ? std::string("<read>") : wire::error_text(r.error());
}

// Holds only the required text keys. Every amount key is absent, so each figure read from this
// element starts at 0.
constexpr const char* kRequiredOnly =
    R"({"date":"20240102","comp":6460,"sett":1234567,"curr":"TWD"})";

// Every key of the layout, each with its own value, so that a swapped side
// or a wrong item shows.
constexpr const char* kEveryKey = R"({
  "date":"20240102","comp":6460,"sett":1234567,"curr":"TWD",
  "dbor0":1000.5,"cror0":200.25,"dbor1":50,"cror1":30,"dbor10":5,"cror10":20,"dbor14":1,
  "cror14":3,"dbor20":2,"cror20":9,"dbor60":400,"cror60":150,"dbor70":60,"cror70":70,
  "dbor90":1000,"cror90":300,"dbor360":90,"cror360":125,"dbor500":1200,"cror500":5000,
  "dbpr500":100,"crpr500":4000,"dbvl500":10,"crvl500":3500,"dbif500":7,"crif500":8,
  "dbor900":9000,"cror900":500,"dbor1000":6000,"cror1000":250,"dbvl1006":11,"cror1006":12,
  "dbor1060":300,"cror1060":80,"dbor1070":900,"cror1070":400,"dbor60001":1,"cror60001":4})";

// The 42 layout keys in the order the array form reads them. A name out of place here moves its
// value into another figure, and the positional result then no longer equals kEveryKeyEquity.
constexpr const char* kKeyOrder[] = {
    "date",     "comp",     "sett",     "curr",     "dbor0",    "cror0",     "dbor1",
    "cror1",    "dbor10",   "cror10",   "dbor14",   "cror14",   "dbor20",    "cror20",
    "dbor60",   "cror60",   "dbor70",   "cror70",   "dbor90",   "cror90",    "dbor360",
    "cror360",  "dbor500",  "cror500",  "dbpr500",  "crpr500",  "dbvl500",   "crvl500",
    "dbif500",  "crif500",  "dbor900",  "cror900",  "dbor1000", "cror1000",  "dbvl1006",
    "cror1006", "dbor1060", "cror1060", "dbor1070", "cror1070", "dbor60001", "cror60001"};

// Hand-computed from kEveryKey.
const MarginEquity kEveryKeyEquity{
    "20240102", "6460", "1234567", "TWD",
    800.25,  // yesterdayBalance  1000.5 − 200.25
    700,     // todayBalance      1000 − 300
    3800,    // initialMargin     cror500 5000 − dbor500 1200
    3900,    // maintenanceMargin crpr500 4000 − dbpr500 100
    3490,    // clearingMargin    crvl500 3500 − dbvl500 10
    8500,    // todayEquity       9000 − 500
    50,      // todayDeposit      dbor1
    30,      // todayWithdrawal   cror1
    17,      // todayTradingFee   (20 − 5) + (3 − 1)
    7,       // todayTradingTax   cror20 9 − dbor20 2
    60,      // receivablePremium dbor70
    70,      // payablePremium    cror70
    4700,    // excessMargin      (1200 − 5000) + (9000 − 500)
    5750,    // availableMargin   6000 − 250
    12,      // disgorgement      cror1006
    220,     // optPnl            300 − 80
    500,     // optValue          900 − 400
    900,     // optLongValue      dbor1070
    400,     // optShortValue     cror1070
    250,     // futRealizedPnl    400 − 150
    -35,     // futUnrealizedPnl  90 − 125
    4,       // buyLot            cror60001
    1,       // sellLot           dbor60001
};

TEST(MarginEquity, EveryFigureFromItsOwnKeys) {
  auto object = margin_equity_from_value(parse(kEveryKey));
  ASSERT_TRUE(object.ok()) << error_of(object);
  EXPECT_EQ(*object, kEveryKeyEquity);

  // The array form reads the keys by position.
  const Json keyed = parse(kEveryKey);
  Json array = Json::array();
  // Takes each value from the keyed element in kKeyOrder order, so the keyed read and the
  // positional read see the same numbers.
  for (const char* key : kKeyOrder) array.push_back(keyed.at(key));
  auto positional = margin_equity_from_value(array);
  ASSERT_TRUE(positional.ok()) << error_of(positional);
  EXPECT_EQ(*positional, kEveryKeyEquity);
  // Dropping the last element leaves 41 of the 42 positions, and the reader refuses the short
  // array with both counts in its message.
  array.erase(array.size() - 1);
  EXPECT_EQ(error_of(margin_equity_from_value(array)),
            "invalid length 41, expected struct EquityInner with 42 elements");
}

TEST(MarginEquity, AbsentAmountsCountAsZero) {
  struct Case {
    const char* amounts;
    // Figures are named by pointer to member, so one case can check several fields of the same
    // result.
    std::vector<std::pair<double MarginEquity::*, double>> expected;
  };
  // Absent or null amounts count as 0. {"cror90":300} gives todayBalance 0 − 300 = −300. cror500
  // 5000 with dbor900 8000 gives excessMargin (0 − 5000) + (8000 − 0) = 3000. cror10 20, dbor10 5
  // and cror14 3 give todayTradingFee (20 − 5) + (3 − 0) = 18.
  const Case cases[] = {
      {R"({"dbor90":1000,"cror90":300})", {{&MarginEquity::today_balance, 700}}},
      {R"({"cror90":300})", {{&MarginEquity::today_balance, -300}}},
      {R"({"cror90":null,"dbor90":null})", {{&MarginEquity::today_balance, 0}}},
      {R"({"cror500":5000,"dbor900":8000})",
       {{&MarginEquity::initial_margin, 5000},
        {&MarginEquity::excess_margin, 3000},
        {&MarginEquity::today_equity, 8000}}},
      {R"({"cror10":20,"dbor10":5,"cror14":3})", {{&MarginEquity::today_trading_fee, 18}}},
      {R"({"cror60001":4,"dbor60001":1})",
       {{&MarginEquity::buy_lot, 4}, {&MarginEquity::sell_lot, 1}}},
      {R"({"dbor1070":900,"cror1070":400})",
       {{&MarginEquity::opt_long_value, 900},
        {&MarginEquity::opt_short_value, 400},
        {&MarginEquity::opt_value, 500}}},
  };
  for (const Case& c : cases) {
    auto r = margin_equity_from_value(with(kRequiredOnly, c.amounts));
    ASSERT_TRUE(r.ok()) << c.amounts << ": " << error_of(r);
    // `(*r).*member` reads the figure that the case names from the result.
    for (const auto& [member, value] : c.expected) EXPECT_EQ((*r).*member, value) << c.amounts;
  }

  // Only the four texts: every figure 0.
  auto bare = margin_equity_from_value(parse(kRequiredOnly));
  ASSERT_TRUE(bare.ok()) << error_of(bare);
  // The comparison holds only because a default MarginEquity's figures equal what the reader gives
  // when every amount key is absent.
  MarginEquity zero;
  zero.date = "20240102";
  zero.branch_no = "6460";
  zero.account = "1234567";
  zero.currency = "TWD";
  EXPECT_EQ(*bare, zero);
  // A key outside the layout is not looked at.
  EXPECT_EQ(error_of(margin_equity_from_value(with(kRequiredOnly, R"({"dbor2":"x"})"))), "<read>");
}

TEST(MarginEquity, ReadingFailures) {
  struct Case {
    Json element;
    const char* error;
  };
  // comp is read as a number even though the result keeps it as the text "6460", so a string comp
  // is refused. With comp and sett but no date, the error names date; once date is present, it
  // names curr. A string element, being neither object nor array, is refused by struct name.
  const Case cases[] = {
      {with(kRequiredOnly, R"({"comp":"6460"})"), "invalid type: string \"6460\", expected f64"},
      {with(kRequiredOnly, R"({"dbif500":"7"})"), "invalid type: string \"7\", expected f64"},
      {with(kRequiredOnly, R"({"dbor1":true})"), "invalid type: boolean `true`, expected f64"},
      {parse(R"({"comp":6460,"sett":1})"), "missing field `date`"},
      {parse(R"({"date":"d","comp":6460,"sett":1})"), "missing field `curr`"},
      {parse(R"("x")"), "invalid type: string \"x\", expected struct EquityInner"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(margin_equity_from_value(c.element)), c.error) << c.element.dump();
  }
}

TEST(MarginEquity, OverflowingFiguresAreRefusedByName) {
  // An overflow is a difference or sum beyond the largest double, about 1.797e308. For example,
  // 1e308 − (−1e308) = 2e308 is infinite, so the read fails and names the figure. In the
  // excessMargin case each pair alone gives a finite 1e308, but (1e308 − 0) + (1e308 − 0) is not
  // finite.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"dbor90":1e308,"cror90":-1e308})", "amount overflow in `todayBalance`"},
      {R"({"cror500":1.5e308,"dbor500":-1.5e308})", "amount overflow in `initialMargin`"},
      // Each difference is finite, their sum is not.
      {R"({"dbor500":1e308,"dbor900":1e308})", "amount overflow in `excessMargin`"},
      {R"({"cror10":1e308,"cror14":1e308})", "amount overflow in `todayTradingFee`"},
      {R"({"dbor1070":1.7e308,"cror1070":-1.7e308})", "amount overflow in `optValue`"},
      // The largest finite figures still read.
      {R"({"dbor90":1.7976931348623157e308,"cror90":0})", "<read>"},
  };
  for (const auto& [amounts, error] : cases) {
    EXPECT_EQ(error_of(margin_equity_from_value(with(kRequiredOnly, amounts))), error) << amounts;
  }
}

TEST(MarginEquity, ListStopsAtTheFirstFailure) {
  const Json good = parse(kRequiredOnly);
  // The second element fails on its string comp. The third, which is not an object, would fail
  // with a different text, so the expected message shows that reading stops at the first failing
  // element.
  Json three = Json::array({good, with(kRequiredOnly, R"({"comp":"1"})"), parse("5")});
  EXPECT_EQ(error_of(margin_equity_list(three)), "invalid type: string \"1\", expected f64");
  // A lone element is refused rather than read as a list of one.
  EXPECT_EQ(error_of(margin_equity_list(good)), "invalid type: map, expected a sequence");
  auto empty = margin_equity_list(Json::array());
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  // The second result equals kEveryKeyEquity even though the first element has all-zero figures,
  // so each element is read on its own.
  auto two = margin_equity_list(Json::array({good, parse(kEveryKey)}));
  ASSERT_TRUE(two.ok()) << error_of(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[1], kEveryKeyEquity);
}

}  // namespace
