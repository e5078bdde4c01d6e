// The queries and the cancellation of conditional orders: the frame of each
// (web API, request text, common part, night session, signature), the
// session's checks that refuse before anything is sent, and the reading and
// judging of the answers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "support/condition_fixture.h"
#include "support/test_log.h"
#include "zelan/zelan_sdk/condition/cancel.h"
#include "zelan/zelan_sdk/condition/queries.h"

namespace zelan {
namespace {

using condition::MarketKind;
using testing::condition_futopt_account;
using testing::condition_stock_account;
using testing::ConditionFixture;
using Details = std::vector<ConditionDetail>;
using M = FutOptConditionMarketType;

// One call of the operations here, its outcome as a text: the record
// accounts joined by "," (a list), the advisory (a cancellation) or
// "error: {display}".
using Call = std::function<std::string(SdkClient&)>;

// On failure this gives "error: " followed by the error's display text. On success it joins each
// record's account with commas, so records of 1234567 and 7654321 give "1234567,7654321". An empty
// list gives "", which the "error" prefix keeps apart from any failure.
std::string outcome(const Result<Details>& r) {
  if (!r.ok()) return "error: " + r.error().display();
  std::string out;
  // The comma goes in only once `out` is non-empty, so there is no leading separator before the
  // first account.
  for (const ConditionDetail& d : *r) out += (out.empty() ? "" : ",") + d.account;
  return out;
}
// A cancellation's text is its advisory as it stands, so a reply with an empty advisory gives ""
// and not an error.
std::string outcome(const Result<std::string>& r) {
  return r.ok() ? *r : "error: " + r.error().display();
}

// Each builder captures its arguments by value, so the Call can sit in a case table and run later
// against the fixture's client. Nothing is sent until the Call is invoked.
Call condition_orders(Account a, MarketKind m, std::optional<ConditionStatus> s) {
  return [=](SdkClient& c) { return outcome(condition::query_condition_order(c, a, m, s)); };
}
Call history(Account a, std::string start, std::string end, MarketKind m,
             std::optional<HistoryStatus> s) {
  return [=](SdkClient& c) {
    return outcome(condition::query_condition_history_all(c, a, start, end, m, s));
  };
}
Call batch(Account a, std::string no, MarketKind m) {
  return [=](SdkClient& c) { return outcome(condition::query_time_slice_order(c, a, no, m)); };
}
Call by_guid(Account a, std::string guid, MarketKind m) {
  return [=](SdkClient& c) { return outcome(condition::query_condition_by_guid(c, a, guid, m)); };
}
Call day_trade_by_guid(Account a, std::string guid) {
  return [=](SdkClient& c) {
    return outcome(condition::query_condition_daytrade_by_guid(c, a, guid));
  };
}
Call trail(Account a, MarketKind m) {
  return [=](SdkClient& c) { return outcome(condition::query_trail_order(c, a, m)); };
}
Call trail_history(Account a, std::string start, std::string end, MarketKind m) {
  return [=](SdkClient& c) {
    return outcome(condition::query_trail_order_history(c, a, start, end, m));
  };
}
Call cancel(Account a, std::string guid, MarketKind m) {
  return [=](SdkClient& c) { return outcome(condition::cancel_condition_order(c, a, guid, m)); };
}

// A detail record of `account` with every required member.
Json detail_of(const std::string& account) {
  // `child` holds the members of a nested detail record. The top-level record is built from a copy
  // of it below.
  Json child = {{"acno", account},        {"contentConvert", "c"}, {"notifyConvert", "n"},
                {"buySellConvert", "b"},  {"productConvert", "p"}, {"priceConvert", "1"},
                {"stockNosConvert", "1"}, {"matchNosConvert", "0"}, {"stDate", "2026/12/13"},
                {"statusCodeConvert", "s"}, {"statusErrorConvert", ""}};
  // The top-level record is the child without statusErrorConvert, plus the parent-only members.
  // The child itself becomes the single entry of detailRecords, matching detailRecordsCount "1".
  Json d = child;
  d.erase("statusErrorConvert");
  d.update(Json{{"guid", "g-" + account}, {"batchNo", "b"}, {"sOrderLevel", "0"},
                {"statusTime", "t"}, {"ticketID", "2330"}, {"amount", "1"},
                {"childBatchNo", ""}, {"subscribeTime", "t"}, {"detailRecordsCount", "1"},
                {"detailRecords", Json::array({child})}, {"parentChildRecordsCount", "0"},
                {"parentChildRecords", Json::array()}});
  return d;
}

// Each account becomes one record under RESPONSE.responses, next to a reply with replyCode "0",
// the shape of a successful query answer. An empty vector gives an empty responses array, which
// reads as "".
Json listing(std::vector<std::string> accounts) {
  Json responses = Json::array();
  for (const auto& a : accounts) responses.push_back(detail_of(a));
  return Json{{"RESPONSE",
               {{"responses", responses}, {"reply", {{"replyCode", "0"}, {"advisory", "ok"}}}}}};
}

class ConditionQueryTest : public ConditionFixture {
 protected:
  // Every test starts with a readable one-record answer queued, so a call sent without its own
  // answer still gets a success.
  ConditionQueryTest() { answer_with(listing({"1234567"})); }
};

TEST_F(ConditionQueryTest, EachOperationSendsItsWebApiAndRequest) {
  const Account stock = condition_stock_account();
  const Account futopt = condition_futopt_account();
  // A null `request` leaves the request text unchecked. An empty `lino` means the body must carry
  // no lino at all. `domain` is "1" for the stock account and "2" for the futures and options
  // account in every case.
  struct Case {
    const char* name;
    Call call;
    const char* webapi;
    const char* request;
    const char* domain;
    std::optional<std::string> lino;
    bool is_signed;
  };
  // For example, the stock account with no market sends marketType "T" and unit "6460".
  // FutureNight on the futures account sends marketType "G", domn "2" and lino "31". OptionNight
  // trailing history sends "P" and lino "32". An end date of "20261210" goes out as "2026/12/10".
  // Only the two cancellations are signed.
  const Case cases[] = {
      {"open orders, no status", condition_orders(stock, std::nullopt, std::nullopt), "QCT01",
       R"({"acno":"1234567","marketType":"T","orderBy":"","orderKindNo":"0","telno":"0","unit":"6460"})",
       "1", std::nullopt, false},
      {"open orders Type11", condition_orders(stock, std::nullopt, ConditionStatus::Type11),
       "QCT11", nullptr, "1", std::nullopt, false},
      {"futures night open orders", condition_orders(futopt, M::FutureNight, ConditionStatus::Type3),
       "QCT03",
       R"({"acno":"7654321","marketType":"G","orderBy":"","orderKindNo":"0","telno":"0","unit":"1590"})",
       "2", "31", false},
      {"futures day open orders", condition_orders(futopt, M::Future, std::nullopt), "QCT01",
       nullptr, "2", std::nullopt, false},
      {"history, both date forms", history(stock, "2026/12/01", "20261210", std::nullopt, std::nullopt),
       "QCH01",
       R"({"acno":"1234567","endDate":"2026/12/10","marketType":"T","orderBy":"","stDate":"2026/12/01","telno":"0","unit":"6460"})",
       "1", std::nullopt, false},
      {"history Type6", history(stock, "20261201", "20261201", std::nullopt, HistoryStatus::Type6),
       "QCH06", nullptr, "1", std::nullopt, false},
      {"time-slice batch", batch(stock, "B0001", std::nullopt), "QByBatchNo",
       R"({"batchNo":"B0001"})", "1", std::nullopt, false},
      {"by guid", by_guid(stock, "g-1", std::nullopt), "QByGuid",
       R"({"dtfguid":"null","dtguid":"null","guid":"g-1"})", "1", std::nullopt, false},
      // The stock side's query of a futures and options account's order: the
      // common part follows the account.
      {"by guid, futures account", by_guid(futopt, "", std::nullopt), "QByGuid",
       R"({"dtfguid":"null","dtguid":"null","guid":""})", "2", std::nullopt, false},
      {"day-trade by guid", day_trade_by_guid(stock, ""), "QByGuidDT", R"({"guid":""})", "1",
       std::nullopt, false},
      {"trailing orders", trail(stock, std::nullopt), "QMT01",
       R"({"acno":"1234567","marketType":"T","orderKindNo":"1308","telno":"0","unit":"6460"})", "1",
       std::nullopt, false},
      {"options trailing orders", trail(futopt, M::Option), "QMT01",
       R"({"acno":"7654321","marketType":"O","orderKindNo":"2305","telno":"0","unit":"1590"})", "2",
       std::nullopt, false},
      {"options night trailing history", trail_history(futopt, "2026/12/01", "20261213", M::OptionNight),
       "QMH01",
       R"({"acno":"7654321","endDate":"2026/12/13","marketType":"P","stDate":"2026/12/01","telno":"0","unit":"1590"})",
       "2", "32", false},
      {"cancel", cancel(stock, "g-9", std::nullopt), "CancelSubScribe",
       R"({"cancelCH":"32802","cancelUser":"A123456789","guid":"g-9"})", "1", std::nullopt, true},
      {"cancel, options night", cancel(futopt, "g-9", M::OptionNight), "CancelSubScribe", nullptr,
       "2", "32", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A cancellation's answer is a bare reply with no responses. Every query instead gets a
    // two-account listing, so its reading succeeds and only the frame is under test.
    if (std::string(c.webapi) == "CancelSubScribe") {
      answer_with(Json{{"RESPONSE", {{"reply", {{"replyCode", "0"}, {"advisory", "ok"}}}}}});
    } else {
      answer_with(listing({"1234567", "7654321"}));
    }
    const std::string result = c.call(client_);
    // rfind with position 0 tests only whether the text starts with "error". An empty outcome
    // passes.
    EXPECT_EQ(result.rfind("error", 0), std::string::npos) << result;
    const auto frame = only_frame();
    // Signed frames carry the AtxXBFTXORD operation and a _sign member. Unsigned queries carry
    // GetXBFTXOrd and have no _sign.
    EXPECT_EQ(frame.header["_oprn"], c.is_signed ? "AtxXBFTXORD" : "GetXBFTXOrd");
    EXPECT_EQ(frame.header["_intf"], "LTWKAVRED");
    EXPECT_EQ(frame.body.contains("_sign"), c.is_signed);
    EXPECT_EQ(frame.body["webapi"], c.webapi);
    if (c.request != nullptr) {
      EXPECT_EQ(frame.body["request"], c.request);
    }
    EXPECT_EQ(frame.body["domn"], c.domain);
    EXPECT_EQ(frame.body["sbdm"], "0");
    // None of comp, sett or clerk appears in any of these frames, signed or not.
    EXPECT_FALSE(frame.body.contains("comp") || frame.body.contains("sett") ||
                 frame.body.contains("clerk"));
    if (c.lino) {
      EXPECT_EQ(frame.body["lino"], *c.lino);
    } else {
      EXPECT_FALSE(frame.body.contains("lino"));
    }
  }
}

TEST_F(ConditionQueryTest, RefusedBeforeAnythingIsSent) {
  const Account stock = condition_stock_account();
  const Account futopt = condition_futopt_account();
  // `stranger` is not one of the session's accounts. `relabelled` and `futopt_as_stock` keep a
  // session account's numbers but carry the other type text, and each is refused with the
  // account-type text.
  const Account stranger{"Other", "6460", "9999999", "stock"};
  Account relabelled = stock;
  relabelled.account_type = "futopt";
  Account futopt_as_stock = futopt;
  futopt_as_stock.account_type = "stock";
  // These are the two refusal texts expected here: kType for any account or side mismatch, kDate
  // for a malformed date such as "2026-12-01" or "2026/13/01".
  constexpr const char* kType = "error: 帳號類別錯誤";
  constexpr const char* kDate = "error: 日期格式錯誤";
  struct Case {
    const char* name;
    Call call;
    const char* expected;
  };
  const Case cases[] = {
      {"open orders, stranger", condition_orders(stranger, std::nullopt, std::nullopt), kType},
      {"open orders, futures account on the stock side",
       condition_orders(futopt, std::nullopt, std::nullopt), kType},
      {"open orders, stock account on a futures market",
       condition_orders(stock, M::Future, std::nullopt), kType},
      {"history, stranger", history(stranger, "20261201", "20261201", std::nullopt, std::nullopt), kType},
      {"history, hyphens", history(stock, "2026-12-01", "20261201", std::nullopt, std::nullopt), kDate},
      {"history, bad end", history(stock, "20261201", "2026/13/01", std::nullopt, std::nullopt), kDate},
      {"batch, stranger", batch(stranger, "B1", std::nullopt), kType},
      {"by guid, stranger", by_guid(stranger, "g", std::nullopt), kType},
      // One account type: the session's accounts under another type text
      // are refused by every query and by the cancellation alike.
      {"by guid, stock account named futopt", by_guid(relabelled, "g", std::nullopt), kType},
      {"open orders, stock account named futopt",
       condition_orders(relabelled, M::Future, std::nullopt), kType},
      {"trailing, stock account named futopt", trail(relabelled, M::Future), kType},
      {"batch, futures account named stock", batch(futopt_as_stock, "B1", std::nullopt), kType},
      {"cancel, stock account named futopt", cancel(relabelled, "g", M::Future), kType},
      {"day-trade by guid, stranger", day_trade_by_guid(stranger, "g"), kType},
      {"trailing, stranger", trail(stranger, std::nullopt), kType},
      {"trailing history, hyphens", trail_history(stock, "20261201", "2026-12-02", std::nullopt), kDate},
      {"cancel, stranger", cancel(stranger, "g", std::nullopt), kType},
      {"cancel, futures account on the stock side", cancel(futopt, "g", std::nullopt), kType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(client_), c.expected);
    // Each refused call leaves no frame behind, which shows that the checks run before sending.
    EXPECT_TRUE(sent().empty());
  }

  // The session's state: logged out, without permission, without its login
  // record.
  const Call every[] = {condition_orders(stock, std::nullopt, std::nullopt),
                        history(stock, "20261201", "20261201", std::nullopt, std::nullopt),
                        batch(stock, "B1", std::nullopt), by_guid(stock, "g", std::nullopt),
                        day_trade_by_guid(stock, "g"), trail(stock, std::nullopt),
                        trail_history(stock, "20261201", "20261201", std::nullopt),
                        cancel(stock, "g", std::nullopt)};
  // Logging out makes every operation report Not Login.
  client_.logged_in->store(false);
  for (const Call& call : every) EXPECT_EQ(call(client_), "error: Not Login Error");
  client_.logged_in->store(true);
  // Once logged in again, a scope set holding only StockAccounting is refused by every operation
  // with the permission text. That scope alone does not cover these calls.
  client_.permissions->scopes = std::set<Scope>{Scope::StockAccounting};
  for (const Call& call : every) EXPECT_EQ(call(client_), "error: 此 API KEY 未授權該功能");
  // Resetting the optional scopes lifts the restriction. Dropping the login record then makes the
  // cancellation report Not Login again.
  client_.permissions->scopes.reset();
  client_.personal_info.reset();
  EXPECT_EQ(cancel(stock, "g", std::nullopt)(client_), "error: Not Login Error");
  // None of the session-state refusals sent a frame either.
  EXPECT_TRUE(sent().empty());
}

TEST_F(ConditionQueryTest, AnswersAreReadJudgedAndFiltered) {
  const Account stock = condition_stock_account();
  const Json failed_reply = {{"RESPONSE", {{"reply", {{"replyCode", "E01"}, {"advisory", "查無條件單"}}}}}};
  struct Case {
    const char* name;
    Json answer;
    Call call;
    const char* expected;
  };
  // Queries by guid, by batch and day-trade by guid keep only records whose account equals the
  // caller's. 12345678 is dropped even though it starts with 1234567, and a duplicate 1234567 is
  // kept twice. Open orders come back unfiltered.
  const Case cases[] = {
      {"open orders are not filtered", listing({"1234567", "7654321"}),
       condition_orders(stock, std::nullopt, std::nullopt), "1234567,7654321"},
      {"by guid keeps the account's", listing({"7654321", "1234567", "12345678"}),
       by_guid(stock, "g", std::nullopt), "1234567"},
      {"by batch keeps the account's", listing({"7654321", "1234567", "1234567"}),
       batch(stock, "B", std::nullopt), "1234567,1234567"},
      {"day-trade by guid of another account", listing({"7654321"}),
       day_trade_by_guid(stock, "g"), ""},
      {"an empty list", listing({}), trail(stock, std::nullopt), ""},
      {"a code other than 0", failed_reply, trail(stock, std::nullopt), "error: 查無條件單"},
      {"0 without responses",
       Json{{"RESPONSE", {{"reply", {{"replyCode", "0"}, {"advisory", "ok"}}}}}},
       condition_orders(stock, std::nullopt, std::nullopt),
       "error: 回傳格式解析失敗: 原因 missing field `responses` 請洽所屬營業員"},
      {"no RESPONSE", Json{{"other", 1}}, by_guid(stock, "g", std::nullopt),
       "error: invalid type: null, expected struct ConditionDetailResult"},
      {"a record without acno",
       [] {
         Json j = listing({"1234567"});
         j["RESPONSE"]["responses"][0].erase("acno");
         return j;
       }(),
       condition_orders(stock, std::nullopt, std::nullopt), "error: missing field `acno`"},
      {"cancelled", Json{{"RESPONSE", {{"reply", {{"replyCode", "0"}, {"advisory", "刪單成功"}}}}}},
       cancel(stock, "g", std::nullopt), "刪單成功"},
      {"cancelled, empty advisory",
       Json{{"RESPONSE", {{"reply", {{"replyCode", "0"}, {"advisory", ""}}}}}},
       cancel(stock, "g", std::nullopt), ""},
      {"cancel answer as an array of one",
       Json{{"RESPONSE", Json::array({{{"replyCode", "0"}, {"advisory", "a"}}})}},
       cancel(stock, "g", std::nullopt), "a"},
      {"cancel answer as an array of two",
       Json{{"RESPONSE", Json::array({{{"replyCode", "0"}, {"advisory", "a"}}, 1})}},
       cancel(stock, "g", std::nullopt), "error: invalid length 2, expected fewer elements in array"},
      {"cancel refused", failed_reply, cancel(stock, "g", std::nullopt), "error: 查無條件單"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer_with(c.answer);
    EXPECT_EQ(c.call(client_), c.expected);
    // Every case, failed reading included, sends exactly one frame.
    EXPECT_EQ(sent().size(), 1u);
  }
}

TEST_F(ConditionQueryTest, TheElapsedTimeLineIsWrittenWhateverTheOutcome) {
  const auto& log = testing::test_log();
  if (!log.installed) GTEST_SKIP() << "no logger";
  // A null RESPONSE makes both by-guid calls below fail. The test then checks that their
  // elapsed-time lines are in the log anyway.
  answer_with(Json{{"RESPONSE", nullptr}});
  EXPECT_NE(by_guid(condition_stock_account(), "g", std::nullopt)(client_).rfind("error", 0),
            std::string::npos);
  EXPECT_NE(day_trade_by_guid(condition_stock_account(), "g")(client_).rfind("error", 0),
            std::string::npos);
  // The log is read from the file named for today and "client" in the test logger's directory.
  // Both tags must be present.
  const std::string text = testing::read_log_file(testing::todays_log_file(log.dir, "client"));
  EXPECT_NE(text.find("[query by guid]: "), std::string::npos);
  EXPECT_NE(text.find("[query_condition_order]: "), std::string::npos);
}

}  // namespace
}  // namespace zelan
