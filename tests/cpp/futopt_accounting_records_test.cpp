// The futures and options account views read from the gateway's replies:
// margin equity, single and hybrid positions and closed-position records.
// Each figure is checked against values computed by hand from elements that
// give every key its own value (so a swapped side or a wrong item shows),
// then the choices between amount pairs and texts, the call/put readers
// (strict in positions, lenient in close records), the reading failures,
// and overflowing figures refused by name.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "zelan/models/futopt_accounting_close.h"
#include "zelan/models/futopt_accounting_equity.h"
#include "zelan/models/futopt_accounting_positions.h"
#include "zelan/models/wire_reader.h"

namespace {

using namespace zelan;  // NOLINT

// Parses a fixture. A bad text is reported as a non-fatal failure naming the text, and an empty
// Json is returned so the test continues.
Json parse(const std::string& text) {
  auto v = parse_json(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? std::move(v).value() : Json();
}

// `base` with the members of `changes` put in.
Json with(const char* base, const std::string& changes) {
  // Json::update overwrites members with the same name and adds new ones, so only the keys in
  // `changes` differ from `base`.
  Json v = parse(base);
  v.update(parse(changes));
  return v;
}

template <class T>
std::string error_of(const Result<T>& r) {
  // "<read>" stands for success, so a read and a failure text compare as one string.
  return r.ok() ? std::string("<read>") : wire::error_text(r.error());
}

// ------------------------------------------------------------ margin equity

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

// The 42 layout keys in array order. A name out of place moves its value into another figure, and
// the positional result stops matching kEveryKeyEquity.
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
  // Takes each value from the keyed element in kKeyOrder order, so both reads see the same
  // numbers.
  for (const char* key : kKeyOrder) array.push_back(keyed.at(key));
  auto positional = margin_equity_from_value(array);
  ASSERT_TRUE(positional.ok()) << error_of(positional);
  EXPECT_EQ(*positional, kEveryKeyEquity);
  // Leaves 41 of the 42 positions, which the reader refuses with both counts.
  array.erase(array.size() - 1);
  EXPECT_EQ(error_of(margin_equity_from_value(array)),
            "invalid length 41, expected struct EquityInner with 42 elements");
}

TEST(MarginEquity, AbsentAmountsCountAsZero) {
  struct Case {
    const char* amounts;
    // Pointers to member let one case check several figures of the same result.
    std::vector<std::pair<double MarginEquity::*, double>> expected;
  };
  // Absent or null amounts count as 0. cror90 300 alone gives 0 − 300 = −300. cror500 5000 with
  // dbor900 8000 gives excessMargin (0 − 5000) + (8000 − 0) = 3000. The fee case gives (20 − 5) +
  // (3 − 0) = 18.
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
    // `(*r).*member` reads the figure that the case names.
    for (const auto& [member, value] : c.expected) EXPECT_EQ((*r).*member, value) << c.amounts;
  }

  // Only the four texts: every figure 0.
  auto bare = margin_equity_from_value(parse(kRequiredOnly));
  ASSERT_TRUE(bare.ok()) << error_of(bare);
  // Equality holds only because a default MarginEquity's figures match what the reader gives when
  // every amount is absent.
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
  // comp is read as a number even though it is kept as text, so a string comp fails. The first
  // missing required key is named: date, and then curr once date is there. A string element is
  // refused by struct name.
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
  // 1e308 − (−1e308) = 2e308 is past the largest double, so the figure is refused by name. In the
  // excessMargin case each pair alone is 1e308, but their sum is infinite. 1.7976931348623157e308
  // − 0 stays finite and reads.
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
  // The second element fails on its string comp before the third, a bare number, is looked at, so
  // the list stops at its first failure.
  Json three = Json::array({good, with(kRequiredOnly, R"({"comp":"1"})"), parse("5")});
  EXPECT_EQ(error_of(margin_equity_list(three)), "invalid type: string \"1\", expected f64");
  // A lone object is not read as a list of one.
  EXPECT_EQ(error_of(margin_equity_list(good)), "invalid type: map, expected a sequence");
  auto empty = margin_equity_list(Json::array());
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  // The second result equals kEveryKeyEquity after an all-zero first element, so each element is
  // read independently.
  auto two = margin_equity_list(Json::array({good, parse(kEveryKey)}));
  ASSERT_TRUE(two.ok()) << error_of(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[1], kEveryKeyEquity);
}

// ------------------------------------------------------------ single positions

constexpr const char* kSingleRequired =
    R"({"date":"20240102","comp":6460,"sett":1234567,"coli":1,"comm":"c001","symb":"TXO",
        "exdt":202406,"losh":2,"lots":3,"polt":2})";

// Both profit pairs and both market-price texts are whole, so the expected values show which is
// chosen. "curr" is not read by this layout, so "USD" must not reach the result.
constexpr const char* kSingleEveryKey = R"({
  "date":"20240102","comp":6460,"sett":1234567,"coli":1,"comm":"c001","symb":"TXO",
  "exdt":202406,"stpr":185000,"capu":1,"losh":2,"pric":125.5,"lots":3,"polt":2,"ortr":0,
  "curr500":"TWD","jocd360":"1229","jodo360":500,"joco360":120,"jodo500":1000,"joco500":8000,
  "jocr500":6000,"jodr500":500,"jocv500":5000,"jodv500":250,"jodo1060":300,"joco1060":100,
  "jocd1060":"1230.5","jodo70":50,"joco70":80,"curr":"USD"})";

// The 29 positional keys, with no slot for "curr".
constexpr const char* kSingleKeyOrder[] = {
    "date",     "comp",     "sett",     "coli",    "comm",    "symb",    "exdt",    "stpr",
    "capu",     "losh",     "pric",     "lots",    "polt",    "ortr",    "curr500", "jocd360",
    "jodo360",  "joco360",  "jodo500",  "joco500", "jocr500", "jodr500", "jocv500", "jodv500",
    "jodo1060", "joco1060", "jocd1060", "jodo70",  "joco70"};

// Hand-computed from kSingleEveryKey ("curr" is not this layout's key).
const SinglePosition kSingleEveryKeyPosition{
    "20240102",    "6460",         "1234567", 1, "c001", "TXO",
    "202406",
    18500.0,  // stpr in tenths
    CallPut::Call, BSAction::Sell, 125.5,     3, 2,      FutOptOrderType::New,
    "TWD",
    380,       // profitOrLoss       jodo360 500 − joco360 120 (the first whole pair)
    "1230.5",  // marketPrice        jocd1060 before jocd360
    7000,      // initialMargin      joco500 8000 − jodo500 1000
    5500,      // maintenanceMargin  6000 − 500
    4750,      // clearingMargin     5000 − 250
    -30,       // premium            jodo70 50 − joco70 80
};

TEST(SinglePosition, EveryFigureFromItsOwnKeys) {
  auto object = single_position_from_value(parse(kSingleEveryKey));
  ASSERT_TRUE(object.ok()) << error_of(object);
  EXPECT_EQ(*object, kSingleEveryKeyPosition);

  const Json keyed = parse(kSingleEveryKey);
  Json array = Json::array();
  // The positional element is built from kSingleKeyOrder and must read the same as the keyed one.
  for (const char* key : kSingleKeyOrder) array.push_back(keyed.at(key));
  auto positional = single_position_from_value(array);
  ASSERT_TRUE(positional.ok()) << error_of(positional);
  EXPECT_EQ(*positional, kSingleEveryKeyPosition);
  // Leaves 28 of the 29 positions, which is refused with both counts.
  array.erase(array.size() - 1);
  EXPECT_EQ(error_of(single_position_from_value(array)),
            "invalid length 28, expected struct PositionInner with 29 elements");
}

TEST(SinglePosition, ChoicesAndCodes) {
  struct Case {
    const char* changes;
    // Captureless lambdas convert to this pointer, so each case holds its own checks.
    void (*check)(const SinglePosition&);
  };
  // A profit pair counts only when both halves are present, and the 360 pair is tried first:
  // jodo360 500 alone is not whole, so the whole 1060 pair gives 300 − 100 = 200, and with no
  // whole pair the result is 0. A present jocd1060 wins over jocd360 even when empty. joco500
  // alone gives 8000 and jodo500 alone gives −8000, because margin halves default to 0.
  const Case cases[] = {
      {R"({"jodo360":500,"jodo1060":300,"joco1060":100})",
       [](const SinglePosition& p) { EXPECT_EQ(p.profit_or_loss, 200); }},
      {R"({"jodo360":500,"jodo1060":300})",
       [](const SinglePosition& p) { EXPECT_EQ(p.profit_or_loss, 0); }},
      {R"({"jocd360":"1229"})", [](const SinglePosition& p) { EXPECT_EQ(p.market_price, "1229"); }},
      {R"({})",
       [](const SinglePosition& p) {
         // With neither market-price text present, the market price falls back to "0.0" and every
         // amount figure is 0.
         EXPECT_EQ(p.market_price, "0.0");
         EXPECT_EQ(p.profit_or_loss, 0);
         EXPECT_EQ(p.initial_margin, 0);
         EXPECT_EQ(p.maintenance_margin, 0);
         EXPECT_EQ(p.clearing_margin, 0);
         EXPECT_EQ(p.premium, 0);
         // Each of these optional fields stays empty when its key is absent.
         EXPECT_FALSE(p.strike_price || p.call_put || p.price || p.order_type || p.currency);
       }},
      {R"({"jocd1060":"","jocd360":"1229"})",
       [](const SinglePosition& p) { EXPECT_EQ(p.market_price, ""); }},
      {R"({"joco500":8000})", [](const SinglePosition& p) { EXPECT_EQ(p.initial_margin, 8000); }},
      {R"({"jodo500":8000})", [](const SinglePosition& p) { EXPECT_EQ(p.initial_margin, -8000); }},
      {R"({"jocr500":1000})",
       [](const SinglePosition& p) { EXPECT_EQ(p.maintenance_margin, 1000); }},
      {R"({"stpr":105000,"capu":2})",
       [](const SinglePosition& p) {
         // stpr is in tenths, so 105000 / 10 = 10500.0. capu 2 reads as Put.
         EXPECT_EQ(p.strike_price, 10500.0);
         EXPECT_EQ(p.call_put, CallPut::Put);
       }},
      {R"({"stpr":null,"capu":0})",
       [](const SinglePosition& p) {
         // A null stpr counts as absent. capu 0 reads as UnSupported instead of failing.
         EXPECT_FALSE(p.strike_price);
         EXPECT_EQ(p.call_put, CallPut::UnSupported);
       }},
      {R"({"losh":11,"ortr":2})",
       [](const SinglePosition& p) {
         // losh 11 reads as UnSupported and ortr 2 as Auto, compared with losh 2 as Sell and ortr
         // 0 as New in the every-key case.
         EXPECT_EQ(p.buy_sell, BSAction::UnSupported);
         EXPECT_EQ(p.order_type, FutOptOrderType::Auto);
       }},
      {R"({"losh":7,"ortr":4})",
       [](const SinglePosition& p) {
         // losh 7 reads as UnDefined rather than failing, and ortr 4 reads as FdayTrade.
         EXPECT_EQ(p.buy_sell, BSAction::UnDefined);
         EXPECT_EQ(p.order_type, FutOptOrderType::FdayTrade);
       }},
      {R"({"curr":"USD"})", [](const SinglePosition& p) { EXPECT_FALSE(p.currency); }},
  };
  // Each case starts from kSingleRequired, so only its listed keys differ, and SCOPED_TRACE names
  // the case on failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes);
    auto r = single_position_from_value(with(kSingleRequired, c.changes));
    ASSERT_TRUE(r.ok()) << error_of(r);
    c.check(*r);
  }
}

TEST(SinglePosition, ReadingFailures) {
  // capu 5 and −1 fail with the code in the text. A null losh is not taken as absent. coli 1.0
  // fails as a floating point. exdt must be a number even though it is held as text. jocd360 must
  // be a string. In the profit overflow, the 360 pair, taken first when whole, gives 1e308 −
  // (−1e308) = 2e308 and is refused by name.
  const std::pair<Json, const char*> cases[] = {
      {with(kSingleRequired, R"({"capu":5})"), "5 parse CallPut to Enum error"},
      {with(kSingleRequired, R"({"capu":-1})"), "-1 parse CallPut to Enum error"},
      {with(kSingleRequired, R"({"losh":null})"), "invalid type: null, expected i64"},
      {with(kSingleRequired, R"({"coli":1.0})"),
       "invalid type: floating point `1.0`, expected i32"},
      {with(kSingleRequired, R"({"exdt":"202406"})"),
       "invalid type: string \"202406\", expected f64"},
      {with(kSingleRequired, R"({"jocd360":1229})"),
       "invalid type: integer `1229`, expected a string"},
      {parse(R"({"date":"d","comp":1,"sett":1,"comm":"c"})"), "missing field `coli`"},
      {parse("[]"), "invalid length 0, expected struct PositionInner with 29 elements"},
      {parse("true"), "invalid type: boolean `true`, expected struct PositionInner"},
      {with(kSingleRequired, R"({"joco500":1e308,"jodo500":-1e308})"),
       "amount overflow in `initialMargin`"},
      {with(kSingleRequired, R"({"jodo360":1e308,"joco360":-1e308,"jodo1060":1,"joco1060":1})"),
       "amount overflow in `profitOrLoss`"},
  };
  // The dump of each element is shown with any mismatch.
  for (const auto& [element, error] : cases) {
    EXPECT_EQ(error_of(single_position_from_value(element)), error) << element.dump();
  }
}

// ------------------------------------------------------------ hybrid positions

constexpr const char* kLegRequired =
    R"({"date":"20240102","comp":6460,"sett":1234567,"lino":0,"coli":1,"symb":"TXO",
        "exdt":202406,"losh":1,"lots":1,"polt":1})";

// The hybrid layout takes profit from the 1360 and 1060 pairs and initial margin from the single
// "joco" key. lino 20 marks the position as a spread.
constexpr const char* kHybridEveryKey = R"({
  "date":"20240102","comp":6460,"sett":1234567,"lino":20,"coli":2,"symb":"TXO","exdt":202406,
  "stpr":105000,"capu":2,"losh":1,"pric":88,"lots":4,"polt":3,"ortr":1,"curr":"TWD",
  "joco":9000,"jocd360":"1229","jocr500":1000,"jodr500":250,"jocv500":800,"jodv500":100,
  "joci500":12000,"jodi500":2000,"jodo1060":300,"joco1060":100,"jodo1070":900,"joco1070":400,
  "jocd1060":"1230.5","jodo1360":700,"joco1360":150,"jodo70":50,"joco70":20})";

// The 32 positional keys, with no slot for "OBBPOSIT", so the array form carries no legs.
constexpr const char* kHybridKeyOrder[] = {
    "date",     "comp",     "sett",     "lino",     "coli",     "symb",     "exdt",    "stpr",
    "capu",     "losh",     "pric",     "lots",     "polt",     "ortr",     "curr",    "joco",
    "jocd360",  "jocr500",  "jodr500",  "jocv500",  "jodv500",  "joci500",  "jodi500", "jodo1060",
    "joco1060", "jodo1070", "joco1070", "jocd1060", "jodo1360", "joco1360", "jodo70",  "joco70"};

// Hand-computed from kHybridEveryKey.
const SpreadLeg kEveryKeyLeg{
    "20240102",
    "6460",
    "1234567",
    2,
    "TXO",
    "202406",
    10500.0,
    CallPut::Put,
    BSAction::Buy,
    88,
    4,
    3,
    FutOptOrderType::Close,
    "TWD",
    "1230.5",  // marketPrice            jocd1060 before jocd360
    9000,      // initialMargin          joco
    750,       // maintenanceMargin      1000 − 250
    700,       // clearingMargin         800 − 100
    10000,     // initialMarginAllSingle 12000 − 2000
    500,       // optValue               900 − 400
    900,       // optLongValue           jodo1070
    400,       // optShortValue          joco1070
    550,       // profitOrLoss           jodo1360 700 − joco1360 150 (the first whole pair)
    30,        // premium                50 − 20
};

// Builds an expected HybridPosition. spreads defaults to nullopt, which is what an element without
// "OBBPOSIT" reads as.
HybridPosition hybrid(SpreadLeg leg, bool is_spread,
                      std::optional<std::vector<SpreadLeg>> spreads = std::nullopt) {
  HybridPosition p;
  // Assigns only the SpreadLeg base part. is_spread and spreads are HybridPosition's own members
  // and are set next.
  static_cast<SpreadLeg&>(p) = std::move(leg);
  p.is_spread = is_spread;
  p.spreads = std::move(spreads);
  return p;
}

TEST(HybridPosition, EveryFigureFromItsOwnKeysWithAndWithoutLegs) {
  auto alone = hybrid_position_from_value(parse(kHybridEveryKey));
  ASSERT_TRUE(alone.ok()) << error_of(alone);
  EXPECT_EQ(*alone, hybrid(kEveryKeyLeg, true));  // "lino" 20 without legs: no spreads

  Json spread = parse(kHybridEveryKey);
  // The two legs are the every-key element itself and a required-only element, read with the leg
  // layout and kept in order.
  spread["OBBPOSIT"] = Json::array({parse(kHybridEveryKey), parse(kLegRequired)});
  auto with_legs = hybrid_position_from_value(spread);
  ASSERT_TRUE(with_legs.ok()) << error_of(with_legs);
  // coli 1 gives position_kind 1, losh 1 gives Buy, lots and polt give orig_lots and tradable_lot,
  // the market price falls back to "0.0", and amounts keep their defaults.
  SpreadLeg bare_leg;
  bare_leg.date = "20240102";
  bare_leg.branch_no = "6460";
  bare_leg.account = "1234567";
  bare_leg.position_kind = 1;
  bare_leg.symbol = "TXO";
  bare_leg.expiry_date = "202406";
  bare_leg.buy_sell = BSAction::Buy;
  bare_leg.orig_lots = 1;
  bare_leg.tradable_lot = 1;
  bare_leg.market_price = "0.0";
  EXPECT_EQ(*with_legs, hybrid(kEveryKeyLeg, true, std::vector{kEveryKeyLeg, bare_leg}));

  // An empty list yields spreads that are present and empty, which differs from the nullopt of an
  // absent key.
  spread["OBBPOSIT"] = Json::array();
  auto no_legs = hybrid_position_from_value(spread);
  ASSERT_TRUE(no_legs.ok()) << error_of(no_legs);
  EXPECT_EQ(no_legs->spreads, std::vector<SpreadLeg>{});

  const Json keyed = parse(kHybridEveryKey);
  Json array = Json::array();
  // The positional form has no legs, so it equals the keyed read without "OBBPOSIT".
  for (const char* key : kHybridKeyOrder) array.push_back(keyed.at(key));
  auto positional = hybrid_position_from_value(array);
  ASSERT_TRUE(positional.ok()) << error_of(positional);
  EXPECT_EQ(*positional, hybrid(kEveryKeyLeg, true));
}

TEST(HybridPosition, ChoicesAndFlags) {
  struct Case {
    const char* changes;
    void (*check)(const HybridPosition&);
  };
  // lino 20 sets is_spread and 21 clears it. The 1360 pair is tried before 1060, and only a whole
  // pair counts: jodo1360 500 alone loses to the 1060 pair's 300 − 100 = 200, while jodo1360 with
  // joco1060 alone leaves 0. jodr500 alone gives maintenance margin 0 − 1000 = −1000.
  const Case cases[] = {
      {R"({"lino":21})", [](const HybridPosition& p) { EXPECT_FALSE(p.is_spread); }},
      {R"({"lino":20})", [](const HybridPosition& p) { EXPECT_TRUE(p.is_spread); }},
      {R"({"jodo1360":500,"jodo1060":300,"joco1060":100})",
       [](const HybridPosition& p) { EXPECT_EQ(p.profit_or_loss, 200); }},
      {R"({"jodo1360":500,"joco1060":100})",
       [](const HybridPosition& p) { EXPECT_EQ(p.profit_or_loss, 0); }},
      {R"({"jocr500":1000})",
       [](const HybridPosition& p) { EXPECT_EQ(p.maintenance_margin, 1000); }},
      {R"({"jodr500":1000})",
       [](const HybridPosition& p) { EXPECT_EQ(p.maintenance_margin, -1000); }},
      {R"({"jocd360":"1229"})", [](const HybridPosition& p) { EXPECT_EQ(p.market_price, "1229"); }},
      {R"({})",
       [](const HybridPosition& p) {
         EXPECT_EQ(p.market_price, "0.0");
         // The nine amount figures are summed and expected to total 0 when no amount key is given.
         EXPECT_EQ(p.initial_margin + p.maintenance_margin + p.clearing_margin +
                       p.initial_margin_all_single + p.opt_value + p.opt_long_value +
                       p.opt_short_value + p.profit_or_loss + p.premium,
                   0);
         // No "OBBPOSIT" key means spreads stays an empty optional.
         EXPECT_FALSE(p.spreads);
       }},
      {R"({"capu":0})",
       [](const HybridPosition& p) { EXPECT_EQ(p.call_put, CallPut::UnSupported); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes);
    auto r = hybrid_position_from_value(with(kLegRequired, c.changes));
    ASSERT_TRUE(r.ok()) << error_of(r);
    c.check(*r);
  }
}

TEST(HybridPosition, ReadingFailures) {
  // Sets up a position without date that carries a second leg without losh.
  const Json good_leg = parse(kLegRequired);
  Json leg_without_losh = good_leg;
  leg_without_losh.erase("losh");
  Json position_without_date = parse(kLegRequired);
  position_without_date.erase("date");
  position_without_date["OBBPOSIT"] = Json::array({good_leg, leg_without_losh});

  // lino 20.5 is refused as an i32, and capu 3 is refused strictly. "OBBPOSIT" must be a list, and
  // a leg with only date names comp as missing. joci500 − jodi500 = 2e308 overflows on the
  // position, and jodo70 − joco70 = 2e308 overflows inside a leg, each named by its figure.
  const std::pair<Json, const char*> cases[] = {
      {with(kLegRequired, R"({"lino":20.5})"), "invalid type: floating point `20.5`, expected i32"},
      {with(kLegRequired, R"({"capu":3})"), "3 parse CallPut to Enum error"},
      {with(kLegRequired, R"({"comp":"6460"})"), "invalid type: string \"6460\", expected f64"},
      {with(kLegRequired, R"({"OBBPOSIT":{}})"), "invalid type: map, expected a sequence"},
      {with(kLegRequired, R"({"OBBPOSIT":[{"date":"d"}]})"), "missing field `comp`"},
      // A failing leg is reported before its own position's failure.
      {position_without_date, "missing field `losh`"},
      {parse(R"("x")"), "invalid type: string \"x\", expected struct PositionInner"},
      {with(kLegRequired, R"({"joci500":1e308,"jodi500":-1e308})"),
       "amount overflow in `initialMarginAllSingle`"},
      {with(kLegRequired, R"({"OBBPOSIT":[{"date":"20240102","comp":1,"sett":1,"lino":0,"coli":1,
           "symb":"TXO","exdt":202406,"losh":1,"lots":1,"polt":1,
           "jodo70":1e308,"joco70":-1e308}]})"),
       "amount overflow in `premium`"},
  };
  for (const auto& [element, error] : cases) {
    EXPECT_EQ(error_of(hybrid_position_from_value(element)), error) << element.dump();
  }
}

TEST(Positions, ListsStopAtTheFirstFailure) {
  Json five = Json::array();
  // Five copies, of which the third gets capu 9 and the fourth a string coli. The error is the
  // third's, so the fourth is never read.
  for (int i = 0; i < 5; ++i) five.push_back(parse(kSingleRequired));
  five[2]["capu"] = 9;
  five[3]["coli"] = "x";
  EXPECT_EQ(error_of(single_position_list(five)), "9 parse CallPut to Enum error");
  // A lone element is refused rather than read as a list of one.
  EXPECT_EQ(error_of(hybrid_position_list(parse(kLegRequired))),
            "invalid type: map, expected a sequence");
  auto empty = hybrid_position_list(Json::array());
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  // The result keeps input order, "A" before "B".
  auto in_order = hybrid_position_list(
      Json::array({with(kLegRequired, R"({"symb":"A"})"), with(kLegRequired, R"({"symb":"B"})")}));
  ASSERT_TRUE(in_order.ok()) << error_of(in_order);
  ASSERT_EQ(in_order->size(), 2u);
  EXPECT_EQ((*in_order)[0].symbol, "A");
  EXPECT_EQ((*in_order)[1].symbol, "B");
}

// ------------------------------------------------------------ close records

constexpr const char* kElement =
    R"({"date":"20240102","comp":6460,"sett":1234567,"coli":1,"comm":"c001","ortr":4,"mark":"F",
        "symb":"TXO","exdt":202406,"stpr":185000,"capu":2,"losh":2,"pric":18000.5,"lots":2})";

// A journal entry with code `jono`, "joco" and "jodo".
Json entry(int jono, double joco, double jodo) {
  // Holds every key a journal cell is read with. Only jono, joco and jodo vary, while the other
  // amounts stay 0.
  return Json{{"jono", jono}, {"curr", "TWD"}, {"acco", "a"}, {"joco", joco},
              {"jocr", 0},    {"jocv", 0},     {"joci", 0},   {"jodo", jodo},
              {"jodr", 0},    {"jodv", 0},     {"jodi", 0}};
}

// kElement with `entries` as its journal list.
Json element_with(Json entries) {
  // The entries sit one level down, as element["CAFJOURNS"]["CAFJOURNS"], which is the nesting the
  // reader expects.
  Json e = parse(kElement);
  e["CAFJOURNS"] = Json{{"CAFJOURNS", std::move(entries)}};
  return e;
}

TEST(CloseRecords, EveryFieldAndTheFeeAndTaxEntries) {
  // Codes 10 and 20 give the fee and tax. Code 30 is passed over even though its joco is 999.
  auto list = close_record_list(Json::array(
      {element_with(Json::array({entry(10, 55, 5), entry(20, 0, 3), entry(30, 999, 1)}))}));
  ASSERT_TRUE(list.ok()) << error_of(list);
  ASSERT_EQ(list->size(), 1u);
  // The other fields follow the position rules: stpr 185000 in tenths is 18500.0, ortr 4 is
  // FdayTrade, capu 2 is Put and losh 2 is Sell. Fee and tax are each joco − jodo.
  const CloseRecord expected{
      "20240102", "6460", "1234567", 1,       "c001",       FutOptOrderType::FdayTrade,
      "F",        "TXO",  "202406",  18500.0, CallPut::Put, BSAction::Sell,
      18000.5,    2,
      50.0,   // fee: entry 10, 55 − 5
      -3.0};  // tax: entry 20, 0 − 3
  EXPECT_EQ((*list)[0], expected);
}

TEST(CloseRecords, FeeAndTaxByEntryCode) {
  struct Case {
    Json entries;
    std::optional<double> fee;
    std::optional<double> tax;
  };
  // Without a code 10 or 20 entry, the figure is absent rather than 0. Of two code 10 entries, the
  // later one counts, giving 7 − 2 = 5 instead of 55 − 5. A code 20 entry gives 0.5 − 0.25 = 0.25.
  const Case cases[] = {
      {Json::array(), std::nullopt, std::nullopt},
      {Json::array({entry(30, 5, 1)}), std::nullopt, std::nullopt},
      {Json::array({entry(10, 55, 5), entry(10, 7, 2)}), 5.0, std::nullopt},  // the later one
      {Json::array({entry(20, 0.5, 0.25)}), std::nullopt, 0.25},
  };
  for (const Case& c : cases) {
    auto list = close_record_list(Json::array({element_with(c.entries)}));
    ASSERT_TRUE(list.ok()) << c.entries.dump() << ": " << error_of(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].transaction_fee, c.fee) << c.entries.dump();
    EXPECT_EQ((*list)[0].tax, c.tax) << c.entries.dump();
  }
}

TEST(CloseRecords, ElementsWithoutEntriesArePassedOver) {
  // Of three elements, only the middle one, with an empty entry list, is kept. One with no
  // "CAFJOURNS" key and one whose "CAFJOURNS" is null are dropped without failing the list.
  Json absent = parse(kElement);
  absent["comm"] = "sub";
  Json null_entries = parse(kElement);
  null_entries["comm"] = "null";
  null_entries["CAFJOURNS"] = nullptr;
  Json kept = element_with(Json::array());
  kept["capu"] = 7;  // lenient: an unknown code is UnDefined
  auto list = close_record_list(Json::array({absent, kept, null_entries}));
  ASSERT_TRUE(list.ok()) << error_of(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].order_no, "c001");
  EXPECT_EQ((*list)[0].call_put, CallPut::UnDefined);

  // A passed-over element must still read.
  Json bad = parse(kElement);
  // This element lacks "CAFJOURNS" and would be dropped, yet its string sett fails the whole list,
  // because each element is read in full before being passed over.
  bad["sett"] = "1234567";
  EXPECT_EQ(error_of(close_record_list(Json::array({bad}))),
            "invalid type: string \"1234567\", expected f64");
}

TEST(CloseRecords, Failures) {
  Json cell_without_jodo = entry(10, 1, 1);
  cell_without_jodo.erase("jodo");
  Json no_inner = parse(kElement);
  no_inner["CAFJOURNS"] = Json::object();
  Json inner_is_list = parse(kElement);
  inner_is_list["CAFJOURNS"] = Json::array();
  Json jono_text = entry(10, 1, 1);
  jono_text["jono"] = "10";

  // An outer "CAFJOURNS" that is an empty object, or a list, lacks the inner key. An inner object
  // in place of the list is refused. A cell without jodo, or with jono as text, fails. 1e308 −
  // (−1e308) for the fee and −1e308 − 1e308 for the tax overflow by name. A one-item array after a
  // good element fails with 1 of the 15 positions. A lone object is not a list.
  const std::pair<Json, const char*> cases[] = {
      {Json::array({no_inner}), "missing field `CAFJOURNS`"},
      {Json::array({inner_is_list}), "missing field `CAFJOURNS`"},
      {Json::array({element_with(Json::object())}), "invalid type: map, expected a sequence"},
      {Json::array({element_with(Json::array({cell_without_jodo}))}), "missing field `jodo`"},
      {Json::array({element_with(Json::array({jono_text}))}),
       "invalid type: string \"10\", expected i64"},
      {Json::array({element_with(Json::array({entry(10, 1e308, -1e308)}))}),
       "amount overflow in `transactionFee`"},
      {Json::array({element_with(Json::array({entry(20, -1e308, 1e308)}))}),
       "amount overflow in `tax`"},
      {Json::array({element_with(Json::array()), parse(R"(["20240102"])")}),
       "invalid length 1, expected struct InventoryInner with 15 elements"},
      {parse(kElement), "invalid type: map, expected a sequence"},
  };
  for (const auto& [list, error] : cases) {
    EXPECT_EQ(error_of(close_record_list(list)), error) << list.dump();
  }
  // An empty list reads as an empty result, not as a failure.
  auto empty = close_record_list(Json::array());
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

}  // namespace
