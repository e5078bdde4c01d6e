// The web-API tunnel as an operation: the checks before anything is sent,
// the frame of a tunnel request (header, common part, escaped request text,
// night-market session code, signature), the judging of the web API's
// answer, and the elapsed-time line.
#include <gtest/gtest.h>

#include <string>

#include "base/json.h"
#include "support/condition_fixture.h"
#include "support/test_log.h"
#include "zelan/zelan_sdk/condition/tunnel.h"

namespace zelan {
namespace {

using testing::ConditionFixture;

using testing::condition_futopt_account;
using testing::condition_stock_account;

// Stock side, set method, signed. Its name is the tag of its elapsed-time line.
constexpr Operation<Json> kPlace = condition::tunnel_operation(
    "place_contract_order", methods::kConditionSet, condition::Side::Stock, true);

// A placing of an empty request through the order entry's runner.
Result<ConditionOrderResult> place_empty(SdkClient& client) {
  // Runs the stock account through the entry runner with webapi "Subscribe", an empty object and
  // no market.
  return condition::run_tunnel_entry(client, kPlace, condition_stock_account(),
                                     [](SdkClient&) -> Result<condition::TunnelRequest> {
                                       return condition::TunnelRequest{"Subscribe", Json::object(),
                                                                       std::nullopt};
                                     });
}

// Drops the three signature fields so the rest of the body can be compared as text. The presence
// of _sign is checked on its own.
Json without_signature(Json body) {
  body.erase("_sigs");
  body.erase("_sigf");
  body.erase("_sign");
  return body;
}

class TunnelTest : public ConditionFixture {};

TEST_F(TunnelTest, FramesOfTheTwoMethodsAndTheTwoSides) {
  using condition::Side;
  struct Case {
    const char* name;
    Operation<Json> op;
    const char* webapi;
    std::optional<FutOptConditionMarketType> market;
    const char* header;
    bool is_signed;
    const char* body;  // without the signature fields
  };
  // Builds a signed set operation for the given side.
  const auto set = [](Side side) {
    return condition::tunnel_operation("t", methods::kConditionSet, side, true);
  };
  // _requestID counts up from "0" to "4" across the five cases on one client. The night markets
  // add lino "31" (futures) or "32" (options), day-session options add none, and domn follows the
  // side.
  const Case cases[] = {
      {"stock placing", kPlace, "Subscribe", std::nullopt,
       R"({"_intf":"LTWKAVRED","_oprn":"AtxXBFTXORD","_requestID":"0"})", true,
       R"({"_json":1,"domn":"1","request":"{\"a\":[1,null],\"b\":\"台\"}","sbdm":"0","webapi":"Subscribe"})"},
      {"futures night placing", set(Side::FutOpt), "Subscribe2",
       FutOptConditionMarketType::FutureNight,
       R"({"_intf":"LTWKAVRED","_oprn":"AtxXBFTXORD","_requestID":"1"})", true,
       R"({"_json":1,"domn":"2","lino":"31","request":"{\"a\":[1,null],\"b\":\"台\"}","sbdm":"0","webapi":"Subscribe2"})"},
      {"options night placing", set(Side::FutOpt), "Subscribe",
       FutOptConditionMarketType::OptionNight,
       R"({"_intf":"LTWKAVRED","_oprn":"AtxXBFTXORD","_requestID":"2"})", true,
       R"({"_json":1,"domn":"2","lino":"32","request":"{\"a\":[1,null],\"b\":\"台\"}","sbdm":"0","webapi":"Subscribe"})"},
      {"day-session options", set(Side::FutOpt), "Subscribe", FutOptConditionMarketType::Option,
       R"({"_intf":"LTWKAVRED","_oprn":"AtxXBFTXORD","_requestID":"3"})", true,
       R"({"_json":1,"domn":"2","request":"{\"a\":[1,null],\"b\":\"台\"}","sbdm":"0","webapi":"Subscribe"})"},
      {"query, never signed",
       condition::tunnel_operation("t", methods::kConditionGet, Side::Stock, false), "QCT01",
       std::nullopt, R"({"_intf":"LTWKAVRED","_oprn":"GetXBFTXOrd","_requestID":"4"})", false,
       R"({"_json":1,"domn":"1","request":"{\"a\":[1,null],\"b\":\"台\"}","sbdm":"0","webapi":"QCT01"})"},
  };
  // Keys are written in byte order whatever order the request was built in.
  Json request = Json::object();
  // The request is filled b before a, yet it goes out as the escaped text {"a":[1,null],"b":"台"}.
  // The non-ASCII character is written as is.
  request["b"] = "台";
  request["a"] = Json::array({1, nullptr});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that names a market runs with the futures and options account. The others use the
    // stock account.
    const Account account =
        c.market ? condition_futopt_account() : condition_stock_account();
    ASSERT_TRUE(condition::run_tunnel_request(client_, c.op, account,
                                              [&](SdkClient&) -> Result<condition::TunnelRequest> {
                                                return condition::TunnelRequest{c.webapi, request,
                                                                                c.market};
                                              })
                    .ok());
    auto frame = only_frame();
    EXPECT_EQ(write_json(frame.header), c.header);
    EXPECT_EQ(frame.body.contains("_sign"), c.is_signed);
    EXPECT_EQ(write_json(without_signature(frame.body)), c.body);
  }
}

// The operation's checks come first, each refusing with nothing sent: the
// account under the type stored at login, the login record (both sides),
// the permission of the side.
TEST_F(TunnelTest, ChecksBeforeAnythingIsSent) {
  const Operation<Json> futopt_place = condition::tunnel_operation(
      "t", methods::kConditionSet, condition::Side::FutOpt, true);
  // Gives "placed" on success, or else the error's display text, so outcomes compare as plain
  // strings.
  const auto run = [&](const Operation<Json>& op, const Account& account) {
    auto placed = condition::run_tunnel_entry(
        client_, op, account, [](SdkClient&) -> Result<condition::TunnelRequest> {
          return condition::TunnelRequest{"Subscribe", Json::object(), std::nullopt};
        });
    return placed.ok() ? std::string("placed") : placed.error().display();
  };
  struct Case {
    const char* name;
    const Operation<Json>* op;
    Account account;
    const char* outcome;
  };
  // Each mismatch between account and side, or between an account's numbers and its type text, is
  // refused with the account-type text.
  const Case cases[] = {
      {"futures account on the stock side", &kPlace, condition_futopt_account(), "帳號類別錯誤"},
      {"stock account named futopt", &futopt_place, Account{"Tester", "6460", "1234567", "futopt"},
       "帳號類別錯誤"},
      {"futures account named stock", &kPlace, Account{"Tester", "1590", "7654321", "stock"},
       "帳號類別錯誤"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(*c.op, c.account), c.outcome) << c.name;
  // Without the login record, both the stock and the futures placings report Not Login.
  client_.personal_info.reset();
  EXPECT_EQ(run(kPlace, condition_stock_account()), "Not Login Error");
  EXPECT_EQ(run(futopt_place, condition_futopt_account()), "Not Login Error");
  EXPECT_TRUE(sent().empty());
}

TEST_F(TunnelTest, PlacingRepliesFromOneTable) {
  struct Case {
    const char* name;
    const char* reply;
    std::optional<std::string> guid;  // on success
    const char* error;                // else the display text
  };
  // A reply with replyCode exactly "0" succeeds, whether the GUID is present, absent or null. The
  // answer may sit under a sibling key such as SmartOrderDTResponse, or come as the array [answer,
  // reply]. "00" and " 0" are refused with their advisory, and a missing or duplicated answer key
  // or a wrong array length fails reading.
  const Case cases[] = {
      {"GUID", R"({"RESPONSE":{"SmartOrderResponse":{"GUID":"g-7"},"reply":{"replyCode":"0","advisory":"ok"}}})",
       "g-7", nullptr},
      {"no GUID", R"({"RESPONSE":{"SmartOrderResponse":{},"reply":{"replyCode":"0","advisory":""}}})",
       std::nullopt, nullptr},
      {"null GUID",
       R"({"RESPONSE":{"SmartOrderResponse":{"GUID":null},"reply":{"replyCode":"0","advisory":""}}})",
       std::nullopt, nullptr},
      {"answer under a sibling key, unknown keys skipped",
       R"({"RESPONSE":{"x":5,"SmartOrderDTResponse":{"GUID":"g-8"},"reply":{"replyCode":"0","advisory":""}}})",
       "g-8", nullptr},
      {"array form", R"({"RESPONSE":[{"GUID":"g-9"},{"replyCode":"0","advisory":""}]})", "g-9",
       nullptr},
      {"refused with its advisory",
       R"({"RESPONSE":{"SmartOrderResponse":{"GUID":"g-1"},"reply":{"replyCode":"E12","advisory":"超過可委託時間"}}})",
       std::nullopt, "超過可委託時間"},
      {"two zeros is not zero",
       R"({"RESPONSE":{"SmartOrderResponse":{},"reply":{"replyCode":"00","advisory":"x"}}})",
       std::nullopt, "x"},
      {"blank before zero",
       R"({"RESPONSE":{"SmartOrderResponse":{},"reply":{"replyCode":" 0","advisory":""}}})",
       std::nullopt, ""},
      {"missing RESPONSE", R"({"other":1})", std::nullopt,
       "invalid type: null, expected struct ConditionResult"},
      {"reply missing", R"({"RESPONSE":{"SmartOrder2Response":{}}})", std::nullopt,
       "missing field `reply`"},
      {"answer missing", R"({"RESPONSE":{"reply":{"replyCode":"0","advisory":""}}})", std::nullopt,
       "missing field `SmartOrderResponse`"},
      {"two answers",
       R"({"RESPONSE":{"SmartOrderResponse":{},"SmartOrderAPIResponse":{},"reply":{"replyCode":"0","advisory":""}}})",
       std::nullopt, "duplicate field `SmartOrderResponse`"},
      {"short array", R"({"RESPONSE":[{"GUID":"g"}]})", std::nullopt,
       "invalid length 1, expected struct ConditionResult with 2 elements"},
      {"long array", R"({"RESPONSE":[{},{"replyCode":"0","advisory":""},{}]})", std::nullopt,
       "invalid length 3, expected fewer elements in array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = parse_json(c.reply);
    ASSERT_TRUE(reply.ok());
    answer_with(*reply);
    auto placed = place_empty(client_);
    // sent() returns and clears the recorded frames, so each case starts with none.
    // FailuresOfTheCallItself relies on this clearing.
    sent();
    if (c.error == nullptr) {
      ASSERT_TRUE(placed.ok()) << placed.error().display();
      EXPECT_EQ(placed->guid, c.guid);
    } else {
      ASSERT_FALSE(placed.ok());
      EXPECT_EQ(placed.error().display(), c.error);
    }
  }
}

TEST_F(TunnelTest, FailuresOfTheCallItself) {
  // A TAStatus answer means the call itself failed, and the error displays its cause text.
  answer_with(Json{{"TAStatus",
                    {{"date", ""}, {"time", ""}, {"code", 9001}, {"count", 0}, {"erro", "1"},
                     {"cause", "系統忙碌"}}}});
  {
    auto placed = place_empty(client_);
    ASSERT_FALSE(placed.ok());
    EXPECT_EQ(placed.error().display(), "系統忙碌");
  }
  sent();
  // After the connector is disconnected, placing fails with ConnectionClosed and nothing is
  // recorded as sent.
  client_.connector->disconnect();
  auto closed = place_empty(client_);
  ASSERT_FALSE(closed.ok());
  EXPECT_TRUE(closed.error().holds<ConnectionClosed>()) << closed.error().display();
  EXPECT_TRUE(sent().empty());
}

// A gateway text of any length becomes a bounded message: a 1 MiB cause of
// the call, or a 1 MiB advisory of the web API, gives its first 4,094 bytes
// (the limit falls inside a character) and the count of the rest.
TEST_F(TunnelTest, ALongCauseOrAdvisoryIsBounded) {
  // The text is "[E99]" (5 bytes) plus three-byte characters until it reaches 1 MiB: 349,524
  // characters, 1,048,577 bytes. Keeping 4,094 bytes leaves 1,048,577 − 4,094 = 1,044,483 bytes,
  // the count in the message.
  std::string text = "[E99]";
  while (text.size() < (1u << 20)) text += "忙";
  const std::string bounded = text.substr(0, 4094) + "… (1044483 bytes left out)";
  const Json answers[] = {
      Json{{"TAStatus",
            {{"date", ""}, {"time", ""}, {"code", 9001}, {"count", 0}, {"erro", "1"}, {"cause", text}}}},
      Json{{"RESPONSE",
            {{"SmartOrderResponse", Json::object()}, {"reply", {{"replyCode", "E12"}, {"advisory", text}}}}}},
  };
  // The same bounding applies to a cause in TAStatus and to an advisory under a refusing
  // replyCode.
  for (const Json& answer : answers) {
    answer_with(answer);
    auto placed = place_empty(client_);
    sent();
    ASSERT_FALSE(placed.ok());
    EXPECT_EQ(placed.error().display(), bounded);
  }
}

TEST_F(TunnelTest, ElapsedTimeIsLoggedUnderItsTag) {
  if (!testing::test_log().installed) GTEST_SKIP() << "no logger";
  ASSERT_TRUE(place_empty(client_).ok());
  const std::string log =
      testing::read_log_file(testing::todays_log_file(testing::test_log().dir, "client"));
  // The tag is the operation's name given to tunnel_operation in kPlace.
  EXPECT_NE(log.find("[place_contract_order]: "), std::string::npos) << log;
}

}  // namespace
}  // namespace zelan
