// Single and hybrid positions: each figure against hand-computed values,
// the choices between amount pairs and market-price texts, the strict
// call/put code, spread legs, reading failures, and overflowing figures
// refused by name.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "zelan/models/futopt_accounting_positions.h"
#include "zelan/models/wire_reader.h"

namespace {

using namespace zelan;  // NOLINT

// Parses a fixture. A bad text is reported as a non-fatal failure naming the text, and an empty
// Json is returned so the test goes on.
Json parse(const std::string& text) {
  auto v = parse_json(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? std::move(v).value() : Json();
}

// Members of `changes` overwrite or join those of `base`. For example, with(kSingleRequired,
// {"capu":5}) keeps every required key and adds capu.
Json with(const char* base, const std::string& changes) {
  Json v = parse(base);
  v.update(parse(changes));
  return v;
}

// "<read>" marks a successful read, so success and failure texts compare alike in the tables.
template <class T>
std::string error_of(const Result<T>& r) {
  return r.ok() ? std::string("<read>") : wire::error_text(r.error());
}

// ------------------------------------------------------------ single positions

constexpr const char* kSingleRequired =
    R"({"date":"20240102","comp":6460,"sett":1234567,"coli":1,"comm":"c001","symb":"TXO",
        "exdt":202406,"losh":2,"lots":3,"polt":2})";

// Both profit pairs (360 and 1060) and both market-price texts are whole here, so the expected
// values show which one wins. "curr" is present, but this layout takes its currency from
// "curr500", so "USD" must not appear in the result.
constexpr const char* kSingleEveryKey = R"({
  "date":"20240102","comp":6460,"sett":1234567,"coli":1,"comm":"c001","symb":"TXO",
  "exdt":202406,"stpr":185000,"capu":1,"losh":2,"pric":125.5,"lots":3,"polt":2,"ortr":0,
  "curr500":"TWD","jocd360":"1229","jodo360":500,"joco360":120,"jodo500":1000,"joco500":8000,
  "jocr500":6000,"jodr500":500,"jocv500":5000,"jodv500":250,"jodo1060":300,"joco1060":100,
  "jocd1060":"1230.5","jodo70":50,"joco70":80,"curr":"USD"})";

// The 29 keys in positional order. "curr" has no slot, so the positional read gives the same "TWD"
// currency as the keyed read.
constexpr const char* kSingleKeyOrder[] = {
    "date",    "comp",    "sett",    "coli",    "comm",     "symb",     "exdt",     "stpr",
    "capu",    "losh",    "pric",    "lots",    "polt",     "ortr",     "curr500",  "jocd360",
    "jodo360", "joco360", "jodo500", "joco500", "jocr500",  "jodr500",  "jocv500",  "jodv500",
    "jodo1060", "joco1060", "jocd1060", "jodo70", "joco70"};

// Hand-computed from kSingleEveryKey ("curr" is not this layout's key).
const SinglePosition kSingleEveryKeyPosition{
    "20240102", "6460", "1234567", 1, "c001", "TXO", "202406",
    18500.0,  // stpr in tenths
    CallPut::Call, BSAction::Sell, 125.5, 3, 2, FutOptOrderType::New, "TWD",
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
  // Builds the array from kSingleKeyOrder, which leaves out "curr", and the result must still
  // equal the keyed one.
  for (const char* key : kSingleKeyOrder) array.push_back(keyed.at(key));
  auto positional = single_position_from_value(array);
  ASSERT_TRUE(positional.ok()) << error_of(positional);
  EXPECT_EQ(*positional, kSingleEveryKeyPosition);
  // Dropping the last element leaves 28 of the 29 positions, and the reader refuses the array with
  // both counts.
  array.erase(array.size() - 1);
  EXPECT_EQ(error_of(single_position_from_value(array)),
            "invalid length 28, expected struct PositionInner with 29 elements");
}

TEST(SinglePosition, ChoicesAndCodes) {
  struct Case {
    const char* changes;
    // Captureless lambdas convert to this function pointer, so each case carries its own checks.
    void (*check)(const SinglePosition&);
  };
  // A profit pair counts only when both halves are present, and the 360 pair is tried before the
  // 1060 pair. jodo360 500 alone is not whole, so the whole 1060 pair gives 300 − 100 = 200; with
  // neither pair whole, the figure is 0. For the market price, a present jocd1060 wins over
  // jocd360 even when it is empty.
  const Case cases[] = {
      {R"({"jodo360":500,"jodo1060":300,"joco1060":100})",
       [](const SinglePosition& p) { EXPECT_EQ(p.profit_or_loss, 200); }},
      {R"({"jodo360":500,"jodo1060":300})",
       [](const SinglePosition& p) { EXPECT_EQ(p.profit_or_loss, 0); }},
      {R"({"jocd360":"1229"})", [](const SinglePosition& p) { EXPECT_EQ(p.market_price, "1229"); }},
      {R"({})", [](const SinglePosition& p) {
         // With no optional key, the market price falls back to the text "0.0" and every amount
         // figure is 0.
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
      {R"({"stpr":105000,"capu":2})", [](const SinglePosition& p) {
         // stpr is given in tenths, so 105000 / 10 = 10500.0. capu 2 reads as Put, while the
         // every-key case shows capu 1 reading as Call.
         EXPECT_EQ(p.strike_price, 10500.0);
         EXPECT_EQ(p.call_put, CallPut::Put);
       }},
      {R"({"stpr":null,"capu":0})", [](const SinglePosition& p) {
         // A null stpr counts as absent. capu 0 is a known code and reads as UnSupported instead
         // of failing.
         EXPECT_FALSE(p.strike_price);
         EXPECT_EQ(p.call_put, CallPut::UnSupported);
       }},
      {R"({"losh":11,"ortr":2})", [](const SinglePosition& p) {
         // losh 11 reads as UnSupported and ortr 2 as Auto, against losh 2 reading as Sell and
         // ortr 0 as New in the every-key case.
         EXPECT_EQ(p.buy_sell, BSAction::UnSupported);
         EXPECT_EQ(p.order_type, FutOptOrderType::Auto);
       }},
      {R"({"losh":7,"ortr":4})", [](const SinglePosition& p) {
         // losh 7 reads as UnDefined rather than as an error, and ortr 4 reads as FdayTrade.
         EXPECT_EQ(p.buy_sell, BSAction::UnDefined);
         EXPECT_EQ(p.order_type, FutOptOrderType::FdayTrade);
       }},
      {R"({"curr":"USD"})", [](const SinglePosition& p) { EXPECT_FALSE(p.currency); }},
  };
  // In the cases above, margin pairs, unlike profit pairs, take an absent half as 0: joco500 alone
  // gives 8000 and jodo500 alone gives −8000. SCOPED_TRACE tags any failure with that case's
  // changes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes);
    auto r = single_position_from_value(with(kSingleRequired, c.changes));
    ASSERT_TRUE(r.ok()) << error_of(r);
    c.check(*r);
  }
}

// The call/put reader is strict here: codes 5 and −1 fail, and the code appears in the text. A
// null losh fails because this required i64 key does not take null as absent. coli 1.0 fails as a
// floating point even though its value is whole. exdt must be a number even though the result
// holds the text "202406". jocd360 must be a string.
TEST(SinglePosition, ReadingFailures) {
  const std::pair<Json, const char*> cases[] = {
      {with(kSingleRequired, R"({"capu":5})"), "5 parse CallPut to Enum error"},
      {with(kSingleRequired, R"({"capu":-1})"), "-1 parse CallPut to Enum error"},
      {with(kSingleRequired, R"({"losh":null})"), "invalid type: null, expected i64"},
      {with(kSingleRequired, R"({"coli":1.0})"), "invalid type: floating point `1.0`, expected i32"},
      {with(kSingleRequired, R"({"exdt":"202406"})"),
       "invalid type: string \"202406\", expected f64"},
      {with(kSingleRequired, R"({"jocd360":1229})"), "invalid type: integer `1229`, expected a string"},
      {parse(R"({"date":"d","comp":1,"sett":1,"comm":"c"})"), "missing field `coli`"},
      {parse("[]"), "invalid length 0, expected struct PositionInner with 29 elements"},
      {parse("true"), "invalid type: boolean `true`, expected struct PositionInner"},
      {with(kSingleRequired, R"({"joco500":1e308,"jodo500":-1e308})"),
       "amount overflow in `initialMargin`"},
      {with(kSingleRequired, R"({"jodo360":1e308,"joco360":-1e308,"jodo1060":1,"joco1060":1})"),
       "amount overflow in `profitOrLoss`"},
  };
  // In the last two cases above, joco500 1e308 − jodo500 −1e308 = 2e308 overflows. In the profit
  // case, the 360 pair, which is taken first when whole, gives 2e308 and is refused by name even
  // though the 1060 pair would give 0.
  for (const auto& [element, error] : cases) {
    EXPECT_EQ(error_of(single_position_from_value(element)), error) << element.dump();
  }
}

// ------------------------------------------------------------ hybrid positions

constexpr const char* kLegRequired =
    R"({"date":"20240102","comp":6460,"sett":1234567,"lino":0,"coli":1,"symb":"TXO",
        "exdt":202406,"losh":1,"lots":1,"polt":1})";

// The hybrid layout takes profit from the 1360 and 1060 pairs and initial margin from the single
// key "joco". lino 20 sets the spread flag.
constexpr const char* kHybridEveryKey = R"({
  "date":"20240102","comp":6460,"sett":1234567,"lino":20,"coli":2,"symb":"TXO","exdt":202406,
  "stpr":105000,"capu":2,"losh":1,"pric":88,"lots":4,"polt":3,"ortr":1,"curr":"TWD",
  "joco":9000,"jocd360":"1229","jocr500":1000,"jodr500":250,"jocv500":800,"jodv500":100,
  "joci500":12000,"jodi500":2000,"jodo1060":300,"joco1060":100,"jodo1070":900,"joco1070":400,
  "jocd1060":"1230.5","jodo1360":700,"joco1360":150,"jodo70":50,"joco70":20})";

// The 32 keys in positional order. There is no "OBBPOSIT" slot, so the positional form never
// carries legs.
constexpr const char* kHybridKeyOrder[] = {
    "date",    "comp",    "sett",    "lino",    "coli",     "symb",     "exdt",     "stpr",
    "capu",    "losh",    "pric",    "lots",    "polt",     "ortr",     "curr",     "joco",
    "jocd360", "jocr500", "jodr500", "jocv500", "jodv500",  "joci500",  "jodi500",  "jodo1060",
    "joco1060", "jodo1070", "joco1070", "jocd1060", "jodo1360", "joco1360", "jodo70", "joco70"};

// Hand-computed from kHybridEveryKey.
const SpreadLeg kEveryKeyLeg{
    "20240102", "6460", "1234567", 2, "TXO", "202406",
    10500.0, CallPut::Put, BSAction::Buy, 88, 4, 3, FutOptOrderType::Close, "TWD",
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
// "OBBPOSIT" gives.
HybridPosition hybrid(SpreadLeg leg, bool is_spread,
                      std::optional<std::vector<SpreadLeg>> spreads = std::nullopt) {
  HybridPosition p;
  // Assigns only the SpreadLeg base part of p. is_spread and spreads belong to HybridPosition and
  // are set on the following lines.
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
  // Legs are read with the leg layout: the first leg is the every-key element itself, the second
  // has only the required keys, and the result keeps their order.
  spread["OBBPOSIT"] = Json::array({parse(kHybridEveryKey), parse(kLegRequired)});
  auto with_legs = hybrid_position_from_value(spread);
  ASSERT_TRUE(with_legs.ok()) << error_of(with_legs);
  // In the expected bare leg, coli 1 gives position_kind 1, losh 1 gives Buy, lots and polt give
  // orig_lots and tradable_lot, the market price falls back to "0.0", and every amount keeps its
  // default.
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

  // An empty "OBBPOSIT" list gives spreads that are present and empty, which differs from the
  // nullopt of an absent key.
  spread["OBBPOSIT"] = Json::array();
  auto no_legs = hybrid_position_from_value(spread);
  ASSERT_TRUE(no_legs.ok()) << error_of(no_legs);
  EXPECT_EQ(no_legs->spreads, std::vector<SpreadLeg>{});

  const Json keyed = parse(kHybridEveryKey);
  Json array = Json::array();
  // With no "OBBPOSIT" slot among the 32 positions, the positional result equals the keyed one
  // without legs.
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
  // lino 20 sets is_spread and lino 21 clears it. A profit pair counts only when whole, with the
  // 1360 pair tried before 1060: jodo1360 500 alone loses to the whole 1060 pair, giving 300 − 100
  // = 200, while jodo1360 with only joco1060 leaves no whole pair, giving 0. Maintenance margin
  // takes an absent half as 0, so jodr500 alone gives −1000.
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
      {R"({})", [](const HybridPosition& p) {
         EXPECT_EQ(p.market_price, "0.0");
         // Adds the nine amount figures and expects the sum to be 0 when no amount key is given.
         EXPECT_EQ(p.initial_margin + p.maintenance_margin + p.clearing_margin +
                       p.initial_margin_all_single + p.opt_value + p.opt_long_value +
                       p.opt_short_value + p.profit_or_loss + p.premium,
                   0);
         // Without an "OBBPOSIT" key, spreads stays an empty optional.
         EXPECT_FALSE(p.spreads);
       }},
      {R"({"capu":0})", [](const HybridPosition& p) { EXPECT_EQ(p.call_put, CallPut::UnSupported); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes);
    auto r = hybrid_position_from_value(with(kLegRequired, c.changes));
    ASSERT_TRUE(r.ok()) << error_of(r);
    c.check(*r);
  }
}

TEST(HybridPosition, ReadingFailures) {
  // Sets up a position that lacks date and carries a second leg that lacks losh.
  const Json good_leg = parse(kLegRequired);
  Json leg_without_losh = good_leg;
  leg_without_losh.erase("losh");
  Json position_without_date = parse(kLegRequired);
  position_without_date.erase("date");
  position_without_date["OBBPOSIT"] = Json::array({good_leg, leg_without_losh});

  // lino must be an i32 (20.5 is refused), and capu 3 is refused strictly. "OBBPOSIT" must be a
  // list. A leg with only date names comp as its first missing key. The two overflows are joci500
  // − jodi500 = 2e308 on the position and jodo70 − joco70 = 2e308 inside a leg, each named by its
  // figure.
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
           "symb":"TXO","exdt":202406,"losh":1,"lots":1,"polt":1,"jodo70":1e308,"joco70":-1e308}]})"),
       "amount overflow in `premium`"},
  };
  for (const auto& [element, error] : cases) {
    EXPECT_EQ(error_of(hybrid_position_from_value(element)), error) << element.dump();
  }
}

TEST(Positions, ListsStopAtTheFirstFailure) {
  Json five = Json::array();
  // Five copies of the required element are built; the third gets capu 9 and the fourth a string
  // coli. The expected error is the third's, so reading stops there and the fourth is never
  // reached.
  for (int i = 0; i < 5; ++i) five.push_back(parse(kSingleRequired));
  five[2]["capu"] = 9;
  five[3]["coli"] = "x";
  EXPECT_EQ(error_of(single_position_list(five)), "9 parse CallPut to Enum error");
  // A lone element is not taken as a list of one.
  EXPECT_EQ(error_of(hybrid_position_list(parse(kLegRequired))),
            "invalid type: map, expected a sequence");
  auto empty = hybrid_position_list(Json::array());
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  // Elements come back in input order, so "A" is first and "B" second.
  auto in_order = hybrid_position_list(
      Json::array({with(kLegRequired, R"({"symb":"A"})"), with(kLegRequired, R"({"symb":"B"})")}));
  ASSERT_TRUE(in_order.ok()) << error_of(in_order);
  ASSERT_EQ(in_order->size(), 2u);
  EXPECT_EQ((*in_order)[0].symbol, "A");
  EXPECT_EQ((*in_order)[1].symbol, "B");
}

}  // namespace
