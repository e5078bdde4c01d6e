// The local checks of stock orders and order changes, and the rules of the
// user-defined text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "zelan/zelan_sdk/stock/order_checks.h"
#include "zelan/zelan_sdk/user_def_text.h"

namespace zelan {
namespace {

// A valid board-lot limit order; each case changes what it tests.
Order valid_order() {
  // Starts from values that pass every check, so each case can break exactly one rule or combine
  // two to show which is checked first.
  Order order;
  order.market_type = MarketType::Common;
  order.buy_sell = BSAction::Buy;
  order.stock_no = "2881";
  order.price_type = PriceType::Limit;
  order.price = "66";
  order.quantity = 2000;
  order.time_in_force = TimeInForce::ROD;
  order.order_type = OrderType::Stock;
  return order;
}

// The display text of a check's failure; "" when it passed.
std::string outcome(const Status& status) { return status.ok() ? "" : status.error().display(); }

// Each case has a name, an edit applied to a fresh valid order, and the expected failure text; ""
// means the check must pass.
struct OrderCase {
  const char* name;
  void (*change)(Order&);
  const char* expected;
};

// check_order reports one failure per call, so the cases that break two rules fix the order of the
// checks: symbol before quantity, market type before price, and the multiple-of-1000 rule before
// the 499000 maximum.
TEST(CheckOrder, RulesAndTheirTexts) {
  const OrderCase cases[] = {
      {"valid", [](Order&) {}, ""},
      {"empty symbol before quantity",
       [](Order& o) {
         // The symbol message wins over the quantity message here, so an empty stock_no is caught
         // before quantity is looked at.
         o.stock_no.clear();
         o.quantity = 0;
       },
       "Symbol should not be null and empty. Please recheck the symbol input."},
      {"zero quantity", [](Order& o) { o.quantity = 0; }, "Quantity must >= 1, input is 0"},
      {"negative odd quantity",
       [](Order& o) {
         // A negative value fails the ">= 1" rule before any per-market rule, even for an odd-lot
         // market.
         o.quantity = -5;
         o.market_type = MarketType::IntradayOdd;
       },
       "Quantity must >= 1, input is -5"},
      {"common 1000", [](Order& o) { o.quantity = 1000; }, ""},
      {"common 499000", [](Order& o) { o.quantity = 499000; }, ""},
      {"common 999", [](Order& o) { o.quantity = 999; },
       "Quantity must be multiply of 1000, input is 999"},
      {"common 1500", [](Order& o) { o.quantity = 1500; },
       "Quantity must be multiply of 1000, input is 1500"},
      {"common 500000", [](Order& o) { o.quantity = 500000; },
       "Quantity must small or equal to 499000, input is 500000"},
      {"fixing 500500 unit first",
       [](Order& o) {
         // 500500 is both over 499000 and not a multiple of 1000; only the multiple rule is
         // reported, so it runs first.
         o.market_type = MarketType::Fixing;
         o.quantity = 500500;
       },
       "Quantity must be multiply of 1000, input is 500500"},
      {"emg 999",
       [](Order& o) {
         // Emg accepts 999 but rejects 1001 and 500000, so below 1000 any count passes, and above
         // it the common board-lot rules apply.
         o.market_type = MarketType::Emg;
         o.quantity = 999;
       },
       ""},
      {"emg 1001",
       [](Order& o) {
         o.market_type = MarketType::Emg;
         o.quantity = 1001;
       },
       "Quantity must be multiply of 1000, input is 1001"},
      {"emg 500000",
       [](Order& o) {
         o.market_type = MarketType::Emg;
         o.quantity = 500000;
       },
       "Quantity must small or equal to 499000, input is 500000"},
      {"intraday odd 999",
       [](Order& o) {
         // IntradayOdd, Odd and EmgOdd all share the "< 1000" rule.
         o.market_type = MarketType::IntradayOdd;
         o.quantity = 999;
       },
       ""},
      {"intraday odd 1000",
       [](Order& o) {
         o.market_type = MarketType::IntradayOdd;
         o.quantity = 1000;
       },
       "Quantity must < 1000, input is 1000"},
      {"odd 5000",
       [](Order& o) {
         o.market_type = MarketType::Odd;
         o.quantity = 5000;
       },
       "Quantity must < 1000, input is 5000"},
      {"emg odd 1000",
       [](Order& o) {
         o.market_type = MarketType::EmgOdd;
         o.quantity = 1000;
       },
       "Quantity must < 1000, input is 1000"},
      {"unsupported market", [](Order& o) { o.market_type = MarketType::UnSupported; },
       "No UnSupported or UnDefined type"},
      {"undefined market before price",
       [](Order& o) {
         // With both the market type and the price wrong, the type error is the one reported.
         o.market_type = MarketType::UnDefined;
         o.price.reset();
       },
       "No UnSupported or UnDefined type"},
      {"limit without price", [](Order& o) { o.price.reset(); }, "Must Provide Price"},
      {"limit 10.55", [](Order& o) { o.price = "10.55"; }, ""},
      {"limit 10.555", [](Order& o) { o.price = "10.555"; }, ""},
      {"limit 1e3", [](Order& o) { o.price = "1e3"; },
       "Price should be numbers with up to 2 decimal places, input is 1e3"},
      {"limit -5", [](Order& o) { o.price = "-5"; },
       "Price should be numbers with up to 2 decimal places, input is -5"},
      {"limit empty", [](Order& o) { o.price = ""; },
       "Price should be numbers with up to 2 decimal places, input is "},
      {"market without price",
       [](Order& o) {
         // A market order passes only with no price at all; the next case shows that an empty
         // string counts as a price.
         o.price_type = PriceType::Market;
         o.price.reset();
       },
       ""},
      {"market with empty price",
       [](Order& o) {
         o.price_type = PriceType::Market;
         o.price = "";
       },
       "Price should be empty"},
      {"reference with price", [](Order& o) { o.price_type = PriceType::Reference; },
       "Price should be empty"},
      {"unsupported price type", [](Order& o) { o.price_type = PriceType::UnSupported; },
       "No UnSupported or UnDefined type"},
      {"undefined side", [](Order& o) { o.buy_sell = BSAction::UnDefined; },
       "No UnSupported or UnDefined type"},
      {"unsupported validity", [](Order& o) { o.time_in_force = TimeInForce::UnSupported; },
       "No UnSupported or UnDefined type"},
      {"undefined order type", [](Order& o) { o.order_type = OrderType::UnDefined; },
       "No UnSupported or UnDefined type"},
      {"user_def, sess and date not checked",
       [](Order& o) {
         // These fields are left unchecked by check_order; their text has separate rules, tested
         // in UserDefRules below.
         o.user_def = "a b!";
         o.sess = "x";
         o.date = "nonsense";
       },
       ""},
  };
  // Each case starts from a fresh copy, so no edit carries over into the next case.
  for (const OrderCase& c : cases) {
    Order order = valid_order();
    c.change(order);
    // The copy taken before the call lets the test show that check_order leaves the order
    // unchanged, whether the check passes or fails.
    const Order before = order;
    EXPECT_EQ(outcome(check_order(order)), c.expected) << c.name;
    EXPECT_EQ(order, before) << c.name;
  }
}

// The failure carries an OrderCheckError directly, not wrapped in another error, with the empty
// field's name as its text.
TEST(CheckOrder, FailuresAreOrderCheckErrorsCarriedDirectly) {
  Order order = valid_order();
  order.stock_no.clear();
  Status status = check_order(order);
  ASSERT_FALSE(status.ok());
  const auto* inner = status.error().get<OrderCheckError>();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->kind, OrderCheckError::Kind::FieldEmptyError);
  EXPECT_EQ(inner->text, "stock_no");
}

// A good price is digits with at most one point, where either side of the point may be empty but
// not both; signs, spaces, exponents, separators, words and full-width digits fail.
TEST(CheckPriceText, DigitsAndOnePoint) {
  for (const char* good : {"0", "10", "10.5", "10.555", "5.", ".5", "0000.00"})
    EXPECT_TRUE(check_price_text(good).ok()) << good;
  for (const char* bad : {"", ".", "..", "1.2.3", "1e3", "-5", "+5", " 5", "5 ", "1,000", "NaN",
                          "inf", "１"})
    EXPECT_FALSE(check_price_text(bad).ok()) << bad;
}

// Holds the requested new price and new price type, the order's present price type, and the
// expected failure text.
struct ModifyPriceCase {
  std::optional<std::string> new_price;
  std::optional<PriceType> new_price_type;
  PriceType price_type;
  const char* expected;
};

// When a new price type is given, it and the present type decide whether a new price is required
// or forbidden. A Market order cannot be moved to another type, and nothing can be moved to
// Market.
TEST(CheckModifyPrice, NewPriceAgainstNewAndPresentPriceType) {
  using P = PriceType;
  const ModifyPriceCase cases[] = {
      {std::nullopt, std::nullopt, P::Limit, "Not enough parameter to modify price"},
      {std::nullopt, P::Limit, P::Limit, "Must Provide Price"},
      {std::nullopt, P::Market, P::Limit, "MarketPrice cannot change from others"},
      {std::nullopt, P::UnSupported, P::Limit, "No UnSupported or UnDefined type"},
      {std::nullopt, P::UnDefined, P::Limit, "No UnSupported or UnDefined type"},
      {std::nullopt, P::LimitUp, P::Limit, ""},
      {std::nullopt, P::LimitDown, P::Market, ""},
      {std::nullopt, P::Reference, P::Limit, ""},
      {"not a price", std::nullopt, P::Limit, ""},
      {"66.5", P::Limit, P::Limit, ""},
      {"66.5", P::Limit, P::Market, "MarketPrice cannot change to others"},
      {"6a", P::Limit, P::Limit, "Price should be numbers with up to 2 decimal places, input is 6a"},
      {"66", P::UnDefined, P::Limit, "No UnSupported or UnDefined type"},
      {"66", P::Market, P::Limit, "Price should be empty"},
      {"66", P::LimitUp, P::Limit, "Price should be empty"},
      {"66", P::LimitDown, P::Limit, "Price should be empty"},
      {"", P::Reference, P::Limit, "Price should be empty"},
  };
  for (const ModifyPriceCase& c : cases) {
    ModifyPrice change;
    // txse and stock_no are filled only so the change is complete; no case varies them.
    change.txse = "1";
    change.stock_no = "2881";
    change.price_type = c.price_type;
    change.new_price = c.new_price;
    change.new_price_type = c.new_price_type;
    EXPECT_EQ(outcome(check_modify_price(change)), c.expected)
        << c.new_price.value_or("<none>") << " " << (c.new_price_type ? variant_name(*c.new_price_type) : "<none>");
  }
}

// Modify quantity allows 0 and sets no upper bound; Common accepts 600000. Emg accepts any count
// below 1000 or a multiple of 1000.
TEST(CheckModifyQuantity, RuleByMarketType) {
  struct Case {
    MarketType market;
    std::int64_t quantity;
    const char* expected;
  };
  const Case cases[] = {
      {MarketType::Emg, 500, ""},
      {MarketType::Emg, 2000, ""},
      {MarketType::Emg, -1500, "Quantity must >= 0, input is -1500"},
      {MarketType::Emg, 1500, "Quantity must < 1000, input is 1500"},
      {MarketType::Common, 0, ""},
      {MarketType::Common, -3000, "Quantity must >= 0, input is -3000"},
      {MarketType::Common, 600000, ""},
      {MarketType::Common, 1500, "Quantity must be multiply of 1000, input is 1500"},
      {MarketType::Fixing, 1, "Quantity must be multiply of 1000, input is 1"},
      {MarketType::UnSupported, 1000, ""},
      {MarketType::UnDefined, 10, "Quantity must be multiply of 1000, input is 10"},
      {MarketType::Odd, 999, ""},
      {MarketType::IntradayOdd, -7, "Quantity must >= 0, input is -7"},
      {MarketType::EmgOdd, 1000, "Quantity must < 1000, input is 1000"},
  };
  for (const Case& c : cases) {
    ModifyQuantity change;
    change.market_type = c.market;
    change.new_quantity = c.quantity;
    EXPECT_EQ(outcome(check_modify_quantity(change)), c.expected)
        << variant_name(c.market) << " " << c.quantity;
  }
}

// The clearing rule runs first. When it removes the text, the cutting rule finds nothing to cut
// and returns nullopt.
TEST(UserDefRules, ClearThenTruncate) {
  struct Case {
    std::optional<std::string> user_def;
    // The clearing rule returns the characters it rejected, joined in order with repeats kept, and
    // leaves user_def empty (nullopt). It returns nullopt when it changed nothing.
    std::optional<std::string> invalid;    // returned by the clearing rule
    // The cutting rule returns the full text when it was longer than 10 bytes and had to be cut,
    // or nullopt when nothing was cut.
    std::optional<std::string> original;   // returned by the cutting rule
    std::optional<std::string> after;      // the order's text at the end
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, ""},
      {"Abc123", std::nullopt, std::nullopt, "Abc123"},
      {"ABC_1", "_", std::nullopt, std::nullopt},
      {"a b!", " !", std::nullopt, std::nullopt},
      {"a__b", "__", std::nullopt, std::nullopt},
      {"ABCDEFGHIJKL", std::nullopt, "ABCDEFGHIJKL", "ABCDEFGHIJ"},
      {"ABCDEFGHIJ", std::nullopt, std::nullopt, "ABCDEFGHIJ"},
      {"單號1", "單號", std::nullopt, std::nullopt},
      {"ABCDEFGHIJKL測", "測", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Order order = valid_order();
    order.user_def = c.user_def;
    EXPECT_EQ(clear_invalid_order_user_def(order), c.invalid) << c.user_def.value_or("<none>");
    EXPECT_EQ(truncate_order_user_def(order), c.original) << c.user_def.value_or("<none>");
    EXPECT_EQ(order.user_def, c.after) << c.user_def.value_or("<none>");
  }
}

// Cutting keeps whole UTF-8 characters only, so the result may be shorter than 10 bytes.
TEST(UserDefText, CutsOnWholeCharacters) {
  EXPECT_EQ(truncate_to_10_bytes("ABCDEFGHIJK"), "ABCDEFGHIJ");
  // Keeping the 3-byte character would give 12 bytes, so it is dropped and 9 remain.
  EXPECT_EQ(truncate_to_10_bytes("ABCDEFGHI測"), "ABCDEFGHI");  // 9 + 3 bytes
  EXPECT_EQ(truncate_to_10_bytes("測試測試"), "測試測");       // 9 of 12 bytes
  EXPECT_EQ(truncate_to_10_bytes("short"), "short");
  // A stray continuation byte is a character of its own.
  EXPECT_EQ(invalid_user_def_chars("a\x80z"), std::string("\x80"));
  EXPECT_EQ(invalid_user_def_chars("x😀y"), std::string("😀"));
  EXPECT_EQ(invalid_user_def_chars("A1"), std::nullopt);
}

}  // namespace
}  // namespace zelan
