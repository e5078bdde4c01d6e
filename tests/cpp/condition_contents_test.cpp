// The pure parts of conditional orders: exact hundredths, order contents,
// condition texts and kind codes, the order and take-profit/stop-loss
// checks, the validity dates, and the contracts' JSON.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/dates.h"
#include "base/json.h"
#include "support/condition_fixture.h"
#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/condition_text.h"
#include "zelan/zelan_sdk/condition/contents.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/decimals.h"
#include "zelan/zelan_sdk/futopt/symbols.h"
#include "zelan/zelan_sdk/condition/tpsl.h"

namespace zelan::condition {
namespace {

// Collapses a Status into one comparable string, "ok" on success and the error's display text
// otherwise, so a table can keep successes and refusals in the same expected-outcome column.
std::string failure_text(const Status& status) {
  return status.ok() ? "ok" : status.error().display();
}
template <class T>
std::string failure_text(const Result<T>& result) {
  return result.ok() ? "ok" : result.error().display();
}

// Baseline stock order that each stock test copies and changes in one field. Its two-decimal price
// "580.5" becomes 58050 hundredths, and its 3000 shares on the Common market are sent as 3 in the
// contents test below.
ConditionOrder stock_order() {
  ConditionOrder o;
  o.buy_sell = BSAction::Buy;
  o.symbol = "2330";
  o.price = "580.5";
  o.quantity = 3000;
  o.market_type = ConditionMarketType::Common;
  o.price_type = ConditionPriceType::Limit;
  o.time_in_force = TimeInForce::ROD;
  o.order_type = ConditionOrderType::Stock;
  return o;
}

// Baseline futures order: a limit sell of 2 lots with IOC. Its price "18000.25" reads as 1800025
// hundredths in the content test.
FutOptConditionOrder futopt_order() {
  FutOptConditionOrder o;
  o.market_type = FutOptConditionMarketType::Future;
  o.buy_sell = BSAction::Sell;
  o.symbol = "TXFA6";
  o.price_type = FutOptConditionPriceType::Limit;
  o.price = "18000.25";
  o.lot = 2;
  o.time_in_force = TimeInForce::IOC;
  o.order_type = FutOptConditionOrderType::New;
  return o;
}

// Builds a Reference, MatchedPrice, GreaterThanOrEqual condition, which the text tests render as
// "MP" with operator digit "1". Symbol and value pass through unchecked, so tests can feed
// malformed pieces to the checkers and formatters.
Condition price_condition(std::string symbol, std::string value) {
  return Condition{TradingType::Reference, std::move(symbol), TriggerContent::MatchedPrice,
                   std::move(value), Operator::GreaterThanOrEqual};
}

// Each text is read two ways: truncated to whole hundredths as a signed 64-bit value, and rounded
// half-to-even as a decimal string with no width limit. Both work on the decimal digits
// themselves, so no rounding error from binary fractions can creep in.
TEST(ConditionDecimals, HundredthsAreExact) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> truncated;
    std::optional<std::string> half_even;
  };
  // Traced: "12.355" truncates to 1235; the dropped part is exactly one half and 1235 is odd, so
  // half-even gives 1236. "12.345" stays 1234 because 1234 is even, and "12.3451" is above half so
  // it rounds up. The truncated form stops at INT64_MAX, which is "92233720368547758.07", while
  // the string form keeps going and can even carry into a new leading digit.
  const Case cases[] = {
      {"12.355", 1235, "1236"},  // binary floating point would give 1235.4999...
      {"12.345", 1234, "1234"},
      {"12.365", 1236, "1236"},
      {"12.3451", 1234, "1235"},
      {"7", 700, "700"},
      {"0.005", 0, "0"},
      {"0.015", 1, "2"},
      // A price or trigger value never changes sign: no sign reads.
      {"-1.255", std::nullopt, std::nullopt},
      {"-0.001", std::nullopt, std::nullopt},
      {".5", 50, "50"},
      {"5.", 500, "500"},
      {"+3.1", std::nullopt, std::nullopt},
      {"92233720368547758.07", 9223372036854775807, "9223372036854775807"},
      {"92233720368547758.08", std::nullopt, "9223372036854775808"},
      {"-92233720368547758.08", std::nullopt, std::nullopt},
      {"99999999999999999999999999999.995", std::nullopt, "10000000000000000000000000000000"},
      {"abc", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"1.2.3", std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt},
      {" 1", std::nullopt, std::nullopt},
      {"1,000", std::nullopt, std::nullopt},
  };
  // The trace labels each failure with its input text, since many rows share the same expected
  // values.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hundredths_truncated(c.text), c.truncated);
    EXPECT_EQ(hundredths_half_even(c.text), c.half_even);
  }
}

TEST(ConditionContents, LimitPricesAreRefusedRatherThanChanged) {
  struct Case {
    bool is_limit;
    std::optional<std::string> price;
    const char* outcome;  // the hundredths, or the error text
  };
  // The last rows show that a missing limit price has its own error, distinct from the
  // malformed-price one, while a non-limit order gives 0 even for "abc" or no price at all.
  const Case cases[] = {
      {true, "21474836.47", "2147483647"},
      {true, "-21474836.48",
       "Price should be numbers with up to 2 decimal places, input is -21474836.48"},
      {true, "+12.5", "Price should be numbers with up to 2 decimal places, input is +12.5"},
      {true, "0", "0"},
      {true, "12.5", "1250"},
      {true, "1.239", "Price should be numbers with up to 2 decimal places, input is 1.239"},
      {true, "21474836.48",
       "Price should be numbers with up to 2 decimal places, input is 21474836.48"},
      {true, "abc", "Price should be numbers with up to 2 decimal places, input is abc"},
      {true, std::nullopt, "PriceType 是 Limit 的時候, price 要有值"},
      {false, "abc", "0"},
      {false, std::nullopt, "0"},
  };
  // A missing price has no text of its own, so the trace shows "(none)" instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price.value_or("(none)"));
    auto price = content_price(c.is_limit, c.price);
    // Successes are printed with std::to_string so they compare against the same string column as
    // the error texts.
    EXPECT_EQ(price.ok() ? std::to_string(*price) : price.error().display(), c.outcome);
  }
}

// Comparing the serialized JSON pins every key and the order keys come out in, so adding, renaming
// or reordering a content field changes this expected string. fill_contract_account adds the
// account and personal fields to content built from the order alone.
TEST(ConditionContents, StockContentIsTheSpecifiedObject) {
  auto content = build_stock_order_content(stock_order());
  ASSERT_TRUE(content.ok());
  PersonalInfo personal;
  personal.ptid = "A123456789";
  personal.lmor = "wss://10.1.2.3:8443";
  fill_contract_account(*content, Account{"T", "6460", "1234567", "stock"}, personal);
  // stockNos is 3 because the Common market sends 3000 shares as 3, and price 580.5 is sent as
  // 58050; the string also shows 23 keys, the count the contract test checks for si1.
  EXPECT_EQ(write_json(to_json(*content)),
            R"({"ID":"A123456789","IPAddress":"10.1.2.3:8443","InputMark":"0","acno":"1234567",)"
            R"("amount":0,"buySell":"B","convertKind":"0","convertValue":0,"dayTradeID":"",)"
            R"("diff":0,"leadingCode":"01","marketType":"T","notify":"O","offsetType":" ",)"
            R"("orderCond":" ","orderKind":"0","price":58050,"priceMark":"0","stockNos":3,)"
            R"("stockNosLimit":0,"telNo":0,"ticketID":"2330","unit":"6460"})");
}

// Each row applies one change to a fresh baseline and checks a single key, so rows cannot affect
// each other.
TEST(ConditionContents, StockFieldsByOrder) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because every row's lambda captures nothing and so
    // converts to it.
    void (*change)(ConditionOrder&);
    const char* key;
    // The expected value is a Json so the type is pinned too: stockNos and price must be numbers,
    // the codes strings.
    Json value;
  };
  // Rows worth noting: IntradayOdd keeps shares (500 stays 500) while Fixing still sends 3000 as
  // 3, and a Market price type sends price 0 even when a price text is set.
  const Case cases[] = {
      {"intraday odd quantity", [](ConditionOrder& o) {
         o.market_type = ConditionMarketType::IntradayOdd;
         o.quantity = 500;
       }, "stockNos", 500},
      {"intraday odd code", [](ConditionOrder& o) { o.market_type = ConditionMarketType::IntradayOdd; },
       "leadingCode", "03"},
      {"odd code", [](ConditionOrder& o) { o.market_type = ConditionMarketType::Odd; },
       "leadingCode", "02"},
      {"fixing in lots", [](ConditionOrder& o) { o.market_type = ConditionMarketType::Fixing; },
       "stockNos", 3},
      {"market price", [](ConditionOrder& o) {
         o.price_type = ConditionPriceType::Market;
         o.price = "12.5";
       }, "price", 0},
      {"market mark", [](ConditionOrder& o) { o.price_type = ConditionPriceType::Market; },
       "priceMark", "1"},
      {"reference mark", [](ConditionOrder& o) { o.price_type = ConditionPriceType::Reference; },
       "priceMark", "7"},
      {"sell", [](ConditionOrder& o) { o.buy_sell = BSAction::Sell; }, "buySell", "S"},
      {"FOK", [](ConditionOrder& o) { o.time_in_force = TimeInForce::FOK; }, "orderCond", "1"},
      {"IOC", [](ConditionOrder& o) { o.time_in_force = TimeInForce::IOC; }, "orderCond", "2"},
      {"margin", [](ConditionOrder& o) { o.order_type = ConditionOrderType::Margin; },
       "orderKind", "1"},
      {"short", [](ConditionOrder& o) { o.order_type = ConditionOrderType::Short; },
       "orderKind", "2"},
      {"day trade", [](ConditionOrder& o) { o.order_type = ConditionOrderType::DayTrade; },
       "orderKind", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConditionOrder order = stock_order();
    c.change(order);
    auto content = build_stock_order_content(order);
    ASSERT_TRUE(content.ok()) << content.error().display();
    // Looking up only one key keeps each row independent of all the other fields of the content.
    EXPECT_EQ(to_json(*content)[c.key], c.value);
  }
  // An UnDefined side fails the whole build with the generic unsupported-type error rather than
  // producing content.
  ConditionOrder unknown = stock_order();
  unknown.buy_sell = BSAction::UnDefined;
  EXPECT_EQ(failure_text(build_stock_order_content(unknown)), "No UnSupported or UnDefined type");
}

// Futures and options content differs from stock content: the lot count goes straight into
// stockNos, there is no leadingCode key, orderKind is null, and the symbol is replaced by its
// gateway form.
TEST(ConditionContents, FutOptContentAndGatewaySymbols) {
  auto content = build_futopt_order_content(futopt_order());
  ASSERT_TRUE(content.ok()) << content.error().display();
  const Json json = to_json(*content);
  EXPECT_EQ(json["marketType"], "F");
  EXPECT_EQ(json["openOffsetKind"], "0");
  // orderKind is expected to be null while leadingCode must be absent altogether, which is why the
  // two are checked differently.
  EXPECT_EQ(json["orderKind"], nullptr);
  EXPECT_FALSE(json.contains("leadingCode"));
  EXPECT_EQ(json["price"], 1800025);
  EXPECT_EQ(json["stockNos"], 2);
  EXPECT_EQ(json["orderCond"], "2");
  EXPECT_EQ(json["buySell"], "S");
  // Only the first four characters are pinned, because the gateway form of the symbol keeps the
  // rest of the given text after the rewritten head.
  EXPECT_EQ(json["ticketID"].get<std::string>().substr(0, 4), "FITX");

  struct Case {
    const char* symbol;
    FutOptConditionMarketType market;
    const char* gateway;
  };
  const Case cases[] = {
      {"TXO18000A6", FutOptConditionMarketType::Option, "TXO18000A6"},  // head not in the table
      {"MXF18000A6", FutOptConditionMarketType::OptionNight, "FIMTX18000A6"},
      {"TXO1", FutOptConditionMarketType::Option, "TXO1"},
      {"ZZ", FutOptConditionMarketType::Future, "ZZ"},
      {"MXF??", FutOptConditionMarketType::FutureNight, "FIMTX??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    auto symbol = futopt::to_gateway_futopt_symbol(c.symbol, c.market);
    EXPECT_EQ(symbol.ok() ? *symbol : symbol.error().display(), c.gateway);
  }
  // A symbol in non-Latin characters is refused, unlike the unknown Latin heads above, which pass
  // through unchanged.
  EXPECT_FALSE(futopt::to_gateway_futopt_symbol("台指期", FutOptConditionMarketType::Future).ok());

  // Each failure case starts from a fresh baseline so that exactly one field is wrong.
  FutOptConditionOrder no_lot = futopt_order();
  no_lot.lot.reset();
  EXPECT_EQ(failure_text(build_futopt_order_content(no_lot)), "need lot value");
  FutOptConditionOrder three_decimals = futopt_order();
  three_decimals.price = "1.239";
  EXPECT_EQ(failure_text(build_futopt_order_content(three_decimals)),
            "Price should be numbers with up to 2 decimal places, input is 1.239");
  // An UnSupported time in force hits the same generic error as an undefined side.
  FutOptConditionOrder undefined_tif = futopt_order();
  undefined_tif.time_in_force = TimeInForce::UnSupported;
  EXPECT_EQ(failure_text(build_futopt_order_content(undefined_tif)),
            "No UnSupported or UnDefined type");
}

// A closing leg is built from the opening content: the side is reversed, and price, order kind and
// order condition come from the leg. offsetType depends on the end date, the intraday flag and the
// account type.
TEST(ConditionContents, ClosingLegs) {
  auto opening = build_stock_order_content(stock_order());
  ASSERT_TRUE(opening.ok());
  TPSLOrder leg;
  leg.time_in_force = TimeInForce::FOK;
  leg.price_type = ConditionPriceType::Limit;
  leg.order_type = ConditionOrderType::Margin;
  leg.target_price = "600";
  leg.price = "601.25";
  struct Case {
    std::optional<std::string> end_date;
    std::optional<bool> intraday;
    std::string_view account_type;
    const char* offset_type;
    Json open_offset;
  };
  // Traced: a stock account with no end date gives "0". With an end date, intraday true gives "2",
  // and false or absent gives "1". A futopt account gives "2" and adds openOffsetKind "1". Any
  // other account type gives a blank.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "stock", "0", nullptr},
      {"2026/12/31", true, "stock", "2", nullptr},
      {"2026/12/31", false, "stock", "1", nullptr},
      {"2026/12/31", std::nullopt, "stock", "1", nullptr},
      {std::nullopt, std::nullopt, "futopt", "2", "1"},
      {std::nullopt, std::nullopt, "other", " ", nullptr},
  };
  for (const Case& c : cases) {
    auto content = build_stock_tpsl_content(*opening, leg, c.end_date, c.intraday, c.account_type,
                                            BSAction::Buy);
    ASSERT_TRUE(content.ok()) << content.error().display();
    const Json json = to_json(*content);
    EXPECT_EQ(json["offsetType"], c.offset_type);
    // A missing openOffsetKind is compared as a default null Json, so an absent key matches an
    // expected nullptr.
    EXPECT_EQ(json.contains("openOffsetKind") ? json["openOffsetKind"] : Json(), c.open_offset);
    EXPECT_EQ(json["buySell"], "S");
    // The sent price is the leg's price 601.25, not its target price; the target feeds only the
    // condition.
    EXPECT_EQ(json["price"], 60125);
    // Margin gives orderKind "1" and FOK gives orderCond "1", the same mapping the opening stock
    // content uses.
    EXPECT_EQ(json["orderKind"], "1");
    EXPECT_EQ(json["orderCond"], "1");
  }
  // After all six builds the opening content still holds its buy side, so each leg works on its
  // own copy.
  EXPECT_EQ(opening->buySell, "B");  // the opening content is never changed

  // A Market price type with no price gives price 0 in the close content.
  ConditionDayTrade day_trade{"133000", true, std::nullopt, ConditionPriceType::Market};
  auto margin_close = build_day_trade_close_content(*opening, day_trade, BSAction::Sell,
                                                    ConditionOrderType::Margin);
  ASSERT_TRUE(margin_close.ok());
  // Passing Sell yields buySell "B". A margin close sends orderKind "2" and a short close "1".
  EXPECT_EQ(margin_close->buySell, "B");
  EXPECT_EQ(margin_close->orderKind, "2");
  EXPECT_EQ(margin_close->price, 0);
  EXPECT_EQ(margin_close->offsetType, "0");
  auto short_close = build_day_trade_close_content(*opening, day_trade, BSAction::Buy,
                                                   ConditionOrderType::Short);
  ASSERT_TRUE(short_close.ok());
  EXPECT_EQ(short_close->orderKind, "1");
  // The same day-trade settings with a Limit price type and no price now fail with the
  // limit-needs-price error.
  day_trade.price_type = ConditionPriceType::Limit;
  EXPECT_EQ(failure_text(build_day_trade_close_content(*opening, day_trade, BSAction::Buy,
                                                       ConditionOrderType::Stock)),
            "PriceType 是 Limit 的時候, price 要有值");
}

// On the Common market, Type2 turns shares into lots: 5000 becomes 5 and 20000 becomes 20. Type5
// on Common and Type4 on Odd keep the single quantity in shares and report a total of 0. The
// futopt conversion passes 5000 through unchanged.
TEST(ConditionContents, SplitDescriptions) {
  SplitDescription split{TimeSliceOrderType::Type2, 30, 5000, 20000, "090000", "120000"};
  auto lots = convert_stock_split_description(ConditionMarketType::Common, split);
  EXPECT_EQ(lots.singleQuantity, 5);
  EXPECT_EQ(lots.totalQuantity, 20);
  split.method = TimeSliceOrderType::Type5;
  auto type5 = convert_stock_split_description(ConditionMarketType::Common, split);
  EXPECT_EQ(type5.singleQuantity, 5000);
  EXPECT_EQ(type5.totalQuantity, 0);
  split.method = TimeSliceOrderType::Type4;
  auto type4 = convert_stock_split_description(ConditionMarketType::Odd, split);
  EXPECT_EQ(type4.singleQuantity, 5000);
  EXPECT_EQ(type4.totalQuantity, 0);
  EXPECT_EQ(convert_futopt_split_description(split).singleQuantity, 5000);
}

// Where a split travels in lots, its quantities are whole lots, never cut;
// the odd-lot markets and the methods that keep shares pass any.
TEST(ConditionContents, SplitQuantitiesInLotsAreWholeLots) {
  // Each quantity, single and then total when present, must be at least 1 and, where sent in lots,
  // a multiple of 1000. A quantity of 0 or -1000 gets the ">= 1" error rather than the multiple
  // error, and a missing total is skipped.
  struct Case {
    ConditionMarketType market;
    TimeSliceOrderType method;
    std::int64_t single;
    std::optional<std::int64_t> total;
    const char* outcome;
  };
  using M = ConditionMarketType;
  using T = TimeSliceOrderType;
  // Per the rows: Fixing with Type1 refuses 1500, Type4 accepts 2000, and Type5, Type7 and both
  // odd-lot markets accept quantities that are not multiples of 1000.
  const Case cases[] = {
      {M::Common, T::Type2, 3000, 9000, "ok"},
      {M::Common, T::Type2, 1500, 9000, "Quantity must be multiply of 1000, input is 1500"},
      {M::Common, T::Type2, 500, 9000, "Quantity must be multiply of 1000, input is 500"},
      {M::Common, T::Type2, 0, 9000, "Quantity must >= 1, input is 0"},
      {M::Common, T::Type2, -1000, 9000, "Quantity must >= 1, input is -1000"},
      {M::Common, T::Type2, 3000, 2500, "Quantity must be multiply of 1000, input is 2500"},
      {M::Common, T::Type2, 3000, 0, "Quantity must >= 1, input is 0"},
      {M::Fixing, T::Type1, 1500, std::nullopt, "Quantity must be multiply of 1000, input is 1500"},
      {M::Common, T::Type4, 2000, std::nullopt, "ok"},
      {M::Common, T::Type5, 1500, 2500, "ok"},
      {M::Fixing, T::Type7, 1, 3, "ok"},
      {M::Odd, T::Type2, 1500, 2500, "ok"},
      {M::IntradayOdd, T::Type1, 7, std::nullopt, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.single));
    // Only the method and the quantities vary; the other split fields are fixed.
    const SplitDescription split{c.method, 30, c.single, c.total, "090000", "120000"};
    EXPECT_EQ(failure_text(check_stock_split_quantities(c.market, split)), c.outcome);
  }
}

// The conditions a caller gives: at least one where the list is required,
// each symbol a plain text piece and each trigger value a decimal text.
TEST(ConditionChecks, GivenConditions) {
  struct Case {
    const char* name;
    std::vector<Condition> conditions;
    bool may_be_empty;
    const char* outcome;
  };
  // Wraps one price condition with the given trigger value.
  const auto trigger = [](const char* value) {
    return std::vector<Condition>{price_condition("2330", value)};
  };
  // A trigger value passes only as unsigned decimal text: an empty value, letters, a sign, a
  // blank, scientific form or one with ";" and "," is refused. The symbol is refused for a comma.
  // The "second of two" row shows every condition is checked, not only the first, and a Scheduled
  // TIME condition passes the same check.
  const Case cases[] = {
      {"one", trigger("580.5"), false, "ok"},
      {"none where required", {}, false, "Parameter conditions error, please check document"},
      {"none where optional", {}, true, "ok"},
      {"empty trigger", trigger(""), false, "Parameter triggerValue error, please check document"},
      {"letters", trigger("abc"), false, "Parameter triggerValue error, please check document"},
      {"a sign", trigger("-15"), false, "Parameter triggerValue error, please check document"},
      {"a blank", trigger("15 "), false, "Parameter triggerValue error, please check document"},
      {"text that would add a condition", trigger("1;N,TIME,TT,0,1"), false,
       "Parameter triggerValue error, please check document"},
      {"symbol", {price_condition("23,30", "1")}, false,
       "Parameter symbol error, please check document"},
      {"second of two", {price_condition("2330", "1"), price_condition("2330", "1e3")}, false,
       "Parameter triggerValue error, please check document"},
      {"a time", {Condition{TradingType::Scheduled, "TIME", TriggerContent::Time, "134000",
                            Operator::GreaterThanOrEqual}}, false, "ok"},
  };
  for (const Case& c : cases) {
    // The row name follows the assertion so a failure shows which case broke.
    EXPECT_EQ(failure_text(check_conditions("conditions", c.conditions, c.may_be_empty)),
              c.outcome)
        << c.name;
  }
}

// A contract of this year: the symbol readers take a year digit that is this
// year's or the next, so a fixed digit would fail the test once its year is over.
std::string this_years(std::string_view symbol_without_year) {
  // Appends the last digit of the local year, so a year ending in 6 turns "TXFA" into "TXFA6". The
  // cast is needed because year() returns a std::chrono::year, not an int.
  return fmt::format("{}{}", symbol_without_year, static_cast<int>(dates::local_today().year()) % 10);
}

// Each condition becomes comma-joined pieces: a leading type code, the symbol, the trigger code,
// the value and an operator digit. Price-like triggers become half-even hundredths (12.355 to
// 1236, 17000 to 1700000). TotalQuantity is copied as given, and a value that is not a number is
// copied unchanged, since the formatter does not check it. Scheduled writes TIME whatever symbol
// it was given.
TEST(ConditionTexts, StockAndFutOptTexts) {
  const std::string future = this_years("TXFA");
  const std::string option = this_years("TXO18000A");
  struct Case {
    const char* name;
    Condition condition;
    std::string stock;   // on a Common order
    std::string futopt;  // on a FutureNight order; empty: not tried
  };
  const Case cases[] = {
      {"reference price", price_condition("2330", "580.5"), "T,2330,MP,58050,1",
       "G,2330,MP,58050,1"},
      {"half even", price_condition("2330", "12.355"), "T,2330,MP,1236,1", "G,2330,MP,1236,1"},
      {"not a number stays", price_condition("2330", "abc"), "T,2330,MP,abc,1",
       "G,2330,MP,abc,1"},
      {"scheduled",
       Condition{TradingType::Scheduled, "ignored", TriggerContent::Time, "134000",
                 Operator::GreaterThanOrEqual},
       "N,TIME,TT,134000,1", "N,TIME,TT,134000,1"},
      {"index bid",
       Condition{TradingType::Index, "IX0001", TriggerContent::BidPrice, "17000",
                 Operator::LessThan},
       "I,IX0001,BP,1700000,6", "I,IX0001,BP,1700000,6"},
      {"total quantity keeps decimals",
       Condition{TradingType::Reference, future, TriggerContent::TotalQuantity, "10.5",
                 Operator::GreaterThan},
       "T," + future + ",TQ,10.5,5", ""},
      {"option", Condition{TradingType::Reference, option, TriggerContent::AskPrice, "12",
                           Operator::LessThanOrEqual},
       "T," + option + ",SP,1200,2", "P," + option + ",SP,1200,2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stock = format_condition_text(c.condition, ConditionMarketType::Common);
    // Comparing failure_text to "ok" picks the value on success and the error text otherwise, the
    // same choice as ok().
    EXPECT_EQ(failure_text(stock) == "ok" ? *stock : failure_text(stock), c.stock);
    if (!c.futopt.empty()) {
      auto futopt =
          format_futopt_condition_text(c.condition, FutOptConditionMarketType::FutureNight);
      EXPECT_EQ(futopt.ok() ? *futopt : futopt.error().display(), c.futopt);
    }
  }
  // The Odd market writes its own leading code but still converts "1" to 100 hundredths.
  auto odd = format_condition_text(price_condition("2330", "1"), ConditionMarketType::Odd);
  EXPECT_EQ(odd.value(), "S,2330,MP,100,1");
  // On the day Future market the symbol in the text is rewritten to its gateway form; only the
  // prefix is pinned because the tail carries the year digit.
  auto day_future =
      format_futopt_condition_text(price_condition(future, "1"), FutOptConditionMarketType::Future);
  ASSERT_TRUE(day_future.ok());
  EXPECT_EQ(day_future->substr(0, 7), "F,FITX2");
}

// Both formatters refuse a symbol or value with a comma, a semicolon, a "?", a newline or an
// embedded NUL, so these pieces cannot reach the comma- and semicolon-joined text.
TEST(ConditionTexts, PiecesThatWouldChangeTheTextAreRefused) {
  struct Case {
    Condition condition;
    const char* error;
  };
  // The NUL row builds its symbol with an explicit length of 4, since a plain literal would end
  // the string at the NUL.
  const Case cases[] = {
      {price_condition("2330,2317", "1"), "Parameter symbol error, please check document"},
      {price_condition("2330", "1;N,TIME,TT,0,1"),
       "Parameter triggerValue error, please check document"},
      {price_condition("2330?", "1"), "Parameter symbol error, please check document"},
      {price_condition("2330", "1\n"), "Parameter triggerValue error, please check document"},
      {price_condition(std::string("23\x00" "0", 4), "1"),
       "Parameter symbol error, please check document"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure_text(format_condition_text(c.condition, ConditionMarketType::Common)),
              c.error);
    EXPECT_EQ(failure_text(format_futopt_condition_text(c.condition,
                                                        FutOptConditionMarketType::Future)),
              c.error);
  }
}

// On Common, one condition gives 1301 and two or none give 1304; IntradayOdd gives 1305 whatever
// the count. For futures and options a single condition's code depends on its trigger and on
// whether the market counts with futures (FutureNight) or options (Option). TotalValue gives an
// empty code, and two or no conditions give the x304 codes.
TEST(ConditionTexts, KindCodes) {
  const std::vector<Condition> one{price_condition("2330", "1")};
  const std::vector<Condition> two{price_condition("2330", "1"), price_condition("2330", "2")};
  EXPECT_EQ(kind_code(ConditionMarketType::Common, one), "1301");
  EXPECT_EQ(kind_code(ConditionMarketType::Common, two), "1304");
  EXPECT_EQ(kind_code(ConditionMarketType::Common, {}), "1304");
  EXPECT_EQ(kind_code(ConditionMarketType::IntradayOdd, one), "1305");
  EXPECT_EQ(kind_code(ConditionMarketType::IntradayOdd, two), "1305");
  struct Case {
    TriggerContent trigger;
    const char* futures;
    const char* options;
  };
  const Case cases[] = {
      {TriggerContent::BidPrice, "2301", "3301"},   {TriggerContent::AskPrice, "2301", "3301"},
      {TriggerContent::MatchedPrice, "2301", "3301"}, {TriggerContent::TotalQuantity, "2302", "3302"},
      {TriggerContent::TotalValue, "", ""},          {TriggerContent::Time, "2303", "3303"},
  };
  for (const Case& c : cases) {
    // Each row changes only the trigger of a fresh condition.
    Condition condition = price_condition("TXFA6", "1");
    condition.trigger = c.trigger;
    EXPECT_EQ(futopt_kind_code(FutOptConditionMarketType::FutureNight, {condition}), c.futures);
    EXPECT_EQ(futopt_kind_code(FutOptConditionMarketType::Option, {condition}), c.options);
  }
  EXPECT_EQ(futopt_kind_code(FutOptConditionMarketType::Future, two), "2304");
  EXPECT_EQ(futopt_kind_code(FutOptConditionMarketType::OptionNight, {}), "3304");
}

// The rows show which check wins when several fail: an empty symbol is reported before a zero
// quantity, and a quantity below 1 before the unit rules. Common allows up to 499000 in multiples
// of 1000, while odd markets need fewer than 1000 and any count. A limit price must be present
// with at most two decimals and no sign or grouping, and a Market order must carry no price, not
// even "0".
TEST(ConditionChecks, StockOrderRulesInOrder) {
  struct Case {
    const char* name;
    void (*change)(ConditionOrder&);
    const char* error;
  };
  const Case cases[] = {
      {"valid", [](ConditionOrder&) {}, "ok"},
      {"empty symbol", [](ConditionOrder& o) {
         o.symbol.clear();
         o.quantity = 0;
       }, "Symbol should not be null and empty. Please recheck the symbol input."},
      {"zero quantity before units", [](ConditionOrder& o) { o.quantity = 0; },
       "Quantity must >= 1, input is 0"},
      {"499000 passes", [](ConditionOrder& o) { o.quantity = 499000; }, "ok"},
      {"500000", [](ConditionOrder& o) { o.quantity = 500000; },
       "Quantity must small or equal to 499000, input is 500000"},
      {"2500", [](ConditionOrder& o) { o.quantity = 2500; },
       "Quantity must be multiply of 1000, input is 2500"},
      {"odd 999", [](ConditionOrder& o) {
         o.market_type = ConditionMarketType::Odd;
         o.quantity = 999;
       }, "ok"},
      {"odd 1000", [](ConditionOrder& o) {
         o.market_type = ConditionMarketType::IntradayOdd;
         o.quantity = 1000;
       }, "Quantity must < 1000, input is 1000"},
      {"no price", [](ConditionOrder& o) { o.price.reset(); }, "Must Provide Price"},
      {"12.34", [](ConditionOrder& o) { o.price = "12.34"; }, "ok"},
      {"12.345", [](ConditionOrder& o) { o.price = "12.345"; },
       "Price should be numbers with up to 2 decimal places, input is 12.345"},
      {".5", [](ConditionOrder& o) { o.price = ".5"; }, "ok"},
      {"5.", [](ConditionOrder& o) { o.price = "5."; }, "ok"},
      {"1,000", [](ConditionOrder& o) { o.price = "1,000"; },
       "Price should be numbers with up to 2 decimal places, input is 1,000"},
      {"-5", [](ConditionOrder& o) { o.price = "-5"; },
       "Price should be numbers with up to 2 decimal places, input is -5"},
      {"lone point", [](ConditionOrder& o) { o.price = "."; },
       "Price should be numbers with up to 2 decimal places, input is ."},
      {"market with price", [](ConditionOrder& o) {
         o.price_type = ConditionPriceType::Market;
         o.price = "0";
       }, "Price should be empty"},
      {"undefined side", [](ConditionOrder& o) { o.buy_sell = BSAction::UnDefined; },
       "No UnSupported or UnDefined type"},
      {"unsupported time in force", [](ConditionOrder& o) {
         o.time_in_force = TimeInForce::UnSupported;
       }, "No UnSupported or UnDefined type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConditionOrder order = stock_order();
    c.change(order);
    EXPECT_EQ(failure_text(check_condition_order(order)), c.error);
  }
  // check_futopt_condition_order accepts a three-decimal price and a missing lot, both of which
  // building the content refuses in the test above; a lot of 0 still fails here.
  FutOptConditionOrder futopt = futopt_order();
  futopt.price = "18000.125";
  futopt.lot.reset();
  EXPECT_TRUE(check_futopt_condition_order(futopt).ok());
  futopt.lot = 0;
  EXPECT_EQ(failure_text(check_futopt_condition_order(futopt)), "Quantity must >= 1, input is 0");
}

// A limit leg needs a price with at most two decimals, and a market leg may have none. A trigger,
// when set, must be a price trigger. The Time row fails on its missing price instead, so the price
// is checked before the trigger. A Market leg with price "1" passes here.
TEST(ConditionChecks, TakeProfitStopLossLegs) {
  TPSLOrder leg;
  leg.price_type = ConditionPriceType::Limit;
  leg.target_price = "600";
  struct Case {
    std::optional<std::string> price;
    ConditionPriceType type;
    std::optional<TriggerContent> trigger;
    const char* error;
  };
  const Case cases[] = {
      {"100.12", ConditionPriceType::Limit, std::nullopt, "ok"},
      {"100.123", ConditionPriceType::Limit, std::nullopt,
       "Price should be numbers with up to 2 decimal places, input is 100.123"},
      {std::nullopt, ConditionPriceType::Market, std::nullopt, "ok"},
      {std::nullopt, ConditionPriceType::Limit, TriggerContent::Time,
       "PriceType 是 Limit 的時候, price 要有值"},
      {"1", ConditionPriceType::Limit, TriggerContent::TotalValue,
       "TPSLOrder TriggerContent Only Support  BidPirce , AskPrice, MatchPrice"},
      {"1", ConditionPriceType::Market, TriggerContent::BidPrice, "ok"},
  };
  for (const Case& c : cases) {
    // One leg is reused across rows, and each row sets all three varying fields so nothing carries
    // over from the row before.
    leg.price = c.price;
    leg.price_type = c.type;
    leg.trigger = c.trigger;
    EXPECT_EQ(failure_text(check_tpsl_order(leg)), c.error);
  }
  // The target price is a decimal text, both kinds of leg alike: a sign, a
  // blank, a letter or nothing at all is refused, never sent as a condition.
  leg.price = "100";
  leg.price_type = ConditionPriceType::Limit;
  leg.trigger.reset();
  FutOptTPSLOrder futopt_leg;
  futopt_leg.price = "100";
  futopt_leg.price_type = FutOptConditionPriceType::Limit;
  // Refused targets: empty, letters, either sign, a trailing blank, a comma and a lone point.
  // Stock and futopt legs give the same message, ending with the given text.
  for (const char* target : {"", "abc", "-15", "+15", "15 ", "1,5", "."}) {
    SCOPED_TRACE(target);
    const std::string refusal =
        std::string("Price should be numbers with up to 2 decimal places, input is ") + target;
    leg.target_price = target;
    futopt_leg.target_price = target;
    EXPECT_EQ(failure_text(check_tpsl_order(leg)), refusal);
    EXPECT_EQ(failure_text(check_futopt_tpsl_order(futopt_leg)), refusal);
  }
  // "15.355" passes as a target even with three decimals, unlike the leg's price, which is held to
  // two.
  for (const char* target : {"15", "15.355", ".5"}) {
    leg.target_price = target;
    futopt_leg.target_price = target;
    EXPECT_EQ(failure_text(check_tpsl_order(leg)), "ok") << target;
    EXPECT_EQ(failure_text(check_futopt_tpsl_order(futopt_leg)), "ok") << target;
  }
  // Restores the target so the wrapper checks below start from a valid leg.
  leg.target_price = "600";

  TPSLWrapper wrapper;
  // A wrapper with neither leg is its own error. When both legs are bad, the error reported is the
  // take-profit leg's price error.
  EXPECT_EQ(failure_text(check_tpsl_wrapper(wrapper)), "TP / SL 物件不得皆為空值，請檢查輸入參數");
  TPSLOrder bad_tp = leg;
  bad_tp.price = "1.234";
  TPSLOrder bad_sl = leg;
  bad_sl.trigger = TriggerContent::Time;
  wrapper.tp = bad_tp;
  wrapper.sl = bad_sl;
  EXPECT_EQ(failure_text(check_tpsl_wrapper(wrapper)),
            "Price should be numbers with up to 2 decimal places, input is 1.234");

  // A compact end date comes back in slashed form, while a dashed date gets the date format error.
  wrapper.end_date = "20261231";
  auto content = tpsl_wrapper_to_content(wrapper);
  ASSERT_TRUE(content.ok());
  EXPECT_EQ(content->end_date, "2026/12/31");
  wrapper.end_date = "2026-12-31";
  EXPECT_EQ(failure_text(tpsl_wrapper_to_content(wrapper)), "日期格式錯誤");
}

// The argument-less window reads the one clock: pinned at 31 December 23:30
// local time, and on either side of midnight at UTC+8 (still the same UTC
// date, so the same window).
TEST(ConditionChecks, ValidityWindowReadsThePinnedClock) {
  using namespace std::chrono;
  // The first instant is built at local time, and the other two fall one second before and exactly
  // at midnight at UTC+8.
  const dates::Instant local_night = testing::local_instant(2026, 12, 31, 23, 30);
  const dates::Instant instants[] = {
      local_night,
      sys_days{2026y / 12 / 31} + 15h + 59min + 59s,  // 23:59:59 at UTC+8
      sys_days{2026y / 12 / 31} + 16h,                // 00:00 on 1 January at UTC+8
  };
  for (const dates::Instant now : instants) {
    // pin_now fixes the clock the argument-less window check reads. It is cleared after the loop
    // so later tests see the real clock, and every check before that is an EXPECT, so the clear
    // line always runs.
    dates::pin_now(now);
    // Today is the UTC date of the pinned instant, the date the window counts from.
    const dates::Date today = dates::utc_date(now);
    // day(n) gives today plus n days in slashed text; a negative n goes back.
    const auto day = [&](int days) {
      return dates::slashed_text(dates::Date{sys_days{today} + std::chrono::days{days}});
    };
    SCOPED_TRACE(day(0));
    // Both windows include their last day: today and today+90 pass and yesterday fails; for the
    // time slice window 180 passes and 181 fails.
    EXPECT_EQ(failure_text(check_end_date_window(day(0), kConditionWindowDays,
                                                 kConditionWindowName)), "ok");
    EXPECT_EQ(failure_text(check_end_date_window(day(90), kConditionWindowDays,
                                                 kConditionWindowName)), "ok");
    EXPECT_EQ(failure_text(check_end_date_window(day(-1), kConditionWindowDays,
                                                 kConditionWindowName)),
              "Conditional orders only support 90-day validity period.");
    EXPECT_EQ(failure_text(check_end_date_window(day(181), kTimeSliceWindowDays,
                                                 kTimeSliceWindowName)),
              "Time Slice Order condition orders only support 180-day validity period.");
    EXPECT_EQ(failure_text(check_end_date_window(day(180), kTimeSliceWindowDays,
                                                 kTimeSliceWindowName)), "ok");
  }
  // Both sides of the UTC+8 midnight are 31 December in UTC.
  EXPECT_EQ(dates::slashed_text(dates::utc_date(instants[2])), "2026/12/31");
  dates::pin_now(std::nullopt);
}

// This overload takes the instant directly instead of reading the pinned clock.
TEST(ConditionChecks, ValidityWindowCountsFromTheUtcDate) {
  using namespace std::chrono;
  // 2026-12-13 23:30 UTC is already 2026-12-14 at UTC+8: the window still
  // starts on the 13th.
  const dates::Instant now = sys_days{2026y / 12 / 13} + 23h + 30min;
  struct Case {
    const char* date;
    const char* outcome;
  };
  // Compact and slashed dates are both accepted and returned slashed; today+90 is the last day
  // accepted and yesterday is refused. Dashes and an impossible date such as the 30th of February
  // get the format error, not a window error.
  const Case cases[] = {
      {"2026/12/13", "2026/12/13"},
      {"20261213", "2026/12/13"},
      {"2027/03/13", "2027/03/13"},  // today + 90
      {"2027/03/14", "Conditional orders only support 90-day validity period."},
      {"2026/12/12", "Conditional orders only support 90-day validity period."},
      {"2026-12-20", "日期格式錯誤"},
      {"2026/02/30", "日期格式錯誤"},
  };
  for (const Case& c : cases) {
    auto date = check_end_date_window(c.date, kConditionWindowDays, kConditionWindowName, now);
    EXPECT_EQ(date.ok() ? *date : date.error().display(), c.outcome) << c.date;
  }
  // For the time slice window, today+180 is the last day accepted and the day after is refused.
  auto slice = check_end_date_window("2027/06/11", kTimeSliceWindowDays, kTimeSliceWindowName, now);
  EXPECT_EQ(slice.ok() ? *slice : slice.error().display(), "2027/06/11");
  EXPECT_EQ(failure_text(check_end_date_window("2027/06/12", kTimeSliceWindowDays,
                                               kTimeSliceWindowName, now)),
            "Time Slice Order condition orders only support 180-day validity period.");
  // normalize_date_text turns eight compact digits into the slashed form.
  EXPECT_EQ(normalize_date_text("20260105").value(), "2026/01/05");
}

// Shares one account and personal info across the contract tests. basics() builds fresh
// ContractBasics with the same start and end dates, a Partial stop sign, the account and the
// personal info.
class ContractsTest : public ::testing::Test {
 protected:
  ContractsTest() {
    personal_.ptid = "A123456789";
    // This lmor has no port, unlike the one in the stock contents test.
    personal_.lmor = "wss://10.1.2.3";
  }
  ContractBasics basics() const {
    return ContractBasics{"2026/12/13", "2027/01/10", StopSign::Partial, account_, personal_};
  }
  Account account_{"T", "6460", "1234567", "stock"};
  PersonalInfo personal_;
};

// Two conditions are joined with ";" into one text and give kind 1304. A Partial stop sign is sent
// as "P", and the subscribing user is taken from the personal info. A contract with one leg has no
// second condition or content, and si1 carries the 23 stock content keys.
TEST_F(ContractsTest, MainContract) {
  const std::vector<Condition> two{price_condition("2330", "580.5"),
                                   price_condition("2330", "600")};
  auto contract = build_condition_contract(basics(), stock_order(), two);
  ASSERT_TRUE(contract.ok()) << contract.error().display();
  const Json json = to_json(*contract);
  // The first key is pinned, so the order in which contract fields are written matters.
  EXPECT_EQ(json.begin().key(), "autoCancelMark");
  EXPECT_EQ(json["sc1"], "T,2330,MP,58050,1;T,2330,MP,60000,1");
  EXPECT_EQ(json["orderKindNo"], "1304");
  EXPECT_EQ(json["orderLevel"], "0");
  EXPECT_EQ(json["stopSign"], "P");
  EXPECT_EQ(json["subscribeCh"], "32802");
  EXPECT_EQ(json["subscribeUser"], "A123456789");
  EXPECT_EQ(json["endTime"], "");
  EXPECT_FALSE(json.contains("sc2"));
  EXPECT_FALSE(json.contains("si2"));
  EXPECT_EQ(json["si1"]["acno"], "1234567");
  EXPECT_EQ(json["si1"].size(), 23u);

  // No conditions still builds, with an empty condition text and the multi-condition code 1304,
  // matching kind_code on an empty list.
  auto empty = build_condition_contract(basics(), stock_order(), {});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->sc1, "");
  EXPECT_EQ(empty->orderKindNo, "1304");

  // Conditions on different symbols are refused with the same-symbol error.
  EXPECT_EQ(failure_text(build_condition_contract(
                basics(), stock_order(), {price_condition("2330", "1"), price_condition("2330a", "1")})),
            "多條件的 symbol 要相同");

  // Time conditions on a FutureNight order are refused, while a single Time condition on the day
  // Future order builds.
  FutOptConditionOrder night = futopt_order();
  night.market_type = FutOptConditionMarketType::FutureNight;
  Condition at_time{TradingType::Scheduled, "TIME", TriggerContent::Time, "200000",
                    Operator::GreaterThanOrEqual};
  EXPECT_EQ(failure_text(build_futopt_condition_contract(basics(), night,
                                                         {at_time, at_time})),
            "Time Condition Not Support FutureNight or OptionNight");
  EXPECT_TRUE(build_futopt_condition_contract(basics(), futopt_order(), {at_time}).ok());
  // A stop contract uses its own kind code, 1310, even with one condition.
  auto stop = build_stop_contract(basics(), stock_order(), {price_condition("2330", "1")});
  ASSERT_TRUE(stop.ok());
  EXPECT_EQ(stop->orderKindNo, "1310");
}

// For a buy, the take-profit target 640 becomes a MatchedPrice condition with operator "1", and
// the stop-loss target 540.25 a BidPrice one with operator "2". The leg contents sell at the leg
// prices: 650 gives 65000, and the market stop-loss gives 0. The kind code passes through as
// given, and the end date falls back to basics when the content has none.
TEST_F(ContractsTest, TakeProfitStopLossContract) {
  TPSLOrder tp;
  tp.price_type = ConditionPriceType::Limit;
  tp.price = "650";
  tp.target_price = "640";
  tp.order_type = ConditionOrderType::Stock;
  TPSLOrder sl = tp;
  sl.price_type = ConditionPriceType::Market;
  sl.price.reset();
  sl.target_price = "540.25";
  sl.trigger = TriggerContent::BidPrice;
  // The fields run take-profit, stop-loss, end date, stop sign and intraday flag, judged by the
  // second contract below.
  TpslContent both{tp, sl, std::nullopt, StopSign::UntilEnd, std::nullopt};
  auto contract = build_contract_order(basics(), stock_order(), both, "1301");
  ASSERT_TRUE(contract.ok()) << contract.error().display();
  EXPECT_EQ(contract->sc1, "T,2330,MP,64000,1");  // a buy takes profit at or above
  EXPECT_EQ(contract->sc2, "T,2330,BP,54025,2");
  EXPECT_EQ(contract->si1->price, 65000);
  EXPECT_EQ(contract->si2->price, 0);
  EXPECT_EQ(contract->si1->buySell, "S");
  EXPECT_EQ(contract->orderLevel, "1");
  EXPECT_EQ(contract->orderKindNo, "1301");
  EXPECT_EQ(contract->stopSign, StopSign::UntilEnd);
  EXPECT_EQ(contract->endDate, "2027/01/10");

  // With only a stop-loss, on a sell, it moves into the first slot and its operator becomes "1",
  // against "2" on the buy above. The content's own end date overrides basics, and intraday true
  // with an end date gives offsetType "2", as in the closing-legs table.
  TpslContent stop_loss_only{std::nullopt, sl, "2026/12/31", StopSign::Full, true};
  ConditionOrder sell = stock_order();
  sell.buy_sell = BSAction::Sell;
  auto only = build_contract_order(basics(), sell, stop_loss_only, "1304");
  ASSERT_TRUE(only.ok());
  EXPECT_EQ(only->sc1, "T,2330,BP,54025,1");
  EXPECT_FALSE(only->sc2.has_value());
  EXPECT_FALSE(only->si2.has_value());
  EXPECT_EQ(only->endDate, "2026/12/31");
  EXPECT_EQ(only->si1->offsetType, "2");
}

TEST_F(ContractsTest, TimeSliceContracts) {
  // Type1 with a start time and no total or end time.
  SplitDescription split{TimeSliceOrderType::Type1, 30, 1000, std::nullopt, "093000", std::nullopt};
  auto stock = build_stock_time_slice_order(basics(), stock_order(), split);
  ASSERT_TRUE(stock.ok());
  // The stock time slice contract has one scheduled condition at the split's start time and kind
  // 1303.
  EXPECT_EQ(stock->sc1, "N,TIME,TT,093000,1");
  EXPECT_EQ(stock->orderKindNo, "1303");
  split.method = TimeSliceOrderType::Type6;
  FutOptConditionOrder option = futopt_order();
  option.market_type = FutOptConditionMarketType::Option;
  option.symbol = "TXO18000A6";
  auto futopt = build_futopt_time_slice_order(basics(), option, split);
  ASSERT_TRUE(futopt.ok());
  // With Type6 on an option, the futopt contract's time condition holds 091000 rather than the
  // split's 093000, and its kind is 3303.
  EXPECT_EQ(futopt->sc1, "N,TIME,TT,091000,1");
  EXPECT_EQ(futopt->orderKindNo, "3303");
}

}  // namespace
}  // namespace zelan::condition
