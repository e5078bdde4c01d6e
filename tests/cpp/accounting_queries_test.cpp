// The account queries against a fake gateway link: what each one sends
// (never signed, even with a signer installed), the checks that stop a
// query before anything is sent, the elapsed-time lines also written when
// the gateway refuses, and the trading-date step of the realized queries.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "support/answering_session.h"
#include "support/fake_gateway.h"
#include "support/test_log.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/accounting/accounting.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;
using testing::FakeGateway;

std::string client_log() {
  return testing::read_log_file(testing::todays_log_file(testing::test_log().dir, "client"));
}

Account stock_account() { return Account{"Tester", "6460", "1234567", "stock"}; }

const char* kRefusal = R"({"TAStatus":{"date":"20261213","time":"093000","code":1,"count":0,"erro":"1","cause":"[E99]系統忙碌"}})";
const char* kInfo =
    R"({"XBIFSINSS":{"XBIFSINSS":[{"XPIGAUGES":{"XPIGAUGES":[{"ggno":1,"ggdd":"20261211"}]}}]}})";

class AccountingQueriesTest : public testing::AnsweringSession {
 protected:
  AccountingQueriesTest() : AnsweringSession({stock_account()}) {}

  // The methods of the frames sent since the last call.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (auto& [header, body] : new_frames()) {
      EXPECT_FALSE(body.contains("_sigs")) << body.dump();
      out.push_back(method_of(header));
    }
    return out;
  }
};

// Each query as one call: its result reduced to "ok" or the failure text.
struct Query {
  const char* name;
  std::string (*run)(SdkClient&, const Account&);
  const char* method;    // "{intf} {oprn}"
  const char* log_line;  // the elapsed-time line, "" for none
};

template <class T>
std::string outcome(const Result<T>& r) {
  return r.ok() ? "ok" : r.error().display();
}

const Query kQueries[] = {
    {"inventories",
     [](SdkClient& c, const Account& a) { return outcome(accounting::inventories(c, a)); },
     "ICPXBF WktXBFTXAcc", "[inventory_result]: "},
    {"bank_remain",
     [](SdkClient& c, const Account& a) { return outcome(accounting::bank_remain(c, a)); },
     "ICPXBB RepXBBASLDR", "[bank remain]: "},
    {"unrealized",
     [](SdkClient& c, const Account& a) {
       return outcome(accounting::unrealized_gains_and_loses(c, a));
     },
     "ICPXBB RepXBBASLDR", "[inventory_stock_detail_result]: "},
    {"maintenance",
     [](SdkClient& c, const Account& a) { return outcome(accounting::maintenance(c, a)); },
     "XCPRAL MTMXPXFIAST", "[maintenance]: "},
    {"settlement",
     [](SdkClient& c, const Account& a) {
       return outcome(accounting::query_settlement(c, a, "0d"));
     },
     "ICPXBB RepXBBOPLDR", ""},
};

TEST_F(AccountingQueriesTest, RefusedByTheGatewayAfterTheElapsedTimeLine) {
  for (const char* oprn : {"WktXBFTXAcc", "RepXBBASLDR", "MTMXPXFIAST", "RepXBBOPLDR"})
    answer(oprn, kRefusal);
  for (const Query& q : kQueries) {
    const std::size_t before = client_log().size();
    EXPECT_EQ(q.run(client_, stock_account()), "[E99]系統忙碌") << q.name;
    EXPECT_EQ(sent(), std::vector<std::string>{q.method}) << q.name;
    const std::string written = client_log().substr(before);
    if (*q.log_line != '\0') {
      EXPECT_NE(written.find(q.log_line), std::string::npos) << q.name << written;
    } else {
      EXPECT_EQ(written.find("]: "), std::string::npos) << q.name << written;
    }
  }
}

// A cause of any length comes back from every query bounded; one of 4,096
// bytes comes back whole.
TEST_F(AccountingQueriesTest, ALongCauseIsBoundedInEveryQuerysMessage) {
  const std::string at_limit = "[E99]" + std::string(4091, 'x');
  const std::string over = at_limit + std::string((1u << 20) - 4096, 'y');
  const std::pair<std::string, std::string> cases[] = {
      {at_limit, at_limit},
      {over, at_limit + "… (1044480 bytes left out)"},
  };
  for (const auto& [cause, message] : cases) {
    const std::string refusal = write_json(Json{{"TAStatus",
        {{"date", "20261213"}, {"time", "093000"}, {"code", 1}, {"count", 0}, {"erro", "1"}, {"cause", cause}}}});
    for (const char* oprn : {"WktXBFTXAcc", "RepXBBASLDR", "MTMXPXFIAST", "RepXBBOPLDR"}) answer(oprn, refusal);
    for (const Query& q : kQueries) {
      EXPECT_EQ(q.run(client_, stock_account()), message) << q.name;
      sent();
    }
  }
}

TEST_F(AccountingQueriesTest, AnAbsentAnswerAsEachQueryDescribesIt) {
  // A reply that passes its status check and carries nothing else: the
  // lists are empty, the single answers EmptyTargetResponseError.
  const std::map<std::string, std::string> absent = {{"inventories", "ok"},
                                                     {"bank_remain", "查無資料"},
                                                     {"unrealized", "ok"},
                                                     {"maintenance", "查無資料"},
                                                     {"settlement", "查無資料"}};
  for (const char* oprn : {"WktXBFTXAcc", "RepXBBASLDR", "MTMXPXFIAST", "RepXBBOPLDR"})
    answer(oprn, "{}");
  for (const Query& q : kQueries) {
    EXPECT_EQ(q.run(client_, stock_account()), absent.at(q.name)) << q.name;
    EXPECT_EQ(sent(), std::vector<std::string>{q.method}) << q.name;
  }
  answer("RepXBIFSINS", kInfo);
  EXPECT_EQ(outcome(accounting::realized_gains_and_loses(client_, stock_account())), "ok");
  EXPECT_EQ(sent(), (std::vector<std::string>{"ICPXBI RepXBIFSINS", "ICPXBB RepXBBOPLDR"}));
}

TEST_F(AccountingQueriesTest, ChecksStopEveryQueryBeforeAnythingIsSent) {
  // A futures account of the session claiming to be a stock account: the
  // type stored at login counts.
  insert_accounts(client_, {Account{"Tester", "1590", "9876543", "futopt"}}, LoginKind::Dma);
  const Account futures{"Tester", "1590", "9876543", "stock"};
  const Account unknown{"Tester", "6460", "7654321", "stock"};
  for (const Query& q : kQueries) {
    EXPECT_EQ(q.run(client_, futures), "帳號類別錯誤") << q.name;
    EXPECT_EQ(q.run(client_, unknown), "帳號類別錯誤") << q.name;
  }
  {
    std::lock_guard lock(client_.permissions->mutex);
    client_.permissions->scopes = std::set<Scope>{Scope::StockTrading};
  }
  for (const Query& q : kQueries)
    EXPECT_EQ(q.run(client_, stock_account()), "此 API KEY 未授權該功能") << q.name;
  EXPECT_TRUE(sent().empty());
  client_.logged_in->store(false);
  EXPECT_EQ(outcome(accounting::realized_gains_and_loses(client_, stock_account())),
            "Not Login Error");
  EXPECT_TRUE(sent().empty());
}

TEST_F(AccountingQueriesTest, RealizedAsksForTheTradingDateFirst) {
  answer("RepXBIFSINS", kInfo);
  answer("RepXBBOPLDR", R"({"XBBOPACCS":{"XBBOPACCS":[{"XBBOPRNSS":{"XBBOPRNSS":[]}}]}})");
  auto realized = accounting::realized_gains_and_loses_summary(client_, stock_account());
  ASSERT_TRUE(realized.ok()) << realized.error().display();
  EXPECT_TRUE(realized.value().empty());
  EXPECT_EQ(sent(), (std::vector<std::string>{"ICPXBI RepXBIFSINS", "ICPXBB RepXBBOPLDR"}));

  // The date query checks no permission; the realized one does, and is not sent.
  {
    std::lock_guard lock(client_.permissions->mutex);
    client_.permissions->scopes = std::set<Scope>{Scope::StockTrading};
  }
  EXPECT_EQ(outcome(accounting::realized_gains_and_loses(client_, stock_account())),
            "此 API KEY 未授權該功能");
  EXPECT_EQ(sent(), std::vector<std::string>{"ICPXBI RepXBIFSINS"});

  // A refused date query is the realized query's failure.
  answer("RepXBIFSINS", kRefusal);
  EXPECT_EQ(outcome(accounting::realized_gains_and_loses(client_, stock_account())),
            "[E99]系統忙碌");
  EXPECT_EQ(sent(), std::vector<std::string>{"ICPXBI RepXBIFSINS"});
}

}  // namespace
}  // namespace zelan
