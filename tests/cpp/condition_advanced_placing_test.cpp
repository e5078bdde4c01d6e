// The trailing-profit, time-slice, day-trade and TP/SL stop placings of
// stock conditional orders against a fake gateway: the request of each web
// API byte for byte or member by member, the refusals in check order
// (nothing sent before all pass), and "today" at UTC or UTC+8.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <functional>
#include <string>
#include <vector>

#include "base/dates.h"
#include "support/condition_fixture.h"
#include "support/test_log.h"
#include "zelan/zelan_sdk/condition/day_trade.h"
#include "zelan/zelan_sdk/condition/stop.h"
#include "zelan/zelan_sdk/condition/time_slice.h"
#include "zelan/zelan_sdk/condition/trailing.h"

namespace zelan {
namespace {

using testing::condition_futopt_account;
using testing::condition_stock_account;
using testing::ConditionFixture;
using testing::utc_date;
using Placed = Result<ConditionOrderResult>;

// Turns either result into one string: the error's display text, or "guid " plus the GUID or
// "(none)". Refusals and successes are then compared the same way.
std::string outcome(const Placed& placed) {
  if (!placed.ok()) return placed.error().display();
  return "guid " + placed->guid.value_or("(none)");
}

// The default trailing order shows up in the request as base 60050 (600.5 in hundredths),
// percentage 500 (5 times 100) and stockNos 2 (2000 shares in lots of 1000).
TrailOrder trail_order() {
  return TrailOrder{"2330", "600.5", Direction::Up, 5, BSAction::Buy, 2000,
                    ConditionPriceType::Limit, 0, TimeInForce::ROD, ConditionOrderType::Stock};
}

// A Limit buy of 1000 shares of 2330 at "580", with the market type chosen by the caller.
ConditionOrder stock_order(ConditionMarketType market = ConditionMarketType::Common) {
  return ConditionOrder{BSAction::Buy, "2330", "580", 1000, market,
                        ConditionPriceType::Limit, TimeInForce::ROD, ConditionOrderType::Stock};
}

// A condition that fires when the matched price of `symbol` is greater than or equal to `value`.
Condition price_condition(std::string symbol, std::string value = "580") {
  return Condition{TradingType::Reference, std::move(symbol), TriggerContent::MatchedPrice,
                   std::move(value), Operator::GreaterThanOrEqual};
}

// The default split runs every 30 seconds from 090000 to 130000, with 5000 shares at a time and
// 20000 in total. For a Common order these go out as 5 and 20 lots.
SplitDescription split(TimeSliceOrderType method) {
  SplitDescription s;
  s.method = method;
  s.interval = 30;
  s.singleQuantity = 5000;
  s.totalQuantity = 20000;
  s.startTime = "090000";
  s.endTime = "130000";
  return s;
}

class AdvancedPlacingTest : public ConditionFixture {
 protected:
  // The defaults give a start date of today and an end date 90 days ahead, inside the 90-day
  // limit, on the session's stock account.
  Placed trail(const TrailOrder& order, std::string start = utc_date(0),
               std::string end = utc_date(90), const Account& account = condition_stock_account()) {
    return condition::trail_profit_order(client_, account, start, end, StopSign::Full, order);
  }
  // Time slices default to an end date 180 days ahead, the longest they accept.
  Placed slice(const SplitDescription& s, const ConditionOrder& order = stock_order(),
               std::string end = utc_date(180), std::string start = utc_date(0)) {
    return condition::time_slice_order(client_, condition_stock_account(), start, end,
                                       StopSign::Partial, s, order);
  }
  Placed stop(const condition::StopOrder& request,
              const Account& account = condition_stock_account()) {
    return condition::condition_stop_order(client_, account, request);
  }
  // The placing with the one clock pinned at `now`.
  Placed day_trade(const condition::DayTradeOrder& request, dates::Instant now,
                   const Account& account = condition_stock_account()) {
    // The clock is pinned only around the call and unpinned right after, so later placings and
    // tests see the real clock again.
    dates::pin_now(now);
    Placed placed = condition::condition_daytrade(client_, account, request);
    dates::pin_now(std::nullopt);
    return placed;
  }
};

// --------------------------------------------------------------- trailing

TEST_F(AdvancedPlacingTest, TrailingProfitRequestByteForByte) {
  const std::string start = utc_date(0);
  const std::string end = utc_date(90);
  // The start date in eight digits goes out with slashes.
  std::string digits = start;
  // The start date is passed as eight digits. The expected request below still uses the slashed
  // `start`, so the placing adds the slashes.
  std::erase(digits, '/');
  ASSERT_EQ(outcome(trail(trail_order(), digits, end)), "guid g-1");
  const auto frame = only_frame();
  EXPECT_EQ(frame.header["_oprn"], "AtxXBFTXORD");
  EXPECT_EQ(frame.body["webapi"], "Subscribe");
  EXPECT_EQ(frame.body["_sign"], "c2ln");
  EXPECT_EQ(frame.body["domn"], "1");
  // The frame body carries none of comp, sett or lino.
  EXPECT_FALSE(frame.body.contains("comp") || frame.body.contains("sett") ||
               frame.body.contains("lino"));
  // The request is compared as exact text, so key order (alphabetical) and number formatting both
  // matter. sc1 is "A", the symbol, "MP", base in hundredths "?" percentage times 100, and the
  // direction letter.
  const std::string expected =
      R"({"autoCancelMark":"","endDate":")" + end +
      R"(","endTime":"","orderKindNo":"1308","orderLevel":"0","sc1":"A,2330,MP,60050?500,U",)"
      R"("si1":{"ID":"A123456789","IPAddress":"10.1.2.3:8443","InputMark":"0","acno":"1234567",)"
      R"("amount":0,"buySell":"B","convertKind":"0","convertValue":0,"dayTradeID":null,"diff":0,)"
      R"("leadingCode":"01","marketType":"T","notify":"O","offsetType":"2","orderCond":" ",)"
      R"("orderKind":"0","price":0,"priceMark":"0","stockNos":2,"stockNosLimit":0,"telNo":0,)"
      R"("ticketID":"2330","unit":"6460"},"stDate":")" +
      start + R"(","stopSign":"F","subscribeCh":"32802","subscribeUser":"A123456789"})";
  EXPECT_EQ(frame.body["request"], expected);
}

TEST_F(AdvancedPlacingTest, TrailingProfitTriggerAndContentByOrder) {
  struct Case {
    const char* name;
    std::function<void(TrailOrder&)> edit;
    const char* sc1;
    bool has_diff;
    const char* price_mark;
  };
  // Worked values: "12" with 3% Down gives 1200?300,D. "10." gives 1000, ".5" gives 50 and "10.25"
  // gives 1025. A percentage of 21474836 gives 2147483600, which still fits in 32 bits (at most
  // 2147483647), while 21474837 is refused below.
  const Case cases[] = {
      {"down from a whole price", [](TrailOrder& o) { o.price = "12"; o.percentage = 3;
                                                      o.direction = Direction::Down; },
       "A,2330,MP,1200?300,D", true, "0"},
      {"a price ending in a point", [](TrailOrder& o) { o.price = "10."; }, "A,2330,MP,1000?500,U",
       true, "0"},
      {"a price starting with a point", [](TrailOrder& o) { o.price = ".5"; },
       "A,2330,MP,50?500,U", true, "0"},
      {"two decimals", [](TrailOrder& o) { o.price = "10.25"; o.percentage = 2; },
       "A,2330,MP,1025?200,U", true, "0"},
      {"the smallest percentage", [](TrailOrder& o) { o.percentage = 1; },
       "A,2330,MP,60050?100,U", true, "0"},
      {"the largest percentage", [](TrailOrder& o) { o.percentage = 21474836; },
       "A,2330,MP,60050?2147483600,U", true, "0"},
      {"market leaves diff out", [](TrailOrder& o) { o.price_type = ConditionPriceType::Market; },
       "A,2330,MP,60050?500,U", false, "1"},
      {"matched price keeps diff", [](TrailOrder& o) {
         o.price_type = ConditionPriceType::MatchedPrice; o.diff = -3; },
       "A,2330,MP,60050?500,U", true, "4"},
      // The base price travels in the trigger alone: a Limit base beyond the
      // content's 32-bit hundredths is no refusal.
      {"a Limit base of 21474836.48", [](TrailOrder& o) { o.price = "21474836.48"; },
       "A,2330,MP,2147483648?500,U", true, "0"},
      {"a Limit base far beyond", [](TrailOrder& o) { o.price = "92233720368547758.07"; },
       "A,2330,MP,9223372036854775807?500,U", true, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrailOrder order = trail_order();
    c.edit(order);
    ASSERT_EQ(outcome(trail(order)), "guid g-1");
    // Each case checks only the request, so one table covers several independent members.
    const Json request = sent_request();
    EXPECT_EQ(request["sc1"], c.sc1);
    EXPECT_EQ(request["si1"].contains("diff"), c.has_diff);
    if (c.has_diff) {
      EXPECT_EQ(request["si1"]["diff"], order.diff);
    }
    EXPECT_EQ(request["si1"]["priceMark"], c.price_mark);
    // The order price is always 0 in si1, because the base price travels only in the trigger.
    EXPECT_EQ(request["si1"]["price"], 0);
  }
}

TEST_F(AdvancedPlacingTest, TrailingProfitRefusals) {
  struct Case {
    const char* name;
    std::function<Placed()> call;
    const char* message;
  };
  // Makes a call that applies one edit to a fresh default order, so each case differs from the
  // default in only the fields it names.
  auto with = [&](std::function<void(TrailOrder&)> edit) {
    return [this, edit] {
      TrailOrder o = trail_order();
      edit(o);
      return trail(o);
    };
  };
  // Cases with several faults show the check order. A three-decimal price with quantity 1 gets the
  // price message, and an undefined side with quantity 0 gets the type message. A negative
  // percentage is reported before a 33-bit diff or an empty symbol, and the account is judged
  // before everything else.
  const Case cases[] = {
      {"futures account", [&] { return trail(trail_order(), utc_date(0), utc_date(1),
                                             condition_futopt_account()); }, "帳號類別錯誤"},
      {"account outside the session",
       [&] { return trail(trail_order(), utc_date(0), utc_date(1),
                          Account{"X", "6460", "7777777", "stock"}); }, "帳號類別錯誤"},
      {"three decimals", with([](TrailOrder& o) { o.price = "10.255"; o.quantity = 1; }),
       "Price should be numbers with up to 2 decimal places, input is 10.255"},
      {"a comma", with([](TrailOrder& o) { o.price = "10,5"; }),
       "Price should be numbers with up to 2 decimal places, input is 10,5"},
      {"empty price", with([](TrailOrder& o) { o.price = ""; }),
       "Price should be numbers with up to 2 decimal places, input is "},
      {"two points", with([](TrailOrder& o) { o.price = "1.2.3"; }),
       "Price should be numbers with up to 2 decimal places, input is 1.2.3"},
      {"undefined side", with([](TrailOrder& o) { o.buy_sell = BSAction::UnDefined; o.quantity = 0; }),
       "No UnSupported or UnDefined type"},
      {"unsupported time in force",
       with([](TrailOrder& o) { o.time_in_force = TimeInForce::UnSupported; }),
       "No UnSupported or UnDefined type"},
      {"no shares", with([](TrailOrder& o) { o.quantity = 0; }), "Quantity must >= 1, input is 0"},
      {"odd lot", with([](TrailOrder& o) { o.quantity = 999; }),
       "Quantity must be multiply of 1000, input is 999"},
      {"part of a lot", with([](TrailOrder& o) { o.quantity = 2500; }),
       "Quantity must be multiply of 1000, input is 2500"},
      // A percentage counts: below 1 it is refused, as a futures tick count is.
      {"no percentage", with([](TrailOrder& o) { o.percentage = 0; }),
       "Parameter percentage error, please check document"},
      {"a negative percentage", with([](TrailOrder& o) { o.percentage = -500; }),
       "Parameter percentage error, please check document"},
      {"percentage before the diff and the symbol", with([](TrailOrder& o) {
         o.percentage = -1; o.diff = 2147483648; o.symbol.clear(); }),
       "Parameter percentage error, please check document"},
      {"percentage beyond 32 bits", with([](TrailOrder& o) { o.percentage = 21474837; }),
       "Parameter percentage error, please check document"},
      {"percentage beyond 64-bit products", with([](TrailOrder& o) { o.percentage = std::numeric_limits<std::int64_t>::max() / 10; }),
       "Parameter percentage error, please check document"},
      {"negative percentage beyond 32 bits", with([](TrailOrder& o) { o.percentage = -21474837; }),
       "Parameter percentage error, please check document"},
      {"diff beyond 32 bits", with([](TrailOrder& o) { o.diff = 2147483648; }),
       "Parameter diff error, please check document"},
      {"symbol that would change the trigger", with([](TrailOrder& o) { o.symbol = "2330?1"; }),
       "Parameter symbol error, please check document"},
      {"no symbol", with([](TrailOrder& o) { o.symbol.clear(); }),
       "Symbol should not be null and empty. Please recheck the symbol input."},
      {"a base price with a sign", with([](TrailOrder& o) { o.price = "-600.5"; }),
       "Price should be numbers with up to 2 decimal places, input is -600.5"},
      {"a base price beyond 64-bit hundredths",
       with([](TrailOrder& o) { o.price = "92233720368547758.08"; }),
       "Price should be numbers with up to 2 decimal places, input is 92233720368547758.08"},
      // The type stored at login is the only one: the session's stock account
      // named "futopt" is refused, not placed with the futures codes.
      {"stock account named futopt",
       [&] { return trail(trail_order(), utc_date(0), utc_date(1),
                          Account{"Tester", "6460", "1234567", "futopt"}); }, "帳號類別錯誤"},
      {"start date with hyphens", [&] { return trail(trail_order(), "2026-12-01"); }, "日期格式錯誤"},
      {"end date 91 days ahead", [&] { return trail(trail_order(), utc_date(0), utc_date(91)); },
       "Conditional orders only support 90-day validity period."},
      {"end date yesterday", [&] { return trail(trail_order(), utc_date(0), utc_date(-1)); },
       "Conditional orders only support 90-day validity period."},
  };
  // Every case must yield its own message. Turning the client's login flag off then gives the
  // login error, and the frame list stays empty, which shows no refusal sent anything.
  for (const Case& c : cases) EXPECT_EQ(outcome(c.call()), c.message) << c.name;
  client_.logged_in->store(false);
  EXPECT_EQ(outcome(trail(trail_order())), "Not Login Error");
  EXPECT_TRUE(sent().empty());
}

// answer_with sets what the fake gateway replies, and each answer is tried on a trailing and a
// time-slice placing. A missing GUID still succeeds. A replyCode other than "0" turns the advisory
// into the error even when a GUID is present, and a missing RESPONSE fails to parse.
TEST_F(AdvancedPlacingTest, PlacingAnswers) {
  struct Case {
    const char* name;
    Json answer;
    const char* outcome;
  };
  const Case cases[] = {
      {"no GUID", Json{{"RESPONSE", {{"SmartOrderDTResponse", Json::object()},
                                     {"reply", {{"replyCode", "0"}, {"advisory", ""}}}}}},
       "guid (none)"},
      {"refused", Json{{"RESPONSE", {{"SmartOrderResponse", {{"GUID", "x"}}},
                                     {"reply", {{"replyCode", "E9"}, {"advisory", "額度不足"}}}}}},
       "額度不足"},
      {"no RESPONSE", Json{{"x", 1}}, "invalid type: null, expected struct ConditionResult"},
  };
  for (const Case& c : cases) {
    answer_with(c.answer);
    EXPECT_EQ(outcome(trail(trail_order())), c.outcome) << c.name;
    EXPECT_EQ(outcome(slice(split(TimeSliceOrderType::Type2))), c.outcome) << c.name;
  }
}

// --------------------------------------------------------------- time slice

TEST_F(AdvancedPlacingTest, TimeSliceRequest) {
  const auto& log = testing::test_log();
  ASSERT_EQ(outcome(slice(split(TimeSliceOrderType::Type2))), "guid g-1");
  const auto frame = only_frame();
  EXPECT_EQ(frame.body["webapi"], "SplitSmartOrder");
  EXPECT_EQ(frame.body["_sign"], "c2ln");
  const std::string text = frame.body["request"].get<std::string>();
  // rfind(prefix, 0) == 0 is a starts-with test. Description comes first with sorted members, the
  // quantities are in lots (5000 gives 5, 20000 gives 20) and Type2 sends method "46".
  EXPECT_EQ(text.rfind(R"({"pso":{"Description":{"endTime":"130000","interval":30,"method":"46",)"
                       R"("singleQuantity":5,"startTime":"090000","totalQuantity":20},"po":{)",
                       0),
            0u)
      << text;
  const Json request = parse_json(text).value();
  const Json& po = request["pso"]["po"];
  // The inner order fires at the split's start time. stopSign "P" comes from StopSign::Partial.
  EXPECT_EQ(po["sc1"], "N,TIME,TT,090000,1");
  EXPECT_EQ(po["orderKindNo"], "1303");
  EXPECT_EQ(po["stopSign"], "P");
  EXPECT_EQ(po["endDate"], utc_date(180));
  // The 1000-share order goes out as 1 lot.
  EXPECT_EQ(po["si1"]["stockNos"], 1);
  if (log.installed) {
    const std::string lines = testing::read_log_file(testing::todays_log_file(log.dir, "client"));
    // The log line is checked only when the test log is installed.
    EXPECT_NE(lines.find("[condition_single]: "), std::string::npos);
  }

  // Type5 keeps its quantities and sends a total of 0.
  ASSERT_EQ(outcome(slice(split(TimeSliceOrderType::Type5))), "guid g-1");
  // Type5 sends method "17" and keeps singleQuantity in shares (5000), with a total of 0.
  const Json type5 = sent_request()["pso"]["Description"];
  EXPECT_EQ(type5["singleQuantity"], 5000);
  EXPECT_EQ(type5["totalQuantity"], 0);
  EXPECT_EQ(type5["method"], "17");
}

TEST_F(AdvancedPlacingTest, TimeSliceRefusalsInOrder) {
  SplitDescription type1 = split(TimeSliceOrderType::Type1);  // an end time it may not have
  SplitDescription type4 = split(TimeSliceOrderType::Type4);  // a total it may not have
  SplitDescription type7 = split(TimeSliceOrderType::Type7);
  // Type7 needs a total, so removing it is the only fault.
  type7.totalQuantity.reset();
  SplitDescription comma = split(TimeSliceOrderType::Type2);
  comma.startTime = "09,00";
  ConditionOrder bad_quantity = stock_order();
  bad_quantity.quantity = 1500;
  struct Case {
    const char* name;
    std::function<Placed()> call;
    const char* message;
  };
  // Read top to bottom, the cases give the check order: account, then the order itself, then the
  // members each method needs or forbids, then the start time's text, then the dates. Each case
  // breaks everything checked after it too, to prove the earlier check wins.
  const Case cases[] = {
      {"futures account",
       [&] { return condition::time_slice_order(client_, condition_futopt_account(), utc_date(0),
                                                utc_date(1), StopSign::Full, type1, bad_quantity); },
       "帳號類別錯誤"},
      {"order before split", [&] { return slice(type1, bad_quantity); },
       "Quantity must be multiply of 1000, input is 1500"},
      {"Type1 with an end time", [&] { return slice(type1, stock_order(), "bad"); },
       "Parameter end_time error, please check document"},
      {"Type4 with a total", [&] { return slice(type4); },
       "Parameter total_quantity error, please check document"},
      {"Type7 without a total", [&] { return slice(type7); },
       "Parameter total_quantity error, please check document"},
      {"start time with a comma", [&] { return slice(comma); },
       "Parameter startTime error, please check document"},
      {"start date before end date", [&] { return slice(split(TimeSliceOrderType::Type2),
                                                        stock_order(), "bad", "2026-01-01"); },
       "日期格式錯誤"},
      {"181 days", [&] { return slice(split(TimeSliceOrderType::Type2), stock_order(), utc_date(181)); },
       "Time Slice Order condition orders only support 180-day validity period."},
      {"yesterday", [&] { return slice(split(TimeSliceOrderType::Type2), stock_order(), utc_date(-1)); },
       "Time Slice Order condition orders only support 180-day validity period."},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.call()), c.message) << c.name;
  // No refusal put a frame on the wire.
  EXPECT_TRUE(sent().empty());
  // A past start date is only checked for its form.
  EXPECT_EQ(outcome(slice(split(TimeSliceOrderType::Type2), stock_order(), utc_date(0), "20200101")),
            "guid g-1");
}

// --------------------------------------------------------------- day trade

TEST_F(AdvancedPlacingTest, DayTradeContracts) {
  // 17:00 UTC is the next day at UTC+8.
  const dates::Instant now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 13} +
                             std::chrono::hours(17);
  // Noon plus five hours UTC on 13 December is 01:00 on 14 December at UTC+8, which is the
  // day-trade "today".
  const std::string today = "2026/12/14";
  condition::DayTradeOrder request;
  request.stop_sign = StopSign::Partial;
  request.end_time = "130000";
  request.conditions = {price_condition("2330"), price_condition("2317", "105.5")};
  request.order = stock_order();
  request.order.order_type = ConditionOrderType::DayTrade;
  // The closing leg ends at 131500 without auto-cancel, at a Limit price of "590".
  request.day_trade = ConditionDayTrade{"131500", false, "590", ConditionPriceType::Limit};

  ASSERT_EQ(outcome(day_trade(request, now)), "guid g-1");
  auto frame = only_frame();
  EXPECT_EQ(frame.body["webapi"], "SubscribeDT");
  EXPECT_EQ(frame.body["_sign"], "c2ln");
  Json body = parse_json(frame.body["request"].get<std::string>()).value();
  std::vector<std::string> members;
  for (const auto& [key, value] : body.items()) members.push_back(key);
  // Members iterate in sorted order: the closing contract sO_DT and the opening contract sO_P.
  EXPECT_EQ(members, (std::vector<std::string>{"sO_DT", "sO_P"}));
  const Json& open = body["sO_P"];
  EXPECT_EQ(open["stDate"], today);
  EXPECT_EQ(open["endDate"], today);
  EXPECT_EQ(open["endTime"], "130000");
  EXPECT_EQ(open["autoCancelMark"], "N");
  EXPECT_EQ(open["orderKindNo"], "1309");
  EXPECT_EQ(open["orderLevel"], "0");
  EXPECT_EQ(open["stopSign"], "P");
  // The two conditions are joined with ";". Triggers go in hundredths, so 580 gives 58000 and
  // 105.5 gives 10550.
  EXPECT_EQ(open["sc1"], "T,2330,MP,58000,1;T,2317,MP,10550,1");
  EXPECT_EQ(open["si1"]["orderKind"], "9");
  const Json& close = body["sO_DT"];
  EXPECT_EQ(close["sc1"], "N,TIME,TT,131500,1");
  EXPECT_EQ(close["orderLevel"], "2");
  EXPECT_EQ(close["stopSign"], "F");
  EXPECT_EQ(close["autoCancelMark"], "");
  EXPECT_EQ(close["endTime"], "");
  EXPECT_EQ(close["endDate"], today);
  // The closing leg sells what the opening leg buys, at 590 in hundredths (59000).
  EXPECT_EQ(close["si1"]["buySell"], "S");
  EXPECT_EQ(close["si1"]["price"], 59000);
  EXPECT_FALSE(close.contains("sc2") || close.contains("si2"));

  // A market take-profit leg with StopSign::UntilEnd and an eight-digit end date adds sO_C.
  // final_close adds sO_DTF, and auto_cancel turns the opening autoCancelMark to "Y".
  TPSLOrder leg;
  leg.price_type = ConditionPriceType::Market;
  leg.target_price = "620";
  TPSLWrapper wrapper;
  wrapper.tp = leg;
  wrapper.stop_sign = StopSign::UntilEnd;
  wrapper.end_date = "20261218";
  request.tpsl = wrapper;
  request.final_close = true;
  request.day_trade.auto_cancel = true;
  ASSERT_EQ(outcome(day_trade(request, now)), "guid g-1");
  body = sent_request();
  members.clear();
  for (const auto& [key, value] : body.items()) {
    members.push_back(key);
    EXPECT_EQ(value["orderKindNo"], "1309") << key;
  }
  EXPECT_EQ(members, (std::vector<std::string>{"sO_C", "sO_DT", "sO_DTF", "sO_P"}));
  EXPECT_EQ(body["sO_P"]["autoCancelMark"], "Y");
  EXPECT_EQ(body["sO_C"]["orderLevel"], "1");
  // UntilEnd goes out as "N", and the wrapper's end date is re-slashed while its start is today.
  EXPECT_EQ(body["sO_C"]["stopSign"], "N");
  EXPECT_EQ(body["sO_C"]["endDate"], "2026/12/18");
  EXPECT_EQ(body["sO_C"]["stDate"], today);
  const Json& final_close = body["sO_DTF"];
  EXPECT_EQ(final_close["orderLevel"], "3");
  // The final close fires at the fixed time 134000, not at the given end time, at market
  // (priceMark "A", price 0).
  EXPECT_EQ(final_close["sc1"], "N,TIME,TT,134000,1");
  EXPECT_EQ(final_close["si1"]["priceMark"], "A");
  EXPECT_EQ(final_close["si1"]["price"], 0);
  EXPECT_EQ(final_close["endDate"], today);
}

TEST_F(AdvancedPlacingTest, DayTradeRefusalsInOrder) {
  const dates::Instant now = std::chrono::system_clock::now();
  condition::DayTradeOrder good;
  good.end_time = "130000";
  good.conditions = {price_condition("2330")};
  good.order = stock_order();
  good.day_trade = ConditionDayTrade{"131500", false, "590", ConditionPriceType::Limit};
  struct Case {
    const char* name;
    std::function<void(condition::DayTradeOrder&)> edit;
    const char* message;
  };
  // Multi-fault cases show the order: the order's quantity is judged before a bad end time, and
  // the opening conditions before an empty wrapper.
  const Case cases[] = {
      {"order", [](auto& r) { r.order.quantity = 10; r.day_trade.day_trade_end_time = "1;2"; },
       "Quantity must be multiply of 1000, input is 10"},
      {"end time that would change the text", [](auto& r) { r.day_trade.day_trade_end_time = "13\n00"; },
       "Parameter dayTradeEndTime error, please check document"},
      {"condition symbol", [](auto& r) { r.conditions[0].symbol = "2330,1"; },
       "Parameter symbol error, please check document"},
      {"opening before the wrapper", [](auto& r) {
         r.conditions[0].trigger_value = "1;1";
         r.tpsl = TPSLWrapper{};
       }, "Parameter triggerValue error, please check document"},
      {"empty wrapper", [](auto& r) { r.tpsl = TPSLWrapper{}; },
       "TP / SL 物件不得皆為空值，請檢查輸入參數"},
      {"closing price", [](auto& r) { r.day_trade.price.reset(); },
       "PriceType 是 Limit 的時候, price 要有值"},
      // A price never changes sign.
      {"closing price with a sign", [](auto& r) { r.day_trade.price = "-12.5"; },
       "Price should be numbers with up to 2 decimal places, input is -12.5"},
      {"closing price with a plus", [](auto& r) { r.day_trade.price = "+12.5"; },
       "Price should be numbers with up to 2 decimal places, input is +12.5"},
      {"no conditions", [](auto& r) { r.conditions.clear(); },
       "Parameter conditions error, please check document"},
      {"a trigger value that is no number", [](auto& r) { r.conditions[0].trigger_value = "abc"; },
       "Parameter triggerValue error, please check document"},
      {"a take-profit target with a sign", [](auto& r) {
         TPSLOrder leg;
         leg.price_type = ConditionPriceType::Market;
         leg.target_price = "-15";
         r.tpsl = TPSLWrapper{};
         r.tpsl->tp = leg;
       }, "Price should be numbers with up to 2 decimal places, input is -15"},
  };
  for (const Case& c : cases) {
    condition::DayTradeOrder request = good;
    c.edit(request);
    EXPECT_EQ(outcome(day_trade(request, now)), c.message) << c.name;
  }
  // The account is judged separately with an otherwise good request, and still nothing is sent.
  EXPECT_EQ(outcome(day_trade(good, now, condition_futopt_account())), "帳號類別錯誤");
  EXPECT_TRUE(sent().empty());
}

// "Today" of a day-trade order is the UTC+8 date of the one clock: pinned at
// 31 December 23:30 local time and on either side of the UTC+8 midnight.
TEST_F(AdvancedPlacingTest, DayTradeTodayFromThePinnedClock) {
  using namespace std::chrono;
  // The expected date for the local 23:30 case is computed with gateway_date itself, so the case
  // holds in any local time zone.
  const dates::Instant local_night = testing::local_instant(2026, 12, 31, 23, 30);
  struct Case {
    dates::Instant now;
    std::string today;
  };
  const Case cases[] = {
      {sys_days{2026y / 12 / 31} + 15h + 59min + 59s, "2026/12/31"},
      {sys_days{2026y / 12 / 31} + 16h, "2027/01/01"},
      {local_night, dates::slashed_text(dates::gateway_date(local_night))},
  };
  condition::DayTradeOrder request;
  request.end_time = "130000";
  request.conditions = {price_condition("2330")};
  request.order = stock_order();
  request.day_trade = ConditionDayTrade{"131500", false, "590", ConditionPriceType::Limit};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    ASSERT_EQ(outcome(day_trade(request, c.now)), "guid g-1");
    const Json body = sent_request();
    for (const char* contract : {"sO_P", "sO_DT"}) {
      EXPECT_EQ(body[contract]["stDate"], c.today) << contract;
      EXPECT_EQ(body[contract]["endDate"], c.today) << contract;
    }
  }
}

// The quantities of a time-slice split that travel in lots are whole lots,
// never cut: refused with the trailing order's texts, nothing sent.
TEST_F(AdvancedPlacingTest, TimeSliceQuantitiesAreWholeLots) {
  // Each case has a single quantity, an optional total, the expected outcome and, when placed, the
  // exact Description text. 3000 and 9000 shares go out as 3 and 9 lots.
  struct Case {
    std::int64_t single;
    std::optional<std::int64_t> total;
    const char* outcome;
    const char* description;  // when placed
  };
  const Case cases[] = {
      {1500, 20000, "Quantity must be multiply of 1000, input is 1500", nullptr},
      {500, 20000, "Quantity must be multiply of 1000, input is 500", nullptr},
      {-1000, 20000, "Quantity must >= 1, input is -1000", nullptr},
      {5000, 2500, "Quantity must be multiply of 1000, input is 2500", nullptr},
      {3000, 9000, "guid g-1",
       R"({"endTime":"130000","interval":30,"method":"46","singleQuantity":3,"startTime":"090000","totalQuantity":9})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.single);
    SplitDescription s = split(TimeSliceOrderType::Type2);
    s.singleQuantity = c.single;
    s.totalQuantity = c.total;
    EXPECT_EQ(outcome(slice(s)), c.outcome);
    if (c.description == nullptr) {
      EXPECT_TRUE(sent().empty());
    } else {
      // write_json is compared as text, so members and numbers must match exactly.
      EXPECT_EQ(write_json(sent_request()["pso"]["Description"]), c.description);
    }
  }
  // An odd-lot order keeps its shares, whatever they are.
  ConditionOrder odd = stock_order(ConditionMarketType::Odd);
  odd.quantity = 500;
  SplitDescription s = split(TimeSliceOrderType::Type2);
  s.singleQuantity = 1500;
  s.totalQuantity = 2500;
  ASSERT_EQ(outcome(slice(s, odd)), "guid g-1");
  EXPECT_EQ(write_json(sent_request()["pso"]["Description"]),
            R"({"endTime":"130000","interval":30,"method":"46","singleQuantity":1500,"startTime":"090000","totalQuantity":2500})");
}

// The interval and the quantities of a split count: below 1 they are
// refused on every method and market, whether or not the quantities travel
// in lots, and nothing is sent.
TEST_F(AdvancedPlacingTest, TimeSliceNumbersBelowOneOnEveryMethodAndMarket) {
  using Method = TimeSliceOrderType;
  using Market = ConditionMarketType;
  using Edit = std::function<void(SplitDescription&)>;
  struct Case {
    Method method;
    Market market;
    Edit edit;
    const char* outcome;
  };
  // Each helper makes an edit that sets one member to a given value.
  const auto single = [](std::int64_t q) -> Edit {
    return [q](SplitDescription& s) { s.singleQuantity = q; };
  };
  const auto total = [](std::int64_t q) -> Edit {
    return [q](SplitDescription& s) { s.totalQuantity = q; };
  };
  const auto interval = [](std::int64_t i) -> Edit {
    return [i](SplitDescription& s) { s.interval = i; };
  };
  const char* const kInterval = "Parameter interval error, please check document";
  const Case cases[] = {
      {Method::Type5, Market::Common, single(-1000), "Quantity must >= 1, input is -1000"},
      {Method::Type7, Market::Fixing, single(0), "Quantity must >= 1, input is 0"},
      {Method::Type5, Market::Common, total(0), "Quantity must >= 1, input is 0"},
      {Method::Type7, Market::Common, total(-1000), "Quantity must >= 1, input is -1000"},
      {Method::Type2, Market::Odd, single(-1000), "Quantity must >= 1, input is -1000"},
      {Method::Type1, Market::IntradayOdd, single(0), "Quantity must >= 1, input is 0"},
      {Method::Type3, Market::Odd, total(0), "Quantity must >= 1, input is 0"},
      {Method::Type6, Market::IntradayOdd, single(-1), "Quantity must >= 1, input is -1"},
      {Method::Type2, Market::Common, interval(0), kInterval},
      {Method::Type2, Market::Common, interval(-30), kInterval},
      {Method::Type5, Market::Common, interval(0), kInterval},
      {Method::Type2, Market::Odd, interval(-30), kInterval},
      {Method::Type7, Market::IntradayOdd, interval(0), kInterval},
      // The interval first, then the single quantity, then the total; all
      // after the members the method needs, before the start time's text.
      {Method::Type2, Market::Odd, [](SplitDescription& s) {
         s.interval = 0; s.singleQuantity = 0; s.totalQuantity = 0; }, kInterval},
      {Method::Type2, Market::Odd, [](SplitDescription& s) {
         s.singleQuantity = -5; s.totalQuantity = 0; }, "Quantity must >= 1, input is -5"},
      {Method::Type1, Market::Odd, [](SplitDescription& s) {
         s.interval = 0; s.endTime = "130000"; },
       "Parameter end_time error, please check document"},
      {Method::Type2, Market::Odd, [](SplitDescription& s) {
         s.interval = -30; s.startTime = "09,00"; }, kInterval},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << variant_name(c.method) << " on "
                                      << variant_name(c.market) << ": " << c.outcome);
    // Type1 drops its end time and Type4 and Type6 their total, and odd markets use 500 shares.
    // Each case then carries only the fault its edit adds.
    SplitDescription s = split(c.method);
    if (c.method == Method::Type1) s.endTime.reset();
    if (c.method == Method::Type4 || c.method == Method::Type6) s.totalQuantity.reset();
    ConditionOrder order = stock_order(c.market);
    if (c.market == Market::Odd || c.market == Market::IntradayOdd) order.quantity = 500;
    c.edit(s);
    EXPECT_EQ(outcome(slice(s, order)), c.outcome);
  }
  // None of the refusals sent a frame.
  EXPECT_TRUE(sent().empty());

  // One of each, one second apart, goes out as given.
  SplitDescription least = split(TimeSliceOrderType::Type2);
  least.interval = 1;
  least.singleQuantity = 1;
  least.totalQuantity = 1;
  ConditionOrder odd = stock_order(ConditionMarketType::IntradayOdd);
  odd.quantity = 1;
  ASSERT_EQ(outcome(slice(least, odd)), "guid g-1");
  EXPECT_EQ(write_json(sent_request()["pso"]["Description"]),
            R"({"endTime":"130000","interval":1,"method":"46","singleQuantity":1,"startTime":"090000","totalQuantity":1})");
}

// --------------------------------------------------------------- TP/SL stop

TEST_F(AdvancedPlacingTest, StopContracts) {
  condition::StopOrder request;
  request.start_date = utc_date(0);
  request.end_date = utc_date(90);
  request.order = stock_order();
  request.first = {price_condition("2330")};
  // The second list has three conditions on one symbol.
  request.second = {price_condition("2317"), price_condition("2317"), price_condition("2317")};
  ASSERT_EQ(outcome(stop(request)), "guid g-1");
  auto frame = only_frame();
  EXPECT_EQ(frame.body["webapi"], "SubscribeAPI");
  EXPECT_EQ(frame.body["_sign"], "c2ln");
  Json body = parse_json(frame.body["request"].get<std::string>()).value();
  std::vector<std::string> members;
  for (const auto& [key, value] : body.items()) members.push_back(key);
  // Without a wrapper or a third list there are two contracts, and sO_PEO has no second content.
  EXPECT_EQ(members, (std::vector<std::string>{"sO_P", "sO_PEO"}));
  EXPECT_EQ(body["sO_P"]["orderKindNo"], "1310");
  EXPECT_EQ(body["sO_P"]["orderLevel"], "0");
  EXPECT_EQ(body["sO_P"]["si1"]["notify"], "O");
  EXPECT_EQ(body["sO_PEO"]["orderKindNo"], "1304");
  EXPECT_EQ(body["sO_PEO"]["orderLevel"], "2");
  EXPECT_EQ(body["sO_PEO"]["si1"]["notify"], "C");
  EXPECT_FALSE(body["sO_PEO"].contains("sc2") || body["sO_PEO"].contains("si2"));

  // With a wrapper; an empty third list still gives a second content.
  TPSLOrder leg;
  leg.price_type = ConditionPriceType::Market;
  leg.target_price = "560";
  TPSLWrapper wrapper;
  wrapper.sl = leg;
  request.tpsl = wrapper;
  // An empty but present third list gives sc2 "" and an si2 equal to si1.
  request.third = std::vector<Condition>{};
  ASSERT_EQ(outcome(stop(request)), "guid g-1");
  body = sent_request();
  members.clear();
  for (const auto& [key, value] : body.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"sO_C", "sO_P", "sO_PEO"}));
  EXPECT_EQ(body["sO_C"]["orderKindNo"], "1301");
  EXPECT_EQ(body["sO_C"]["orderLevel"], "1");
  EXPECT_EQ(body["sO_PEO"]["sc2"], "");
  EXPECT_EQ(body["sO_PEO"]["si2"], body["sO_PEO"]["si1"]);
  EXPECT_EQ(body["sO_PEO"]["si2"]["notify"], "C");

  // IntradayOdd: "sO_P" keeps 1310, the others take 1305; the third list may
  // name other symbols.
  request.order = stock_order(ConditionMarketType::IntradayOdd);
  request.order.quantity = 500;
  request.third = std::vector<Condition>{price_condition("2454"), price_condition("1101")};
  ASSERT_EQ(outcome(stop(request)), "guid g-1");
  body = sent_request();
  EXPECT_EQ(body["sO_P"]["orderKindNo"], "1310");
  EXPECT_EQ(body["sO_C"]["orderKindNo"], "1305");
  EXPECT_EQ(body["sO_PEO"]["orderKindNo"], "1305");
  // The third list's triggers use the "S" prefix and hundredths, and their symbols differ from the
  // order's.
  EXPECT_EQ(body["sO_PEO"]["sc2"], "S,2454,MP,58000,1;S,1101,MP,58000,1");
}

TEST_F(AdvancedPlacingTest, StopRefusalsInOrder) {
  condition::StopOrder good;
  good.start_date = utc_date(0);
  good.end_date = utc_date(90);
  good.order = stock_order();
  good.first = {price_condition("2330")};
  good.second = {price_condition("2330")};
  struct Case {
    const char* name;
    std::function<void(condition::StopOrder&)> edit;
    const char* message;
  };
  // The order is judged before the dates, and the first list before the wrapper. Each earlier case
  // also carries a later fault.
  const Case cases[] = {
      {"order before dates", [](auto& r) { r.order.price.reset(); r.end_date = "x"; },
       "Must Provide Price"},
      {"end date", [](auto& r) { r.end_date = utc_date(91); },
       "Conditional orders only support 90-day validity period."},
      // The first list is judged before the wrapper.
      {"first list on two symbols", [](auto& r) {
         r.first.push_back(price_condition("2317"));
         r.tpsl = TPSLWrapper{};
       }, "多條件的 symbol 要相同"},
      {"empty wrapper", [](auto& r) { r.tpsl = TPSLWrapper{}; },
       "TP / SL 物件不得皆為空值，請檢查輸入參數"},
      {"second list on two symbols", [](auto& r) { r.second.push_back(price_condition("2317")); },
       "多條件的 symbol 要相同"},
      {"third list text", [](auto& r) { r.third = std::vector<Condition>{price_condition("a?b")}; },
       "Parameter symbol error, please check document"},
      {"no first conditions", [](auto& r) { r.first.clear(); },
       "Parameter conditions error, please check document"},
      {"no second conditions", [](auto& r) { r.second.clear(); },
       "Parameter secondConditions error, please check document"},
      {"a second trigger with a blank", [](auto& r) { r.second[0].trigger_value = "15 "; },
       "Parameter triggerValue error, please check document"},
  };
  for (const Case& c : cases) {
    condition::StopOrder request = good;
    c.edit(request);
    EXPECT_EQ(outcome(stop(request)), c.message) << c.name;
  }
  // A futures account is refused on an otherwise good request, and no case sent a frame.
  EXPECT_EQ(outcome(stop(good, condition_futopt_account())), "帳號類別錯誤");
  EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace zelan
