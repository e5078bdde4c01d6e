// Conditional-order request contents: the exact "request" texts of the
// layouts, null versus left-out keys, and the tunnel record's body.
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "zelan/models/contract_request.h"
#include "zelan/models/request_envelope.h"

namespace zelan {
namespace {

// Fills only the required condition fields; sc1, sc2, si1 and si2 stay unset and are missing from
// kContentText.
ConditionContent content() {
  ConditionContent c;
  c.stDate = "20240105";
  c.endDate = "20240110";
  c.endTime = "133000";
  c.autoCancelMark = "1";
  c.subscribeCh = "API";
  c.subscribeUser = "A123";
  c.stopSign = StopSign::UntilEnd;
  c.orderKindNo = "0";
  c.orderLevel = "1";
  return c;
}

// Keys are written in sorted byte order, and StopSign::UntilEnd is written as "N".
constexpr const char* kContentText =
    R"({"autoCancelMark":"1","endDate":"20240110","endTime":"133000","orderKindNo":"0",)"
    R"("orderLevel":"1","stDate":"20240105","stopSign":"N","subscribeCh":"API","subscribeUser":"A123"})";

// price and stockNos are negative so the test shows that signed numbers are written as they are.
OrderContent order_content() {
  OrderContent o;
  o.ID = "A123";
  o.acno = "1234567";
  o.buySell = "B";
  o.convertKind = "0";
  o.convertValue = 0;
  o.marketType = "0";
  o.notify = "0";
  o.price = -5;
  o.priceMark = "0";
  o.stockNos = -1000;
  o.ticketID = "T1";
  o.unit = "1000";
  o.IPAddress = "1.2.3.4";
  o.InputMark = "API";
  return o;
}

// The six unset keys amount, dayTradeID, orderCond, orderKind, stockNosLimit and telNo are written
// as null, while unset brokerId, buySell2, diff, gpid, gpid2, leadingCode, offsetType,
// openOffsetKind and ticketID2 are left out.
constexpr const char* kOrderContentText =
    R"({"ID":"A123","IPAddress":"1.2.3.4","InputMark":"API","acno":"1234567","amount":null,)"
    R"("buySell":"B","convertKind":"0","convertValue":0,"dayTradeID":null,"marketType":"0",)"
    R"("notify":"0","orderCond":null,"orderKind":null,"price":-5,"priceMark":"0",)"
    R"("stockNos":-1000,"stockNosLimit":null,"telNo":null,"ticketID":"T1","unit":"1000"})";

TEST(RequestContract, SingleConditionTextWithoutOptionalParts) {
  EXPECT_EQ(single_condition_request(content()), kContentText);
}

TEST(RequestContract, OrderContentWritesNullsForSixKeysAndSkipsTheRest) {
  EXPECT_EQ(write_json(to_json(order_content())), kOrderContentText);
}

TEST(RequestContract, FullContentKeepsEveryKeyInByteOrder) {
  // Every optional field is set so that all 29 order keys appear, which lets the key list below
  // check the full order.
  OrderContent o = order_content();
  o.brokerId = "9A00";
  o.buySell2 = "S";
  o.offsetType = "0";
  o.diff = 3;
  o.gpid = "g";
  o.gpid2 = "g2";
  o.leadingCode = "L";
  o.openOffsetKind = "1";
  o.orderCond = "0";
  o.orderKind = "1";
  o.amount = 2;
  o.stockNosLimit = 5000;
  o.telNo = 7;
  o.ticketID2 = "T2";
  o.dayTradeID = "D";
  ConditionContent c = content();
  c.sc1 = "cond1";
  c.sc2 = "cond2";
  c.si1 = o;
  c.si2 = order_content();
  const Json obj = to_json(c);
  std::vector<std::string> keys;
  // items() yields keys in sorted byte order, so uppercase keys such as "ID", "IPAddress" and
  // "InputMark" come before "acno".
  for (const auto& [k, v] : obj.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"autoCancelMark", "endDate", "endTime", "orderKindNo",
                                            "orderLevel", "sc1", "sc2", "si1", "si2", "stDate",
                                            "stopSign", "subscribeCh", "subscribeUser"}));
  keys.clear();
  for (const auto& [k, v] : obj.at("si1").items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{
                "ID",       "IPAddress",   "InputMark",  "acno",     "amount",        "brokerId",
                "buySell",  "buySell2",    "convertKind", "convertValue", "dayTradeID", "diff",
                "gpid",     "gpid2",       "leadingCode", "marketType", "notify",    "offsetType",
                "openOffsetKind", "orderCond", "orderKind", "price",  "priceMark",     "stockNos",
                "stockNosLimit", "telNo",  "ticketID",   "ticketID2", "unit"}));
  // A nested order content keeps the same null-or-skip rule and is written byte for byte like a
  // standalone one.
  EXPECT_EQ(write_json(obj.at("si2")), kOrderContentText);
  // telNo and diff are checked as integers, so setting them must not turn them into strings or
  // floating-point values.
  EXPECT_EQ(obj.at("si1").at("telNo"), 7);
  EXPECT_TRUE(obj.at("si1").at("diff").is_number_integer());
}

TEST(RequestContract, MultiConditionTextPutsSoCFirst) {
  ConditionContent p = content();
  ConditionContent c = content();
  c.stopSign = StopSign::Partial;
  c.orderLevel = "2";
  // The second argument goes under "sO_C" and is written first; the first argument goes under
  // "sO_P".
  const std::string text = multi_condition_request(p, c);
  const std::string c_text =
      R"({"autoCancelMark":"1","endDate":"20240110","endTime":"133000","orderKindNo":"0",)"
      R"("orderLevel":"2","stDate":"20240105","stopSign":"P","subscribeCh":"API","subscribeUser":"A123"})";
  EXPECT_EQ(text, R"({"sO_C":)" + c_text + R"(,"sO_P":)" + kContentText + "}");
}

TEST(RequestContract, TimeSliceLayoutAndSplitNulls) {
  // Unlike the optional parts of ConditionContent, unset totalQuantity and endTime are written as
  // null here rather than left out, and Type2 is written as method "46".
  SplitDescription split{TimeSliceOrderType::Type2, 30, 1000, std::nullopt, "090000", std::nullopt};
  EXPECT_EQ(write_json(to_json(split)),
            R"({"endTime":null,"interval":30,"method":"46","singleQuantity":1000,"startTime":"090000","totalQuantity":null})");
  // Type7 is written as method "19".
  split.method = TimeSliceOrderType::Type7;
  split.totalQuantity = 5000;
  split.endTime = "130000";
  const std::string split_text =
      R"({"endTime":"130000","interval":30,"method":"19","singleQuantity":1000,"startTime":"090000","totalQuantity":5000})";
  // The split is placed under "pso" as "Description", next to the condition content as "po".
  EXPECT_EQ(time_slice_request(split, content()),
            R"({"pso":{"Description":)" + split_text + R"(,"po":)" + kContentText + "}}");
}

TEST(RequestContract, ConditionSetLinoFollowsTheNightMarkets) {
  struct Case {
    std::optional<FutOptConditionMarketType> type;
    std::optional<std::string> lino;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {FutOptConditionMarketType::Future, std::nullopt},
      {FutOptConditionMarketType::Option, std::nullopt},
      {FutOptConditionMarketType::FutureNight, "31"},
      {FutOptConditionMarketType::OptionNight, "32"},
  };
  // Only the two night market types set lino, FutureNight to "31" and OptionNight to "32"; no type
  // and the day markets leave it unset.
  for (const Case& c : cases) EXPECT_EQ(new_condition_set("W", "{}", c.type).lino, c.lino);
}

TEST(RequestContract, ConditionSetBodyCarriesTheRequestAsEscapedText) {
  const Account account{"N", "6460", "1234567", "stock"};
  auto cmd = make_command(account, StockCommon::stock_default(),
                          new_condition_set("Subscribe", R"({"a":"台"})",
                                            FutOptConditionMarketType::FutureNight));
  // The request is carried as escaped JSON text, with the non-ASCII character kept as it is; lino
  // "31" comes from FutureNight.
  EXPECT_EQ(write_json(req::request_body(cmd)),
            R"({"_json":1,"comp":"6460","domn":"1","lino":"31","request":"{\"a\":\"台\"}",)"
            R"("sbdm":"0","sett":"1234567","webapi":"Subscribe"})");
  // The printed form shows the request still escaped and wraps the present lino in Some(...).
  EXPECT_EQ(req::printed_form(cmd.data),
            "ConditionSet { webapi: \"Subscribe\", request: \"{\\\"a\\\":\\\"台\\\"}\", lino: "
            "Some(\"31\") }");
  // Without a market type, lino is left out of the body entirely rather than written as null.
  cmd.data = new_condition_set("Subscribe", "{}", std::nullopt);
  EXPECT_FALSE(req::request_body(cmd).contains("lino"));
}

}  // namespace
}  // namespace zelan
