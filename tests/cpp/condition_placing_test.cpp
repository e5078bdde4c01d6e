// Placing single and multi-condition orders, both forms, against a fake
// gateway: the checks in their order (nothing sent before all pass), the
// account guard of the session, the frames of the two web APIs, and the
// condition symbol that every placing taking conditions requires.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/dates.h"
#include "support/condition_fixture.h"
#include "zelan/zelan_sdk/condition/day_trade.h"
#include "zelan/zelan_sdk/condition/placing.h"
#include "zelan/zelan_sdk/condition/stop.h"

namespace zelan {
namespace {

using testing::condition_futopt_account;
using testing::condition_stock_account;
using testing::ConditionFixture;
using testing::utc_date;

// These tests drive the condition placing functions through ConditionFixture, whose fake gateway
// records each frame; sent() exposes that record and only_frame() takes the single frame of a
// placing. Small builders make a stock buy, a night futures sell and a matched-price condition on
// a chosen symbol. PlacingTest::place fills the dates and stop sign of place_contract_order, so a
// case only names the parts it breaks. A refusal case checks its exact display text, and the test
// then checks that nothing reached the gateway. A success case reads the one frame and its JSON
// request.
ConditionOrder stock_order() {
  return ConditionOrder{BSAction::Buy, "2330", "580", 1000, ConditionMarketType::Common,
                        ConditionPriceType::Limit, TimeInForce::ROD, ConditionOrderType::Stock};
}

// Sells one lot of TXFA6 at 18000 in the futures night session; the last test moves a copy to the
// day session, since time conditions are refused at night.
FutOptConditionOrder night_order() {
  return FutOptConditionOrder{FutOptConditionMarketType::FutureNight, BSAction::Sell, "TXFA6",
                              FutOptConditionPriceType::Limit, "18000", 1, TimeInForce::ROD,
                              FutOptConditionOrderType::New};
}

// Builds a Reference condition, matched price at or above 580, on a caller-given symbol; on 2330
// the stock test expects it to travel as "T,2330,MP,58000,1".
Condition price_condition(std::string symbol) {
  return Condition{TradingType::Reference, std::move(symbol), TriggerContent::MatchedPrice, "580",
                   Operator::GreaterThanOrEqual};
}

class PlacingTest : public ConditionFixture {
 protected:
  // Start is always today and the stop sign Full; the default end of 30 days lies inside the
  // 90-day limit that the end date case breaks with 91.
  Result<ConditionOrderResult> place(const Account& account, const ConditionOrder& order,
                                     std::vector<Condition> conditions,
                                     std::optional<TPSLWrapper> tpsl = std::nullopt,
                                     std::string end = utc_date(30)) {
    return condition::place_contract_order(client_, account, utc_date(0), end, StopSign::Full,
                                           order, conditions, tpsl);
  }
};

// Each case carries faults that later checks would also catch, so the message it gets shows which
// check runs first: account, then order, wrapper, legs, dates, condition text, the condition count
// and shared symbols.
TEST_F(PlacingTest, RefusalsInCheckOrderSendNothing) {
  // A Limit leg with only a target price set, so the leg check asks for a price.
  TPSLOrder bad_leg;
  bad_leg.price_type = ConditionPriceType::Limit;
  bad_leg.target_price = "600";
  struct Case {
    const char* name;
    std::function<Result<ConditionOrderResult>()> call;
    const char* message;
  };
  // Quantity 0 fails the order check; the account cases send it too, showing the account check
  // comes first.
  ConditionOrder bad_quantity = stock_order();
  bad_quantity.quantity = 0;
  const Case cases[] = {
      {"account outside the session",
       [&] { return place(Account{"X", "6460", "9999999", "stock"}, bad_quantity, {}); },
       "帳號類別錯誤"},
      {"futures account on the stock form",
       [&] { return place(condition_futopt_account(), bad_quantity, {}); }, "帳號類別錯誤"},
      // One account type: the session's stock account under any other type
      // text is refused at the account check, before the order.
      {"another type text",
       [&] { return place(Account{"Tester", "6460", "1234567", "stocks"}, bad_quantity, {}); },
       "帳號類別錯誤"},
      {"the futures type text on a stock account",
       [&] { return place(Account{"Tester", "6460", "1234567", "futopt"}, bad_quantity, {}); },
       "帳號類別錯誤"},
      {"order before wrapper",
       [&] { return place(condition_stock_account(), bad_quantity, {}, TPSLWrapper{}); },
       "Quantity must >= 1, input is 0"},
      {"empty wrapper before dates",
       [&] {
         // The end "bad" would fail the date check, so the wrapper message proves the empty
         // wrapper is refused before dates are read.
         return place(condition_stock_account(), stock_order(), {}, TPSLWrapper{}, "bad");
       },
       "TP / SL 物件不得皆為空值，請檢查輸入參數"},
      {"leg",
       [&] {
         // Setting only sl makes the wrapper non-empty, so it passes the empty check and reaches
         // the leg check.
         TPSLWrapper w;
         w.sl = bad_leg;
         return place(condition_stock_account(), stock_order(), {}, w);
       },
       "PriceType 是 Limit 的時候, price 要有值"},
      {"end date",
       [&] { return place(condition_stock_account(), stock_order(), {}, std::nullopt, utc_date(91)); },
       "Conditional orders only support 90-day validity period."},
      {"condition text",
       [&] { return place(condition_stock_account(), stock_order(), {price_condition("23;30")}); },
       "Parameter symbol error, please check document"},
      {"no conditions", [&] { return place(condition_stock_account(), stock_order(), {}); },
       "Parameter conditions error, please check document"},
      {"symbols differ",
       [&] {
         // Each symbol passes the text check alone; only their difference is refused.
         return place(condition_stock_account(), stock_order(),
                      {price_condition("2330"), price_condition("2317")});
       },
       "多條件的 symbol 要相同"},
  };
  // ASSERT stops at the first case that is wrongly accepted, with the case name in the output.
  for (const Case& c : cases) {
    auto result = c.call();
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().display(), c.message) << c.name;
  }
  {
    // The scopes are changed under the permissions mutex; this set leaves out the scope this
    // placing needs, and its refusal beats the quantity 0 of the order.
    std::lock_guard lock(client_.permissions->mutex);
    client_.permissions->scopes = std::set<Scope>{Scope::StockAccounting, Scope::FutoptTrading};
  }
  EXPECT_EQ(place(condition_stock_account(), bad_quantity, {}).error().display(),
            "此 API KEY 未授權該功能");
  // With the scopes cleared, only the login flag decides the next refusal, which also comes before
  // the order check.
  client_.permissions->scopes.reset();
  client_.logged_in->store(false);
  EXPECT_EQ(place(condition_stock_account(), bad_quantity, {}).error().display(),
            "Not Login Error");
  // No refusal above, including the permission and login ones, put a frame on the gateway.
  EXPECT_TRUE(sent().empty());
}

TEST_F(PlacingTest, StockPlacingWithAndWithoutWrapper) {
  // One condition and no wrapper take the Subscribe web API.
  auto placed = place(condition_stock_account(), stock_order(), {price_condition("2330")});
  ASSERT_TRUE(placed.ok()) << placed.error().display();
  EXPECT_EQ(placed->guid, "g-1");
  auto frame = only_frame();
  EXPECT_EQ(frame.header["_oprn"], "AtxXBFTXORD");
  EXPECT_EQ(frame.body["webapi"], "Subscribe");
  EXPECT_EQ(frame.body["_sign"], "c2ln");
  // A stock frame leaves out lino, comp and clerk; the futures frame below carries lino.
  EXPECT_FALSE(frame.body.contains("lino"));
  EXPECT_FALSE(frame.body.contains("comp"));
  EXPECT_FALSE(frame.body.contains("clerk"));
  auto request = parse_json(frame.body["request"].get<std::string>());
  ASSERT_TRUE(request.ok());
  // The request keeps its key order, so the first key is checked, not just its presence.
  EXPECT_EQ(request->begin().key(), "autoCancelMark");
  EXPECT_EQ((*request)["sc1"], "T,2330,MP,58000,1");
  EXPECT_EQ((*request)["si1"]["acno"], "1234567");
  // The account number and IP address come from the fixture's session.
  EXPECT_EQ((*request)["si1"]["IPAddress"], "10.1.2.3:8443");

  TPSLOrder leg;
  leg.price_type = ConditionPriceType::Market;
  leg.target_price = "620";
  TPSLWrapper wrapper;
  wrapper.tp = leg;
  // Two conditions on the same symbol with a TP leg take Subscribe2, which sends a pair of
  // contracts, sO_C and sO_P, in that order.
  ASSERT_TRUE(place(condition_stock_account(), stock_order(),
                    {price_condition("2330"), price_condition("2330")}, wrapper)
                  .ok());
  frame = only_frame();
  EXPECT_EQ(frame.body["webapi"], "Subscribe2");
  auto pair = parse_json(frame.body["request"].get<std::string>());
  ASSERT_TRUE(pair.ok());
  EXPECT_EQ(pair->begin().key(), "sO_C");
  EXPECT_EQ((*pair)["sO_C"]["orderKindNo"], "1304");  // as the main contract's
  // The sO_C contract is level 1 and sO_P level 0.
  EXPECT_EQ((*pair)["sO_C"]["orderLevel"], "1");
  EXPECT_EQ((*pair)["sO_P"]["orderLevel"], "0");
}

TEST_F(PlacingTest, FutOptPlacing) {
  // The end is one day ahead, well within the 90-day limit.
  auto placed = condition::place_futopt_contract_order(
      client_, condition_futopt_account(), utc_date(0), utc_date(1), StopSign::Full,
      night_order(), {price_condition("TXFA6")}, std::nullopt);
  ASSERT_TRUE(placed.ok()) << placed.error().display();
  auto frame = only_frame();
  // Unlike the stock frame, the futures frame carries domn and lino.
  EXPECT_EQ(frame.body["domn"], "2");
  EXPECT_EQ(frame.body["lino"], "31");
  auto request = parse_json(frame.body["request"].get<std::string>());
  ASSERT_TRUE(request.ok());
  EXPECT_EQ((*request)["orderKindNo"], "2301");
  // The night market type is sent as G in si1.
  EXPECT_EQ((*request)["si1"]["marketType"], "G");

  struct Case {
    const char* name;
    Account account;
    FutOptConditionOrder order;
    std::vector<Condition> conditions;
    std::optional<FutOptTPSLWrapper> tpsl;
    const char* message;
  };
  // Clearing the optional lot is refused with its own message.
  FutOptConditionOrder no_lot = night_order();
  no_lot.lot.reset();
  // Three decimals exceed the two that futures prices allow.
  FutOptConditionOrder fine_price = night_order();
  fine_price.price = "18000.125";
  // A Time trigger on a leg is refused; only price triggers are taken for legs.
  FutOptTPSLOrder time_leg;
  time_leg.price_type = FutOptConditionPriceType::Market;
  time_leg.trigger = TriggerContent::Time;
  FutOptTPSLWrapper time_wrapper;
  time_wrapper.sl = time_leg;
  const Condition at_time{TradingType::Scheduled, "TIME", TriggerContent::Time, "200000",
                          Operator::GreaterThanOrEqual};
  // The time trigger leg case also carries the three-decimal price and no conditions, yet gets the
  // leg message, so legs are checked before the price.
  const Case cases[] = {
      {"stock account", condition_stock_account(), night_order(), {}, std::nullopt,
       "帳號類別錯誤"},
      {"time condition at night", condition_futopt_account(), night_order(), {at_time},
       std::nullopt, "Time Condition Not Support FutureNight or OptionNight"},
      {"no lot", condition_futopt_account(), no_lot, {price_condition("TXFA6")}, std::nullopt,
       "need lot value"},
      {"three decimals", condition_futopt_account(), fine_price, {price_condition("TXFA6")},
       std::nullopt, "Price should be numbers with up to 2 decimal places, input is 18000.125"},
      {"time trigger leg", condition_futopt_account(), fine_price, {}, time_wrapper,
       "TPSLOrder TriggerContent Only Support  BidPirce , AskPrice, MatchPrice"},
  };
  // Every case runs with the same dates and stop sign, so only the named field decides the
  // refusal.
  for (const Case& c : cases) {
    auto result = condition::place_futopt_contract_order(client_, c.account, utc_date(0),
                                                         utc_date(1), StopSign::Full, c.order,
                                                         c.conditions, c.tpsl);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().display(), c.message) << c.name;
  }
  // Neither the night time condition nor any field refusal sent a frame.
  EXPECT_TRUE(sent().empty());
}

// A condition without a symbol would travel as "T,,MP,58000,1": every
// placing that takes conditions refuses it, in any of its lists and
// whatever the condition's trading type, before anything is sent; the same
// placings go out with the symbol.
TEST_F(PlacingTest, EmptyConditionSymbolRefusedOnEveryPlacing) {
  const Condition fine = price_condition("2330");
  const Condition none = price_condition("");
  // A Scheduled Time condition with no symbol shows the symbol check does not depend on the
  // trading type.
  const Condition timed{TradingType::Scheduled, "", TriggerContent::Time, "100000",
                        Operator::GreaterThanOrEqual};
  const Account stock = condition_stock_account();
  const Account futures = condition_futopt_account();
  const std::string start = utc_date(0);
  const std::string end = utc_date(30);
  // The two day trade placings take this copy with the DayTrade order type.
  ConditionOrder day_order = stock_order();
  day_order.order_type = ConditionOrderType::DayTrade;
  const ConditionDayTrade close{"131500", false, "590", ConditionPriceType::Limit};
  FutOptConditionOrder day_futures = night_order();
  // The day session is used because the timed condition would otherwise be refused at night for
  // its time trigger, hiding the symbol message.
  day_futures.market_type = FutOptConditionMarketType::Future;
  using Conditions = std::vector<Condition>;
  using Place = std::function<Result<ConditionOrderResult>(const Condition&)>;
  struct Case {
    const char* name;
    Place call;
  };
  const Case cases[] = {
      {"singleCondition",
       [&](const Condition& c) {
         return condition::single_condition(client_, stock, start, end, StopSign::Full, c,
                                            stock_order(), std::nullopt);
       }},
      {"multiCondition, the second condition",
       [&](const Condition& c) {
         return condition::multi_condition(client_, stock, start, end, StopSign::Full,
                                           Conditions{fine, c}, stock_order(), std::nullopt);
       }},
      {"singleConditionStop, the entry",
       [&](const Condition& c) {
         return condition::single_condition_stop(client_, stock, start, end, StopSign::Full, c,
                                                 stock_order(), {fine}, std::nullopt,
                                                 std::nullopt);
       }},
      {"multiConditionStop, the second list",
       [&](const Condition& c) {
         return condition::multi_condition_stop(client_, stock, start, end, StopSign::Full,
                                                {fine}, stock_order(), Conditions{c},
                                                std::nullopt, std::nullopt);
       }},
      {"multiConditionStop, the third list",
       [&](const Condition& c) {
         return condition::multi_condition_stop(client_, stock, start, end, StopSign::Full,
                                                {fine}, stock_order(), {fine}, Conditions{c},
                                                std::nullopt);
       }},
      {"singleConditionDayTrade",
       [&](const Condition& c) {
         return condition::single_condition_day_trade(client_, stock, StopSign::Full, "130000",
                                                      c, day_order, close, std::nullopt, false);
       }},
      {"multiConditionDayTrade, the second condition",
       [&](const Condition& c) {
         return condition::multi_condition_day_trade(client_, stock, StopSign::Full, "130000",
                                                     Conditions{fine, c}, day_order, close,
                                                     std::nullopt, true);
       }},
      {"FutOpt singleCondition",
       [&](const Condition& c) {
         // Only a non-empty symbol is swapped for the futures one, so the empty cases stay empty
         // and fine becomes a TXFA6 condition.
         Condition on_futures = c;
         if (!c.symbol.empty()) on_futures.symbol = "TXFA6";
         return condition::futopt_single_condition(client_, futures, start, end, StopSign::Full,
                                                   on_futures, day_futures, std::nullopt);
       }},
      {"FutOpt multiCondition",
       [&](const Condition& c) {
         Condition on_futures = c;
         if (!c.symbol.empty()) on_futures.symbol = "TXFA6";
         return condition::futopt_multi_condition(client_, futures, start, end, StopSign::Full,
                                                  Conditions{on_futures}, day_futures,
                                                  std::nullopt);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each placing is tried with both empty-symbol conditions, a price one and a time one.
    for (const Condition* condition : {&none, &timed}) {
      auto refused = c.call(*condition);
      ASSERT_FALSE(refused.ok());
      EXPECT_EQ(refused.error().display(),
                "Symbol should not be null and empty. Please recheck the symbol input.");
      // Besides the text, the error must equal a FieldEmptyError on "symbol"; debug() prints the
      // real one on failure.
      EXPECT_TRUE(refused.error() ==
                  Error(OrderCheckError{OrderCheckError::Kind::FieldEmptyError, "symbol", 0}))
          << refused.error().debug();
    }
    // Both refusals of this placing sent nothing.
    EXPECT_TRUE(sent().empty());
    auto placed = c.call(fine);
    ASSERT_TRUE(placed.ok()) << placed.error().display();
    // The same placing with a symbol must put exactly one frame on the gateway; the next case's
    // empty check needs this frame to be gone from the record.
    only_frame();
  }
}

}  // namespace
}  // namespace zelan
