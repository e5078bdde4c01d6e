// The four futures and options account queries against a fake gateway
// link: the lines they log (entry at DEBUG, elapsed time at INFO under
// "client", none for a refused call), the passed-over close record's INFO
// line, and that a loaded signer leaves their bodies unsigned.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "support/fake_gateway.h"
#include "support/test_log.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/futopt_accounting/futopt_accounting.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;
using testing::FakeGateway;

// The futopt account is the one the queries accept. The stock account is refused before anything
// is sent.
const Account kFutOpt{"Tester", "1590", "9876543", "futopt"};
const Account kStock{"Tester", "6460", "1234567", "stock"};

// Elapsed-time lines are counted in today's "client" log file under the test log directory.
std::string client_log() {
  return testing::read_log_file(testing::todays_log_file(testing::test_log().dir, "client"));
}

// Every program-log record so far, one a line.
std::string program_log() {
  // A newline follows each record, so an entry pattern ending in "\n" matches only at the end of a
  // record.
  std::string all;
  for (const std::string& r : testing::program_records(testing::test_log().dir)) all += r + "\n";
  return all;
}

// The search restarts one past each hit, so overlapping matches count: "aa" occurs twice in "aaa".
// An empty part matches at every position, giving size + 1.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class FutOptAccountingQueriesTest : public ::testing::Test {
 protected:
  // The shared test log must already be installed before the logging checks below can pass.
  FutOptAccountingQueriesTest() {
    EXPECT_TRUE(testing::test_log().installed);
    // The signer adds "_sigs" to any body it is given. The tests later expect no sent frame to
    // contain "_sigs", which shows the queries never pass their bodies to it.
    auto channels = testing::attach_connector(client_, gateway_, [](Json& body) -> Status {
      body["_sigs"] = "1";
      return ok_status();
    });
    events_ = std::move(channels.events);
    callbacks_ = std::move(channels.callbacks);
    EXPECT_TRUE(client_.connector->connect().ok());
    insert_accounts(client_, {kFutOpt, kStock}, LoginKind::Dma);
    client_.logged_in->store(true);
    // The reply echoes the request's "_requestID" and uses answer_ as it stands when the frame
    // arrives, so a test can change answer_ between calls.
    gateway_.set_responder([this](const Json& header, const Json&) -> std::optional<std::string> {
      return FakeGateway::reply_text(header["_requestID"].get<std::string>(), answer_);
    });
  }

  FakeGateway gateway_;
  SdkClient client_;
  Receiver<SdkEvent> events_;
  Receiver<CallbackMessage> callbacks_;
  // Starts as an empty object, which the queries answer with "查無資料".
  Json answer_ = Json::object();
};

TEST_F(FutOptAccountingQueriesTest, EntryAndElapsedLinesOnlyForCallsThatPassTheirChecks) {
  struct Case {
    const char* entry;
    const char* elapsed;
    // Each case wraps one query so that it returns the list size, letting four queries with
    // different result types share one table.
    Result<std::size_t> (*call)(SdkClient&, const Account&);
  };
  const Case cases[] = {
      {"[get_equity]", "[get equity]: ",
       [](SdkClient& c, const Account& a) -> Result<std::size_t> {
         ZELAN_ASSIGN_OR_RETURN(auto list, futopt_accounting::get_equity(c, a));
         return list.size();
       }},
      {"[get_inventory]", "[get inventory]: ",
       [](SdkClient& c, const Account& a) -> Result<std::size_t> {
         // Passes a start date with an empty end.
         ZELAN_ASSIGN_OR_RETURN(auto list, futopt_accounting::get_inventory(c, a, "20240101", {}));
         return list.size();
       }},
      {"[query_single_position]", "[query_single_position]: ",
       [](SdkClient& c, const Account& a) -> Result<std::size_t> {
         ZELAN_ASSIGN_OR_RETURN(auto list, futopt_accounting::query_single_position(c, a));
         return list.size();
       }},
      {"[query_hybrid_position]", "[query_hybrid_position]: ",
       [](SdkClient& c, const Account& a) -> Result<std::size_t> {
         ZELAN_ASSIGN_OR_RETURN(auto list, futopt_accounting::query_hybrid_position(c, a));
         return list.size();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The expected entry record: " DEBUG <log target>] <entry>" followed by the newline that
    // program_log adds.
    const std::string entry_line =
        fmt::format(" DEBUG {}] {}\n", futopt_accounting::kLogTarget, c.entry);
    // Counts are taken before each case because logs and frames build up, so only what this case
    // adds is compared.
    const std::size_t entries_before = count_of(program_log(), entry_line);
    const std::size_t elapsed_before = count_of(client_log(), c.elapsed);
    const std::size_t frames_before = gateway_.frames().size();

    // Refused: nothing sent, nothing logged.
    auto refused = c.call(client_, kStock);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().display(), "帳號類別錯誤");
    EXPECT_EQ(gateway_.frames().size(), frames_before);

    // A reply without its list: both lines all the same.
    answer_ = Json::object();
    auto empty = c.call(client_, kFutOpt);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().display(), "查無資料");
    ASSERT_EQ(gateway_.frames().size(), frames_before + 1);
    // The frame lacks "_sigs" even though a signer is loaded.
    EXPECT_EQ(gateway_.frames().back().find("_sigs"), std::string::npos);

    // A call that passes its checks logs one entry line and one elapsed line even when the reply
    // then fails.
    EXPECT_EQ(count_of(program_log(), entry_line), entries_before + 1);
    EXPECT_EQ(count_of(client_log(), c.elapsed), elapsed_before + 1);
  }
}

TEST_F(FutOptAccountingQueriesTest, APassedOverCloseRecordIsNamedInTheLog) {
  // The only element has no "CAFJOURNS" key, so get_inventory drops it, returns an empty list, and
  // logs an INFO record for index 0 with the newline in comm written as the escape \n.
  answer_ = parse_json(R"({"OBBINVOIS":{"OBBINVOIS":[
      {"date":"20240102","comp":1590,"sett":9876543,"coli":1,"comm":"sub\ntotal","ortr":1,
       "mark":"F","symb":"TXF","exdt":202406,"losh":2,"pric":0,"lots":3}]}})")
                .value();
  // The end date is given here, unlike the empty end in the table test.
  auto list =
      futopt_accounting::get_inventory(client_, kFutOpt, "20240101", std::string("20240131"));
  ASSERT_TRUE(list.ok()) << list.error().display();
  EXPECT_TRUE(list->empty());
  EXPECT_TRUE(testing::has_record(
      testing::program_records(testing::test_log().dir), "INFO", kCloseRecordLogTarget,
      "close record 0 (order \"sub\\ntotal\", symbol \"TXF\", date \"20240102\") has no "
      "CAFJOURNS: passed over"));
}

}  // namespace
}  // namespace zelan
