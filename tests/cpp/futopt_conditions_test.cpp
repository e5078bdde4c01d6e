// Futures and options trailing-profit and time-slice orders against a fake
// gateway: the exact tunnel frames, the validity windows, the refusals in
// their order (nothing sent before all pass) and the answers.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/dates.h"
#include "support/condition_fixture.h"
#include "zelan/zelan_sdk/futopt/symbols.h"
#include "zelan/zelan_sdk/condition/futopt_time_slice.h"
#include "zelan/zelan_sdk/condition/futopt_trailing.h"

namespace zelan {
namespace {

using testing::condition_futopt_account;
using testing::condition_stock_account;
using testing::ConditionFixture;
using testing::utc_date;

// An option symbol keeps its form at the gateway (its product is not in the
// product-code table).
constexpr const char* kOption = "TXO18000L6";

// Baseline trailing order that every trailing case copies and changes in one field, so each
// refusal has a single cause. It is an option symbol, base "17500.5", moving Down by 10 ticks,
// selling 2 lots at the Reference price type with diff -3, IOC, closing.
FutOptTrailOrder trail_order() {
  FutOptTrailOrder o;
  o.symbol = kOption;
  o.price = "17500.5";
  o.direction = Direction::Down;
  o.tick_num = 10;
  o.buy_sell = BSAction::Sell;
  o.lot = 2;
  o.price_type = FutOptConditionPriceType::Reference;
  o.diff = -3;
  o.time_in_force = TimeInForce::IOC;
  o.order_type = FutOptConditionOrderType::Close;
  return o;
}

// Baseline time-slice order: a limit buy of one lot at "85.5" on the given market. The frame test
// expects si1.price 8550, the price in hundredths.
FutOptConditionOrder slice_order(FutOptConditionMarketType market) {
  return FutOptConditionOrder{market,           BSAction::Buy,
                              kOption,          FutOptConditionPriceType::Limit,
                              "85.5",           1,
                              TimeInForce::ROD, FutOptConditionOrderType::New};
}

// Fixes the two counts at 30 and 1 and the start time at "093000", leaving the method, total and
// end time to each case. Which of total and end time a method accepts is what the refusal cases
// probe.
SplitDescription split(TimeSliceOrderType method, std::optional<std::int64_t> total,
                       std::optional<std::string> end_time) {
  return SplitDescription{method, 30, 1, total, "093000", std::move(end_time)};
}

// Wrappers default every argument to a value that passes, so a case overrides only the argument
// under test.
class FutOptConditionsTest : public ConditionFixture {
 protected:
  // The end defaults to 90 days ahead, the last day accepted; 91 is refused below. The start is
  // given compact as "20240501", yet the frame carries stDate "2024/05/01". StopSign::Partial
  // shows up in the frame as "P".
  Result<ConditionOrderResult> trail(FutOptTrailOrder order, std::string end = utc_date(90),
                                     Account account = condition_futopt_account(),
                                     std::string start = "20240501") {
    return condition::futopt_trail_profit(client_, std::move(account), std::move(start),
                                          std::move(end), StopSign::Partial, std::move(order));
  }
  // The start date is passed with slashes. The end defaults to 180 days ahead, the limit that the
  // 181-day case exceeds. With StopSign::UntilEnd the frame test expects po.stopSign "N".
  Result<ConditionOrderResult> slice(SplitDescription s, FutOptConditionOrder order,
                                     std::string end = utc_date(180),
                                     Account account = condition_futopt_account()) {
    return condition::futopt_time_slice_order(client_, std::move(account), "2024/05/01",
                                              std::move(end), StopSign::UntilEnd, std::move(s),
                                              std::move(order));
  }
};

// Checks the whole Subscribe frame of one trailing order, string for string. The request is a JSON
// text whose keys come in byte order, uppercase before lowercase, as in si1. The stock-style body
// fields lino and clerk must be absent. The TimeSliceFrames test shows that lino appears only for
// the night markets.
TEST_F(FutOptConditionsTest, TrailProfitFrame) {
  auto placed = trail(trail_order());
  ASSERT_TRUE(placed.ok()) << placed.error().display();
  EXPECT_EQ(placed->guid, "g-1");
  const auto frame = testing::split_request_frame(gateway_.frames().back());
  seen_ = gateway_.frames().size();
  EXPECT_EQ(frame.header["_oprn"], "AtxXBFTXORD");
  EXPECT_EQ(frame.header["_intf"], "LTWKAVRED");
  EXPECT_EQ(frame.body["webapi"], "Subscribe");
  EXPECT_EQ(frame.body["domn"], "2");
  EXPECT_EQ(frame.body["_sign"], "c2ln");
  EXPECT_FALSE(frame.body.contains("lino"));
  EXPECT_FALSE(frame.body.contains("clerk"));
  const std::string end = utc_date(90);
  // Traced: sc1 keeps the option symbol as is. Base 17500.5 becomes 1750050 in hundredths, and 10
  // ticks becomes 1000, also times 100. Down gives "DT". Reference gives price 0 and priceMark
  // "7". The 2 lots land in stockNos, and Sell gives buySell "S".
  const std::string expected =
      R"({"autoCancelMark":"","endDate":")" + end +
      R"(","endTime":"","orderKindNo":"2305","orderLevel":"0","sc1":"B,TXO18000L6,MP,1750050?1000,DT",)"
      R"("si1":{"ID":"A123456789","IPAddress":"10.1.2.3:8443","InputMark":"0","acno":"7654321",)"
      R"("amount":0,"buySell":"S","convertKind":"0","convertValue":0,"dayTradeID":null,"diff":-3,)"
      R"("leadingCode":"01","marketType":"F","notify":"O","offsetType":"2","openOffsetKind":"1",)"
      R"("orderCond":"2","orderKind":"","price":0,"priceMark":"7","stockNos":2,"stockNosLimit":0,)"
      R"("telNo":0,"ticketID":"TXO18000L6","unit":"1590"},"stDate":"2024/05/01","stopSign":"P",)"
      R"("subscribeCh":"32802","subscribeUser":"A123456789"})";
  EXPECT_EQ(frame.body["request"], expected);
}

// A futures symbol is converted for the gateway (the converted form starts with "FITX") while the
// option symbol above is not. Up gives "UT", price "100" gives 10000 and 5 ticks give 500. The
// content can be built directly, here with an empty third argument, and RangeMarket maps to
// priceMark "8".
TEST_F(FutOptConditionsTest, TrailTextsOfFuturesSymbolsAndDirections) {
  FutOptTrailOrder order = trail_order();
  order.symbol = "TXFC6";
  order.direction = Direction::Up;
  order.price = "100";
  order.tick_num = 5;
  auto gateway = futopt::to_gateway_futopt_symbol("TXFC6");
  ASSERT_TRUE(gateway.ok());
  EXPECT_EQ(condition::futopt_trail_condition_text(order).value(),
            "B," + *gateway + ",MP,10000?500,UT");
  EXPECT_EQ(gateway->rfind("FITX", 0), 0u);
  order.price_type = FutOptConditionPriceType::RangeMarket;
  EXPECT_EQ(condition::futopt_trail_content(order, condition_futopt_account(), {})->priceMark, "8");
}

// The base price: digits and one point, rounded half to even at hundredths
// (a third decimal is no refusal), exact at any length; the content's price
// stays 0 whatever the base.
TEST_F(FutOptConditionsTest, TrailBasePriceRoundsHalfToEven) {
  struct Case {
    const char* price;
    const char* sc1;
  };
  // Traces in hundredths: 12.355 is 1235.5 and rounds to the even 1236. 12.345 is 1234.5 and stays
  // at the even 1234. 17500.125 is 1750012.5 and becomes 1750012. .005 is 0.5 and becomes 0.
  // 21474836.48 gives 2147483648, one past the 32-bit maximum, and is still exact. Thirty nines
  // gain two zeros.
  const Case cases[] = {
      {"12.355", "B,TXO18000L6,MP,1236?1000,DT"},
      {"12.345", "B,TXO18000L6,MP,1234?1000,DT"},
      {"17500.125", "B,TXO18000L6,MP,1750012?1000,DT"},
      {"17500.5", "B,TXO18000L6,MP,1750050?1000,DT"},
      {".005", "B,TXO18000L6,MP,0?1000,DT"},
      {"21474836.48", "B,TXO18000L6,MP,2147483648?1000,DT"},
      {"999999999999999999999999999999",
       "B,TXO18000L6,MP,99999999999999999999999999999900?1000,DT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    FutOptTrailOrder order = trail_order();
    order.price = c.price;
    // Limit, yet priceMark stays "0" and price stays 0. The base price lives only in sc1.
    order.price_type = FutOptConditionPriceType::Limit;
    auto placed = trail(order);
    ASSERT_TRUE(placed.ok()) << placed.error().display();
    const auto request = parse_json(only_frame().body["request"].get<std::string>());
    ASSERT_TRUE(request.ok());
    EXPECT_EQ((*request)["sc1"], c.sc1);
    EXPECT_EQ((*request)["si1"]["price"], 0);
    EXPECT_EQ((*request)["si1"]["priceMark"], "0");
  }
}

// Expectations across markets and methods. FutureNight and OptionNight carry lino "31" and "32";
// the day markets carry none. Futures use orderKindNo 2303 and options 3303. Type1 and Type2 keep
// 093000 in sc1, but Type5 and Type6 show 091000 there while Description.startTime stays as given.
// The total is null when omitted for Type2, echoed for Type1, and 0 for Type5 even when 10 is
// given.
TEST_F(FutOptConditionsTest, TimeSliceFrames) {
  struct Case {
    FutOptConditionMarketType market;
    SplitDescription split;
    const char* lino;  // nullptr: none
    const char* kind;
    const char* sc1;
    // A nullptr here builds JSON null, expected when no total was given.
    Json total;
  };
  const Case cases[] = {
      {FutOptConditionMarketType::FutureNight,
       split(TimeSliceOrderType::Type2, std::nullopt, "130000"), "31", "2303", "N,TIME,TT,093000,1",
       nullptr},
      {FutOptConditionMarketType::Option, split(TimeSliceOrderType::Type1, 10, std::nullopt),
       nullptr, "3303", "N,TIME,TT,093000,1", 10},
      {FutOptConditionMarketType::OptionNight, split(TimeSliceOrderType::Type5, 10, "130000"), "32",
       "3303", "N,TIME,TT,091000,1", 0},
      {FutOptConditionMarketType::Future, split(TimeSliceOrderType::Type6, std::nullopt, "130000"),
       nullptr, "2303", "N,TIME,TT,091000,1", 0},
  };
  for (const Case& c : cases) {
    auto placed = slice(c.split, slice_order(c.market));
    ASSERT_TRUE(placed.ok()) << c.kind << ": " << placed.error().display();
    const auto frame = only_frame();
    EXPECT_EQ(frame.body["webapi"], "SplitSmartOrder");
    EXPECT_EQ(frame.body["domn"], "2");
    if (c.lino) {
      EXPECT_EQ(frame.body["lino"], c.lino);
    } else {
      EXPECT_FALSE(frame.body.contains("lino"));
    }
    auto request = parse_json(frame.body["request"].get<std::string>());
    ASSERT_TRUE(request.ok());
    // The request holds a single key, pso, and inside it Description must be the first key.
    ASSERT_EQ(request->size(), 1u);
    const Json& pso = (*request)["pso"];
    EXPECT_EQ(pso.begin().key(), "Description");
    EXPECT_EQ(pso["po"]["orderKindNo"], c.kind);
    EXPECT_EQ(pso["po"]["orderLevel"], "0");
    EXPECT_EQ(pso["po"]["stopSign"], "N");
    EXPECT_EQ(pso["po"]["sc1"], c.sc1);
    EXPECT_FALSE(pso["po"].contains("sc2"));
    // The limit price "85.5" travels as 8550.
    EXPECT_EQ(pso["po"]["si1"]["price"], 8550);
    EXPECT_EQ(pso["po"]["endDate"], utc_date(180));
    EXPECT_EQ(pso["Description"]["totalQuantity"], c.total);
    EXPECT_EQ(pso["Description"]["startTime"], "093000");  // the given one, always
  }
}

// Every refusal must come back before anything is sent, so the check order matters. The account
// type is checked before the price, the price type before the dates, and the method's members
// before the start time. The permission and login checks follow the account check.
TEST_F(FutOptConditionsTest, RefusalsInCheckOrderSendNothing) {
  struct Case {
    const char* name;
    std::function<Result<ConditionOrderResult>()> call;
    const char* message;
  };
  // Copies the baseline and applies one change, keeping every other field valid.
  const auto with = [](auto change) {
    FutOptTrailOrder o = trail_order();
    change(o);
    return o;
  };
  const auto futures = FutOptConditionMarketType::Future;
  const SplitDescription fine = split(TimeSliceOrderType::Type1, 10, std::nullopt);
  // Each of these three slice orders has exactly one fault: no price on a limit order, a comma in
  // the symbol, or no lot.
  FutOptConditionOrder no_price = slice_order(futures);
  no_price.price.reset();
  FutOptConditionOrder bad_symbol = slice_order(futures);
  bad_symbol.symbol = "TXO1,000L6";
  FutOptConditionOrder no_lot = slice_order(futures);
  no_lot.lot.reset();
  const Case cases[] = {
      {"trail: stock account",
       [&] {
         // Price "x" is also invalid; getting the account message proves the account type is
         // checked first.
         return trail(with([](auto& o) { o.price = "x"; }), utc_date(1), condition_stock_account());
       },
       "帳號類別錯誤"},
      {"trail: price with a comma",
       [&] { return trail(with([](auto& o) { o.price = "17,500"; })); },
       "Price should be numbers with up to 2 decimal places, input is 17,500"},
      {"trail: exponent price", [&] { return trail(with([](auto& o) { o.price = "1e4"; })); },
       "Price should be numbers with up to 2 decimal places, input is 1e4"},
      {"trail: empty price", [&] { return trail(with([](auto& o) { o.price = ""; })); },
       "Price should be numbers with up to 2 decimal places, input is "},
      {"trail: a sign is no price", [&] { return trail(with([](auto& o) { o.price = "-12.5"; })); },
       "Price should be numbers with up to 2 decimal places, input is -12.5"},
      {"trail: nor a plus", [&] { return trail(with([](auto& o) { o.price = "+12.5"; })); },
       "Price should be numbers with up to 2 decimal places, input is +12.5"},
      {"trail: two points", [&] { return trail(with([](auto& o) { o.price = "1.2.3"; })); },
       "Price should be numbers with up to 2 decimal places, input is 1.2.3"},
      {"trail: market price type before the dates",
       [&] {
         // The end date "bad" is also invalid, so the price-type message shows that the price type
         // is checked before the dates.
         return trail(with([](auto& o) { o.price_type = FutOptConditionPriceType::Market; }),
                      "bad");
       },
       "ConditionPriceType 錯誤"},
      {"trail: limit-down price type",
       [&] {
         return trail(with([](auto& o) { o.price_type = FutOptConditionPriceType::LimitDown; }));
       },
       "ConditionPriceType 錯誤"},
      {"trail: undefined side",
       [&] { return trail(with([](auto& o) { o.buy_sell = BSAction::UnDefined; })); },
       "No UnSupported or UnDefined type"},
      {"trail: unsupported time in force",
       [&] { return trail(with([](auto& o) { o.time_in_force = TimeInForce::UnSupported; })); },
       "No UnSupported or UnDefined type"},
      {"trail: no lot", [&] { return trail(with([](auto& o) { o.lot = 0; })); },
       "Quantity must >= 1, input is 0"},
      {"trail: no tick", [&] { return trail(with([](auto& o) { o.tick_num = 0; })); },
       "Parameter tick_num error, please check document"},
      {"trail: ticks below none", [&] { return trail(with([](auto& o) { o.tick_num = -5; })); },
       "Parameter tick_num error, please check document"},
      {"trail: tick count beyond 32 bits at 100x",
       [&] { return trail(with([](auto& o) { o.tick_num = 21474837; })); },
       "Parameter tick_num error, please check document"},
      {"trail: negative tick count beyond 32 bits at 100x",
       [&] {
         // The 32-bit minimum is already negative, and times 100 it would overflow; it is refused
         // as a tick error all the same.
         return trail(with([](auto& o) { o.tick_num = std::numeric_limits<std::int32_t>::min(); }));
       },
       "Parameter tick_num error, please check document"},
      {"trail: symbol with a question mark",
       [&] { return trail(with([](auto& o) { o.symbol = "TXF?C6"; })); },
       "Parameter symbol error, please check document"},
      {"trail: symbol with a control character",
       [&] { return trail(with([](auto& o) { o.symbol = "TXF\nC6"; })); },
       "Parameter symbol error, please check document"},
      {"trail: start date with dashes",
       [&] { return trail(trail_order(), utc_date(1), condition_futopt_account(), "2024-05-01"); },
       "日期格式錯誤"},
      {"trail: end date 91 days ahead", [&] { return trail(trail_order(), utc_date(91)); },
       "Conditional orders only support 90-day validity period."},
      {"trail: end date yesterday", [&] { return trail(trail_order(), utc_date(-1)); },
       "Conditional orders only support 90-day validity period."},
      {"slice: stock account",
       [&] { return slice(fine, no_price, utc_date(1), condition_stock_account()); },
       "帳號類別錯誤"},
      {"slice: limit without price", [&] { return slice(fine, no_price); }, "Must Provide Price"},
      {"slice: symbol with a comma", [&] { return slice(fine, bad_symbol); },
       "Parameter symbol error, please check document"},
      {"slice: Type1 with an end time",
       [&] { return slice(split(TimeSliceOrderType::Type1, 10, "130000"), slice_order(futures)); },
       "Parameter end_time error, please check document"},
      {"slice: Type2 without an end time",
       [&] {
         // The pairs show each method's demands: Type1 refuses an end time and Type2 needs one;
         // Type4 refuses a total and Type7 needs one.
         return slice(split(TimeSliceOrderType::Type2, 10, std::nullopt), slice_order(futures));
       },
       "Parameter end_time error, please check document"},
      {"slice: Type4 with a total",
       [&] { return slice(split(TimeSliceOrderType::Type4, 10, "130000"), slice_order(futures)); },
       "Parameter total_quantity error, please check document"},
      {"slice: Type7 without a total",
       [&] {
         return slice(split(TimeSliceOrderType::Type7, std::nullopt, "130000"),
                      slice_order(futures));
       },
       "Parameter total_quantity error, please check document"},
      {"slice: start time with a semicolon",
       [&] {
         SplitDescription s = fine;
         s.startTime = "09;00";
         return slice(s, slice_order(futures));
       },
       "Parameter startTime error, please check document"},
      {"slice: end date 181 days ahead",
       [&] { return slice(fine, slice_order(futures), utc_date(181)); },
       "Time Slice Order condition orders only support 180-day validity period."},
      {"slice: no lot", [&] { return slice(fine, no_lot); }, "need lot value"},
  };
  for (const Case& c : cases) {
    auto result = c.call();
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().display(), c.message) << c.name;
  }
  {
    // Scopes are changed under the permissions mutex. Leaving only StockTrading makes both
    // futures-options calls fail on permission.
    std::lock_guard lock(client_.permissions->mutex);
    client_.permissions->scopes = std::set<Scope>{Scope::StockTrading};
  }
  // The account below only differs in its type text "fut" from the stored login account.
  EXPECT_EQ(trail(trail_order()).error().display(), "此 API KEY 未授權該功能");
  // One account type: a type text other than the one stored at login is
  // refused at the account check, before the permission.
  EXPECT_EQ(trail(trail_order(), utc_date(1), Account{"Tester", "1590", "7654321", "fut"})
                .error()
                .display(),
            "帳號類別錯誤");
  EXPECT_EQ(slice(fine, slice_order(futures)).error().display(), "此 API KEY 未授權該功能");
  // The following steps build on each other. With no scopes and no personal info both calls report
  // Not Login Error. Clearing the logged-in flag as well keeps the same message.
  client_.permissions->scopes.reset();
  client_.personal_info.reset();
  EXPECT_EQ(trail(trail_order()).error().display(), "Not Login Error");
  EXPECT_EQ(slice(fine, slice_order(futures)).error().display(), "Not Login Error");
  client_.logged_in->store(false);
  EXPECT_EQ(trail(trail_order()).error().display(), "Not Login Error");
  // Not one of the refused calls above reached the gateway.
  EXPECT_TRUE(sent().empty());
}

// A split counts lots and seconds: an interval, a single quantity or a
// total below 1 is refused on every method and market, nothing sent.
TEST_F(FutOptConditionsTest, TimeSliceNumbersBelowOne) {
  using Method = TimeSliceOrderType;
  using Market = FutOptConditionMarketType;
  // Every case sets a count below 1 or mixes two faults, so the message shows which check comes
  // first.
  struct Case {
    Market market;
    SplitDescription split;
    const char* message;
  };
  // Copies the split and applies the change, leaving the method's own members valid.
  const auto with = [](SplitDescription s, auto change) {
    change(s);
    return s;
  };
  const SplitDescription type1 = split(Method::Type1, 10, std::nullopt);
  const SplitDescription type5 = split(Method::Type5, 10, "130000");
  const SplitDescription type6 = split(Method::Type6, std::nullopt, "130000");
  const char* const kInterval = "Parameter interval error, please check document";
  // The mixed cases show the order of checks. Interval -30 with single quantity 0 reports the
  // interval. Single and total both 0 report a quantity of 0. Interval 0 with an end time on Type1
  // reports end_time, since the method's members are checked first. Interval 0 with a bad start
  // time reports the interval.
  const Case cases[] = {
      {Market::Future, with(type1, [](auto& s) { s.singleQuantity = -1000; }),
       "Quantity must >= 1, input is -1000"},
      {Market::Option, with(type5, [](auto& s) { s.singleQuantity = 0; }),
       "Quantity must >= 1, input is 0"},
      {Market::FutureNight, with(type6, [](auto& s) { s.singleQuantity = -1; }),
       "Quantity must >= 1, input is -1"},
      {Market::OptionNight, with(type1, [](auto& s) { s.totalQuantity = 0; }),
       "Quantity must >= 1, input is 0"},
      {Market::Future, with(type5, [](auto& s) { s.totalQuantity = -1000; }),
       "Quantity must >= 1, input is -1000"},
      {Market::Future, with(type1, [](auto& s) { s.interval = 0; }), kInterval},
      {Market::Option, with(type5, [](auto& s) { s.interval = -30; }), kInterval},
      {Market::FutureNight, with(type6, [](auto& s) { s.interval = 0; }), kInterval},
      // The interval before the quantities, after the members the method
      // needs, before the start time's text.
      {Market::Future, with(type1, [](auto& s) { s.interval = -30; s.singleQuantity = 0; }),
       kInterval},
      {Market::Future, with(type1, [](auto& s) { s.singleQuantity = 0; s.totalQuantity = 0; }),
       "Quantity must >= 1, input is 0"},
      {Market::Future, with(type1, [](auto& s) { s.interval = 0; s.endTime = "130000"; }),
       "Parameter end_time error, please check document"},
      {Market::Future, with(type1, [](auto& s) { s.interval = 0; s.startTime = "09;00"; }),
       kInterval},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto refused = slice(c.split, slice_order(c.market));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().display(), c.message);
  }
  EXPECT_TRUE(sent().empty());
}

// Only the reply decides success. Code "0" succeeds with no guid when SmartOrderResponse is empty.
// Code "1" fails with the advisory as its message, even though a GUID is present.
TEST_F(FutOptConditionsTest, AnswersOfTheGateway) {
  struct Case {
    Json response;
    bool ok;
    std::optional<std::string> guid;
    const char* message;
  };
  const Case cases[] = {
      {{{"SmartOrderResponse", Json::object()}, {"reply", {{"replyCode", "0"}, {"advisory", ""}}}},
       true,
       std::nullopt,
       ""},
      {{{"SmartOrderResponse", {{"GUID", "g-9"}}},
        {"reply", {{"replyCode", "1"}, {"advisory", "超過委託上限"}}}},
       false,
       std::nullopt,
       "超過委託上限"},
  };
  for (const Case& c : cases) {
    // The fake gateway answers every following request with this body, wrapped under "RESPONSE".
    answer_with(Json{{"RESPONSE", c.response}});
    // The trailing and time-slice calls read answers the same way, so both must reach the same
    // outcome.
    for (auto result :
         {trail(trail_order()), slice(split(TimeSliceOrderType::Type1, 10, std::nullopt),
                                      slice_order(FutOptConditionMarketType::Future))}) {
      ASSERT_EQ(result.ok(), c.ok) << c.message;
      if (c.ok) {
        EXPECT_EQ(result->guid, c.guid);
      } else {
        EXPECT_EQ(result.error().display(), c.message);
      }
    }
  }
}

}  // namespace
}  // namespace zelan
