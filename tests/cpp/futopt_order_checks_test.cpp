// The checks of futures and options orders and price changes, the
// user-defined-text rules of a new order, and the completion of a decoded
// order from the session's symbol maps.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "zelan/zelan_sdk/futopt/order_checks.h"

namespace zelan::futopt {
namespace {

// The display text of a check's failure; "" when it passed.
std::string outcome(const Status& status) { return status.ok() ? "" : status.error().display(); }

// A valid futures limit order; each case changes what it tests.
FutOptOrder valid_order() {
  // Symbol, price type, price and lot are each set so that every check passes; each case below
  // then breaks one rule at a time, and the "valid" case expects "".
  FutOptOrder order;
  order.market_type = FutOptMarketType::Future;
  order.symbol = "TXFC5";
  order.market = "TAIMEX";
  order.price_type = FutOptPriceType::Limit;
  order.price = "20000";
  order.lot = 1;
  return order;
}

// The expected texts also fix the order of the checks: symbol first, then lot, then the price
// rules, then the pairing of the second leg. A lot is checked only when present. A price may have
// a leading minus, three or more decimals, or a point at either end, even though the message
// speaks of two places. A sign inside, a plus, an exponent or a word is refused.
TEST(CheckFutOptOrder, RulesAndTheirTexts) {
  // Only the prefix of the price-format failure; each format case appends the raw input, so an
  // empty price expects the prefix alone.
  const char* kPriceFormat = "Price should be numbers with up to 2 decimal places, input is ";
  struct Case {
    const char* name;
    // A lambda with no captures, so it converts to this plain function pointer; a capture would
    // not compile here.
    void (*change)(FutOptOrder&);
    std::string expected;
  };
  const Case cases[] = {
      {"valid", [](FutOptOrder&) {}, ""},
      {"empty symbol first",
       [](FutOptOrder& o) {
         // Three faults at once, yet only the symbol text is expected: the symbol check stops the
         // order before the lot and price checks run.
         o.symbol.clear();
         o.lot = 0;
         o.price = std::string("x");
       },
       "Symbol should not be null and empty. Please recheck the symbol input."},
      {"lot 0", [](FutOptOrder& o) { o.lot = 0; }, "Quantity must >= 1, input is 0"},
      {"negative lot", [](FutOptOrder& o) { o.lot = -3; }, "Quantity must >= 1, input is -3"},
      {"no lot", [](FutOptOrder& o) { o.lot.reset(); }, ""},
      {"negative fraction", [](FutOptOrder& o) { o.price = "-12.5"; }, ""},
      {"three decimals", [](FutOptOrder& o) { o.price = "1.234"; }, ""},
      {"point first", [](FutOptOrder& o) { o.price = ".5"; }, ""},
      {"point last", [](FutOptOrder& o) { o.price = "5."; }, ""},
      {"minus inside", [](FutOptOrder& o) { o.price = "1-2"; }, std::string(kPriceFormat) + "1-2"},
      {"two minus signs", [](FutOptOrder& o) { o.price = "--1"; }, std::string(kPriceFormat) + "--1"},
      {"plus sign", [](FutOptOrder& o) { o.price = "+1"; }, std::string(kPriceFormat) + "+1"},
      {"two points", [](FutOptOrder& o) { o.price = "1.2.3"; }, std::string(kPriceFormat) + "1.2.3"},
      {"empty price", [](FutOptOrder& o) { o.price = ""; }, kPriceFormat},
      {"lone minus", [](FutOptOrder& o) { o.price = std::string("-"); }, std::string(kPriceFormat) + "-"},
      {"lone point", [](FutOptOrder& o) { o.price = std::string("."); }, std::string(kPriceFormat) + "."},
      {"exponent", [](FutOptOrder& o) { o.price = "1e3"; }, std::string(kPriceFormat) + "1e3"},
      {"infinity", [](FutOptOrder& o) { o.price = "inf"; }, std::string(kPriceFormat) + "inf"},
      {"limit without price", [](FutOptOrder& o) { o.price.reset(); }, "Must Provide Price"},
      {"market with price",
       [](FutOptOrder& o) {
         // Even "0" fails for a market order; any present price is refused, not just a nonzero
         // one.
         o.price_type = FutOptPriceType::Market;
         o.price = std::string("0");
       },
       "Price should be empty"},
      {"spread with both legs",
       [](FutOptOrder& o) {
         // symbol2 and buy_sell2 given together pass; either one alone fails.
         o.symbol2 = "TXFD5";
         o.buy_sell2 = BSAction::Sell;
       },
       ""},
      {"second symbol without its side", [](FutOptOrder& o) { o.symbol2 = "TXFD5"; },
       "symbol2 and buySell2 must be given together"},
      {"second side without its symbol", [](FutOptOrder& o) { o.buy_sell2 = BSAction::Sell; },
       "symbol2 and buySell2 must be given together"},
      {"an empty second symbol is given", [](FutOptOrder& o) { o.symbol2 = ""; },
       "symbol2 and buySell2 must be given together"},
      {"price rules come before the legs",
       [](FutOptOrder& o) {
         // The second side alone would fail the pairing rule, but the missing price is reported,
         // so the price rules run before the leg checks.
         o.buy_sell2 = BSAction::Sell;
         o.price.reset();
       },
       "Must Provide Price"},
      {"market without price",
       [](FutOptOrder& o) {
         // Market and range-market orders pass with no price, unlike the limit case above, which
         // needs one.
         o.price_type = FutOptPriceType::Market;
         o.price.reset();
       },
       ""},
      {"range market without price",
       [](FutOptOrder& o) {
         o.price_type = FutOptPriceType::RangeMarket;
         o.price.reset();
       },
       ""},
  };
  // Each case starts from a fresh valid order, so one case's change never leaks into the next.
  for (const Case& c : cases) {
    FutOptOrder order = valid_order();
    c.change(order);
    // The case name is streamed so that a failure says which row broke.
    EXPECT_EQ(outcome(check_futopt_order(order)), c.expected) << c.name;
  }
}

// A change may set the lot to 0, unlike a new order, which needs at least 1. INT32_MIN shows the
// whole value is printed without overflow.
TEST(CheckFutOptModifyLot, NoNegativeLot) {
  // Each pair is the new quantity and the expected failure text, "" for a pass.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, ""}, {1, ""}, {-1, "Quantity must >= 0, input is -1"},
      {INT32_MIN, "Quantity must >= 0, input is -2147483648"},
  };
  for (const auto& [lot, expected] : cases) {
    FutOptModifyLot change;
    change.new_quantity = lot;
    EXPECT_EQ(outcome(check_futopt_modify_lot(change)), expected) << lot;
  }
}

// Rows cover the price-change rules. Both fields absent is not enough. A limit type needs a price.
// A switch to market from another type is refused, while range market, reference or an undefined
// type with no price pass. A price with a market or reference type is refused. A limit price from
// a current market or range-market order is refused. A new price without a type still meets the
// format rule, even on a current market order.
TEST(CheckFutOptModifyPrice, NewPriceAndTypeTable) {
  using P = FutOptPriceType;
  const char* kPriceFormat = "Price should be numbers with up to 2 decimal places, input is ";
  struct Case {
    std::optional<std::string> new_price;
    std::optional<P> new_type;
    P current;
    std::string expected;
  };
  // Fields in order: new price, new type, current type, expected text.
  const Case cases[] = {
      {std::nullopt, std::nullopt, P::Limit, "Not enough parameter to modify price"},
      {std::nullopt, P::Limit, P::Limit, "Must Provide Price"},
      {std::nullopt, P::Market, P::Limit, "MarketPrice cannot change from others"},
      {std::nullopt, P::RangeMarket, P::Limit, ""},
      {std::nullopt, P::Reference, P::Limit, ""},
      {std::nullopt, P::UnDefined, P::Limit, ""},
      {"20100", std::nullopt, P::Limit, ""},
      {"20100", P::Market, P::Limit, "Price should be empty"},
      {"20100", P::Reference, P::Limit, "Price should be empty"},
      {"20100", P::Limit, P::Market, "MarketPrice cannot change to others"},
      {"20100", P::Limit, P::RangeMarket, "MarketPrice cannot change to others"},
      {"20100.55", P::Limit, P::Limit, ""},
      {"-5", P::Limit, P::Reference, ""},
      {"abc", P::Limit, P::Limit, std::string(kPriceFormat) + "abc"},
      // A new price without a new type passes the placement's price rule too.
      {"abc", std::nullopt, P::Limit, std::string(kPriceFormat) + "abc"},
      {"NaN", std::nullopt, P::Limit, std::string(kPriceFormat) + "NaN"},
      {"inf", std::nullopt, P::Market, std::string(kPriceFormat) + "inf"},
      {"1e3", std::nullopt, P::Limit, std::string(kPriceFormat) + "1e3"},
      {"", std::nullopt, P::Limit, kPriceFormat},
  };
  for (const Case& c : cases) {
    FutOptModifyPrice change;
    change.new_price = c.new_price;
    change.new_price_type = c.new_type;
    change.price_type = c.current;
    EXPECT_EQ(outcome(check_futopt_modify_price(change)), c.expected)
        << c.new_price.value_or("<none>") << " " << static_cast<int>(c.new_type.value_or(P::UnSupported));
  }
}

// clear_invalid_futopt_user_def returns the offending characters and resets the text to none.
// truncate_futopt_user_def cuts to 10 bytes and returns the uncut original. An empty text stays
// empty. Six bytes of non-ASCII text are all reported as offending.
TEST(FutOptUserDef, ClearedBeforeCut) {
  struct Case {
    std::optional<std::string> user_def;
    std::optional<std::string> after;
    std::optional<std::string> invalid;
    std::optional<std::string> original;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"", "", std::nullopt, std::nullopt},
      {"abcDEF0123", "abcDEF0123", std::nullopt, std::nullopt},  // exactly 10 bytes
      {"abcDEF01234", "abcDEF0123", std::nullopt, "abcDEF01234"},
      {"ab-c_1", std::nullopt, "-_", std::nullopt},
      {"\xe5\x8f\xb0\xe6\x8c\x87" "12", std::nullopt, "\xe5\x8f\xb0\xe6\x8c\x87", std::nullopt},
      // Offending characters clear the whole text; it is never cut.
      {"abcdefghijk-", std::nullopt, "-", std::nullopt},
  };
  for (const Case& c : cases) {
    FutOptOrder order;
    order.user_def = c.user_def;
    // Clearing runs first, so for "abcdefghijk-" the text is already gone when truncation runs,
    // and truncation returns none instead of the 12-byte original.
    EXPECT_EQ(clear_invalid_futopt_user_def(order), c.invalid) << c.user_def.value_or("<none>");
    EXPECT_EQ(truncate_futopt_user_def(order), c.original) << c.user_def.value_or("<none>");
    EXPECT_EQ(order.user_def, c.after) << c.user_def.value_or("<none>");
  }
}

// The text is strike times 10 divided by scale: 12345 and 100 give 123450/100 = "1234.5". When the
// reduced quotient has a finite decimal form, it is written exactly. Otherwise it is written at
// single precision. A scale of 0 or below gives none.
TEST(FutOptStrikeText, ExactWhenTheQuotientEndsElseSinglePrecision) {
  struct Case {
    std::int32_t strike;
    std::int32_t scale;
    std::optional<std::string> expected;
  };
  // INT32_MAX with scale 1 gives 21474836470, beyond 32 bits, so the product is formed in wider
  // arithmetic. 1/1024 ends because 1024 has only factors of 2.
  const Case cases[] = {
      {20000, 10, "20000"},   {20000, 1, "200000"}, {1250, 100, "125"},
      {12345, 100, "1234.5"}, {-50, 10, "-50"},     {0, 10, "0"},
      // Exact decimals where single precision is off (1000.10004, 999.90002).
      {10001, 100, "1000.1"}, {9999, 100, "999.9"},
      {99999, 1000, "999.99"}, {-5, 100, "-0.5"}, {-12345, 1000, "-123.45"},
      {1, 1024, "0.009765625"},          // a scale of 2s only
      {1, 2147483647, "0.000000004656613"},  // not ending: single precision
      {INT32_MAX, 1, "21474836470"},
      {INT32_MIN, 2, "-10737418240"},
      {1, 3, "3.3333335"},    // 1/3 and x10 each rounded to single precision
      {3, 3, "10"},           // the reduced quotient ends
      {7, 6, "11.666666"},
      {20000, 0, std::nullopt}, {20000, -10, std::nullopt}, {1, INT32_MIN, std::nullopt},
  };
  // Strike and scale are both streamed so a failing row names its fraction.
  for (const Case& c : cases) {
    EXPECT_EQ(strike_text(c.strike, c.scale), c.expected) << c.strike << "/" << c.scale;
  }
}

// Futures products map to session symbols. Option products map to strike scales, including 0 and
// negative scales so the refusals can be reached.
void fill_order_maps(SymbolMaps& maps) {
  maps.future_symb_by_txsy.map = {{"TXF", "FITX"}, {"MXF", "FIMTX"}};
  maps.option_sptp_by_symb.map = {{"TXO", 10}, {"TEO", 1}, {"ZRO", 0}, {"NGO", -10},
                                  {"TGO", 100}};
}

// Futures legs have their product replaced through the futures map. Option legs keep their product
// and gain stpr, or sesp for the second leg, from the strike and that product's scale. With TEO
// (scale 1) and TXO (scale 10), 20000 gives "200000" and 1500 gives "1500". Leg one is written
// before leg two fails, and an undefined market type passes unchanged.
TEST(ScaleFutOptPrice, CompletesEachMarketType) {
  SymbolMaps maps;
  fill_order_maps(maps);
  struct Case {
    const char* name;
    FutOptMarketType lino;
    const char* symb;
    std::optional<std::string> sesy;
    const char* expected_error;  // "" when it passes
    const char* symb_after;
    std::optional<std::string> sesy_after;
    std::optional<std::string> stpr;
    std::optional<std::string> sesp;
  };
  const Case cases[] = {
      {"future", FutOptMarketType::Future, "TXF", std::nullopt, "", "FITX", std::nullopt,
       std::nullopt, std::nullopt},
      {"night spread", FutOptMarketType::FutureNight, "TXF", "MXF", "", "FITX", "FIMTX",
       std::nullopt, std::nullopt},
      {"spread leg 2 unknown", FutOptMarketType::Future, "TXF", "ZZF", "Symbol Name error",
       "FITX", "ZZF", std::nullopt, std::nullopt},
      {"future unknown", FutOptMarketType::Future, "ZZF", std::nullopt, "Symbol Name error",
       "ZZF", std::nullopt, std::nullopt, std::nullopt},
      {"option", FutOptMarketType::Option, "TXO", std::nullopt, "", "TXO", std::nullopt,
       "20000", std::nullopt},
      {"option scale 1 spread", FutOptMarketType::OptionNight, "TEO", "TXO", "", "TEO", "TXO",
       "200000", "1500"},
      {"option leg 2 unknown", FutOptMarketType::Option, "TXO", "ZZO", "Symbol Name error",
       "TXO", "ZZO", "20000", std::nullopt},
      {"option unknown", FutOptMarketType::Option, "ZZO", std::nullopt, "Symbol Name error",
       "ZZO", std::nullopt, std::nullopt, std::nullopt},
      {"option scale 0", FutOptMarketType::Option, "ZRO", std::nullopt, "Symbol Name error",
       "ZRO", std::nullopt, std::nullopt, std::nullopt},
      {"option negative scale", FutOptMarketType::Option, "NGO", std::nullopt,
       "Symbol Name error", "NGO", std::nullopt, std::nullopt, std::nullopt},
      {"leg 2 negative scale", FutOptMarketType::OptionNight, "TXO", "NGO", "Symbol Name error",
       "TXO", "NGO", "20000", std::nullopt},
      {"scale 100, both legs exact", FutOptMarketType::Option, "TGO", "TGO", "", "TGO", "TGO",
       "2000", "150"},
      {"undefined passes", FutOptMarketType::UnDefined, "ANY", "THING", "", "ANY", "THING",
       std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    FutOptWireOrder order;
    order.lino = c.lino;
    order.symb = c.symb;
    order.sesy = c.sesy;
    // Every row uses these strikes, so the stpr and sesp texts vary only with the scale.
    order.strike = 20000;
    order.strike_leg2 = 1500;
    EXPECT_EQ(outcome(scale_futopt_price(maps, order)), c.expected_error) << c.name;
    EXPECT_EQ(order.symb, c.symb_after) << c.name;
    EXPECT_EQ(order.sesy, c.sesy_after) << c.name;
    EXPECT_EQ(order.stpr, c.stpr) << c.name;
    EXPECT_EQ(order.sesp, c.sesp) << c.name;
  }

  // An empty map, as before the first login fills it, makes a known futures product fail too.
  FutOptWireOrder before_login;
  before_login.lino = FutOptMarketType::Future;
  before_login.symb = "TXF";
  const SymbolMaps empty;
  EXPECT_EQ(outcome(scale_futopt_price(empty, before_login)), "Symbol Name error");
}

}  // namespace
}  // namespace zelan::futopt
