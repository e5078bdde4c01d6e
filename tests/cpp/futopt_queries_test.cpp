// The futures and options order queries, fills, batch reads and the
// estimated margin's reply: the trading date with its night shift, the
// reply shapes of each reader (one table per reader), and against a fake
// gateway link the exact bodies the queries send (never signed, even with a
// signer installed), the date checks that stop a query before anything is
// sent and the log lines.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "support/fake_gateway.h"
#include "support/test_log.h"
#include "zelan/zelan_sdk/futopt/margin.h"
#include "zelan/models/futopt_batch_records.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/futopt/batch.h"
#include "zelan/zelan_sdk/futopt/order_queries.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;
using testing::FakeGateway;

// Returns an empty Json when the text does not parse, after recording a non-fatal failure that
// quotes the text. A malformed fixture then fails its own row while the remaining rows still run.
Json parse(std::string_view text) {
  auto parsed = parse_json(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : Json();
}

// "" for a success, else the error's display text.
template <class T>
std::string outcome(const Result<T>& result) {
  // Folds a Result into one string so that a table row can check success and failure with a single
  // EXPECT_EQ. Success is the empty string; a failure is the error's display text.
  return result.ok() ? std::string() : result.error().display();
}

// The instant of a UTC+8 wall-clock time.
dates::Instant at_utc8(int y, unsigned m, unsigned d, std::chrono::seconds time_of_day) {
  // Builds midnight of the civil day as sys_days and adds the wall-clock time. It then subtracts
  // the gateway offset, because that wall clock runs ahead of UTC. For example, 2024-12-31 at
  // 07:59:59 plus 24h is 2025-01-01 07:59:59 at UTC+8, which is 2024-12-31 23:59:59 UTC.
  const std::chrono::sys_days day{std::chrono::year{y} / m / d};
  return dates::Instant(day) + time_of_day - dates::kGatewayOffset;
}

// Before 05:00 UTC+8, the night markets still count the previous calendar day as the trading date.
// The day markets, and a call with no market at all, always use the plain UTC+8 calendar date.
TEST(FutOptTradingDate, NightMarketsTurnAtFiveInTheMorningAtUtc8) {
  using M = FutOptMarketType;
  // A market of nullopt stands for a query that names no market.
  struct Case {
    std::optional<M> market;
    dates::Instant now;
    const char* date;
  };
  // 04:59:59 on 6 March is one second before the turn, so it gives 20240305, while 05:00:00
  // exactly gives 20240306. The turn is therefore inclusive at five. Other rows cover the leap day
  // (1 March at 04:00 gives 20240229) and the year boundary (1 January at 02:00 gives 20241231).
  const Case cases[] = {
      {M::FutureNight, at_utc8(2024, 3, 6, 4h + 59min + 59s), "20240305"},
      {M::FutureNight, at_utc8(2024, 3, 6, 5h), "20240306"},
      {M::OptionNight, at_utc8(2025, 1, 1, 2h), "20241231"},
      {M::OptionNight, at_utc8(2024, 3, 1, 4h), "20240229"},
      {M::FutureNight, at_utc8(2024, 3, 6, 23h + 30min), "20240306"},
      {std::nullopt, at_utc8(2025, 1, 1, 2h), "20250101"},
      {M::Future, at_utc8(2024, 3, 6, 23h + 30min), "20240306"},
      {M::Option, at_utc8(2024, 3, 6, 0h), "20240306"},
      // 23:59:59 UTC is already the next day at UTC+8.
      {M::Future, at_utc8(2024, 12, 31, 7h + 59min + 59s) + 24h, "20250101"},
  };
  // The expected date is streamed as the failure message, so a failing row names itself.
  for (const Case& c : cases) {
    EXPECT_EQ(futopt::futopt_trading_date(c.market, c.now), c.date)
        << c.date;
  }
}

// The margin is joco500 minus jodo500, and a missing or null amount counts as zero. For example,
// 12000 - 2000 gives 10000, and an absent joco500 with jodo500 2000 gives -2000. The array form is
// read by position as date, currency and the two amounts.
TEST(EstimateMarginReply, ShapesAmountsAndReaderFailures) {
  struct Case {
    const char* reply;
    const char* error;  // "" for a success
    // The margin is compared only for rows that succeed.
    double margin;
  };
  // A reply holding only TAStatus is reported with the no-data text. An amount given as a string
  // is refused rather than converted, and the array form must have exactly four elements.
  const Case cases[] = {
      {R"({"XBFTXACC":{"date":"20261213","curr":"TWD","joco500":12000,"jodo500":2000}})", "", 10000},
      {R"({"XBFTXACC":{"date":"20261213","curr":"TWD","joco500":12000}})", "", 12000},
      {R"({"XBFTXACC":{"date":"20261213","curr":"TWD","jodo500":2000}})", "", -2000},
      {R"({"XBFTXACC":{"date":"20261213","curr":"TWD"}})", "", 0},
      {R"({"XBFTXACC":{"date":"20261213","curr":"TWD","joco500":null,"jodo500":2.5}})", "", -2.5},
      {R"({"XBFTXACC":["20261213","TWD",12000,2000]})", "", 10000},
      {R"({"TAStatus":{}})", "查無資料", 0},
      {R"({"XBFTXACC":{"date":"20261213","curr":"TWD","joco500":"12000"}})",
       "invalid type: string \"12000\", expected f64", 0},
      {R"({"XBFTXACC":{"curr":"TWD"}})", "missing field `date`", 0},
      {R"({"XBFTXACC":{}})", "missing field `date`", 0},
      {R"({"XBFTXACC":{"date":"20261213"}})", "missing field `curr`", 0},
      {R"({"XBFTXACC":["20261213","TWD",12000]})",
       "invalid length 3, expected struct EstimateMarginInner with 4 elements", 0},
      {R"({"XBFTXACC":"x"})", "invalid type: string \"x\", expected struct EstimateMarginInner", 0},
      // A difference beyond the range of a double is refused, never infinite.
      {R"({"XBFTXACC":{"date":"d","curr":"TWD","joco500":1.7e308,"jodo500":-1.7e308}})",
       "amount overflow in `estimateMargin`", 0},
  };
  // Every success row uses date 20261213 and currency TWD, so only the margin varies between rows.
  for (const Case& c : cases) {
    auto read = futopt::estimate_margin_from_reply(parse(c.reply));
    EXPECT_EQ(outcome(read), c.error) << c.reply;
    if (read.ok()) {
      EXPECT_EQ(read->date, "20261213");
      EXPECT_EQ(read->currency, "TWD");
      // The expected margins (10000, 12000, -2000, 0, -2.5) are all exact in binary floating
      // point, so exact equality on doubles holds.
      EXPECT_EQ(read->estimate_margin, c.margin) << c.reply;
    }
  }
}

// One good fill record, reused as a list element. comp and exdt are JSON numbers here, and sesy is
// null.
constexpr const char* kFill =
    R"({"date":"20261213","comp":1590,"sett":"9876543","comm":"F0001","symb":"FITX","losh":1,)"
    R"("txtr":0,"txse":"00000001","fxse":"f1","agpr":22850,"agsh":1,"fxpr":22850,"fxtm":"093001000",)"
    R"("exdt":202612,"sesy":null})";

// Fills are listed under a doubled XBFTXFILS key. A bare empty array and a null reply both read as
// an empty success. A TAStatus-only reply, an empty wrapper and a null wrapper give the no-data
// text. Element errors are wrapped in a fixed prefix and suffix.
TEST(FutOptFillsReply, ShapesAndTheFirstBadFill) {
  // Two copies of the good fill, used to check that the count follows the list.
  const std::string fills = std::string("[") + kFill + "," + kFill + "]";
  // This element lacks many fields, but the reader reports comp first, so the message names the
  // first missing field in the reader's own order.
  const std::string bad = R"({"date":"20261213"})";
  struct Case {
    std::string reply;
    const char* error;
    std::size_t count;
  };
  const Case cases[] = {
      {R"({"XBFTXFILS":{"XBFTXFILS":)" + fills + "}}", "", 2},
      {R"({"XBFTXFILS":{"XBFTXFILS":[]}})", "", 0},
      {"[]", "", 0},
      {"null", "", 0},
      {R"({"TAStatus":{}})", "查無資料", 0},
      {R"({"XBFTXFILS":{}})", "查無資料", 0},
      {R"({"XBFTXFILS":null})", "查無資料", 0},
      {R"({"XBFTXFILS":{"XBFTXFILS":{}}})",
       "回傳格式解析失敗: 原因 invalid type: map, expected a sequence 請洽所屬營業員", 0},
      // The second element fails; the third, failing too, is not read.
      {R"({"XBFTXFILS":{"XBFTXFILS":[)" + std::string(kFill) + "," + bad + R"(,"x"]}})",
       "回傳格式解析失敗: 原因 missing field `comp` 請洽所屬營業員", 0},
      {R"({"XBFTXFILS":{"XBFTXFILS":["x"]}})",
       "回傳格式解析失敗: 原因 invalid type: string \"x\", expected struct FutOptFilledData "
       "請洽所屬營業員",
       0},
  };
  // The count is checked only when the read succeeds, because a failed row has no list.
  for (const Case& c : cases) {
    auto read = futopt::fills_from_reply(parse(c.reply));
    EXPECT_EQ(outcome(read), c.error) << c.reply;
    if (read.ok()) {
      EXPECT_EQ(read->size(), c.count) << c.reply;
    }
  }
  // A single good fill is read again to check its conversions. The numeric comp 1590 becomes the
  // text "1590", the numeric exdt 202612 becomes "202612", and the null sesy leaves symbol_leg2
  // empty.
  auto read = futopt::fills_from_reply(parse(R"({"XBFTXFILS":{"XBFTXFILS":[)" + std::string(kFill) + "]}}"));
  ASSERT_TRUE(read.ok());
  const FutOptFilledData& fill = read->front();
  EXPECT_EQ(fill.branch_no, "1590");
  EXPECT_EQ(fill.expiry_date, "202612");
  EXPECT_EQ(fill.filled_lot, 1);
  EXPECT_FALSE(fill.symbol_leg2.has_value());
}

// One order record, used as the listed element in the batch-detail replies.
constexpr const char* kOrder =
    R"({"domn":2,"date":"20261213","lino":1,"txse":"00000001","comp":1590,"sett":"9876543"})";

// Unlike fills, a TAStatus with code 0 alone is an empty success for batch detail, and so is an
// empty XBFTXORDS wrapper. A status block nested inside the wrapper fails the read only when no
// orders are listed.
TEST(FutOptBatchDetailReply, WithAndWithoutItsListAndTheBatchStatus) {
  // A status block whose erro is "1"; its cause text is what the failing rows expect as the error.
  const char* failing = R"({"date":"20261213","time":"093000","code":9001,"count":0,"erro":"1","cause":"查無此批次"})";
  struct Case {
    std::string reply;
    const char* error;
    std::size_t count;
  };
  const Case cases[] = {
      {std::string(R"({"XBFTXORDS":{"XBFTXORDS":[)") + kOrder + "]}}", "", 1},
      {R"({"XBFTXORDS":{"XBFTXORDS":[]}})", "", 0},
      {R"({"TAStatus":{"code":0}})", "", 0},
      {R"({"XBFTXORDS":{}})", "", 0},
      {std::string(R"({"XBFTXORDS":{"TAStatus":)") + failing + "}}", "查無此批次", 0},
      // An empty list holds no orders: the failing status block refuses it.
      {std::string(R"({"XBFTXORDS":{"TAStatus":)") + failing + R"(,"XBFTXORDS":[]}})",
       "查無此批次", 0},
      // Listed orders are read even when the status block reports a failure.
      {std::string(R"({"XBFTXORDS":{"TAStatus":)") + failing + R"(,"XBFTXORDS":[)" + kOrder +
           "]}}",
       "", 1},
      {R"({"XBFTXORDS":{"XBFTXORDS":{}}})",
       "回傳格式解析失敗: 原因 invalid type: map, expected a sequence 請洽所屬營業員", 0},
  };
  // Each row's reply is parsed and read, and the outcome and, on success, the count are compared.
  for (const Case& c : cases) {
    auto read = futopt::batch_detail_from_reply(parse(c.reply));
    EXPECT_EQ(outcome(read), c.error) << c.reply;
    if (read.ok()) {
      EXPECT_EQ(read->size(), c.count) << c.reply;
    }
  }
}

// ---------------------------------------------------------------- against a fake gateway

const Account kFutOpt{"Tester", "1590", "9876543", "futopt"};
const Account kStock{"Tester", "6460", "1234567", "stock"};

// A sent frame holds the header and then the body as two consecutive JSON values, which are read
// in that order.
std::pair<Json, Json> split_frame(const std::string& frame) {
  JsonStream stream(frame);
  auto header = stream.next();
  auto body = stream.next();
  return {**header, **body};
}

// Reads today's client log from the shared test log directory. Tests take a snapshot before and
// after and compare counts, because earlier tests write to the same file.
std::string client_log() {
  return testing::read_log_file(testing::todays_log_file(testing::test_log().dir, "client"));
}

// The search resumes one character after each match, so overlapping matches are counted. For
// example, "aa" occurs twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Connects a client to a fake gateway through a signer that stamps "_sigs":"1" on every body it
// signs. Query bodies must arrive without that key, which last_sent checks. Placement and change
// batches show it.
class FutOptQueriesTest : public ::testing::Test {
 protected:
  FutOptQueriesTest() {
    // The log tests read the installed log files, so the log must already be set up.
    EXPECT_TRUE(testing::test_log().installed);
    // The signer always returns ok, so signing never refuses a send in these tests.
    auto channels = testing::attach_connector(client_, gateway_, [](Json& body) -> Status {
      body["_sigs"] = "1";
      return ok_status();
    });
    events_ = std::move(channels.events);
    callbacks_ = std::move(channels.callbacks);
    // The connection comes up first. Both accounts are then inserted and the logged-in flag is set
    // directly, with no login exchange.
    EXPECT_TRUE(client_.connector->connect().ok());
    insert_accounts(client_, {kFutOpt, kStock}, LoginKind::Dma);
    client_.logged_in->store(true);
    // Every request is answered with the current answer_, echoing its _requestID so the client can
    // match reply to request. answer_ is read under mutex_ because answer() can replace it between
    // requests.
    gateway_.set_responder([this](const Json& header, const Json&) -> std::optional<std::string> {
      std::lock_guard lock(mutex_);
      return FakeGateway::reply_text(header["_requestID"].get<std::string>(), answer_);
    });
  }
  // Unpins the clock so that a time pinned by one test does not carry into the next.
  ~FutOptQueriesTest() override { dates::pin_now(std::nullopt); }

  // The parsed text answers every later request until it is replaced.
  void answer(std::string_view text) {
    std::lock_guard lock(mutex_);
    answer_ = parse(text);
  }

  // The header and body of the last frame sent, checked to be unsigned.
  std::pair<Json, Json> last_sent() {
    // EXPECT rather than ASSERT is used here, so with no frames the caller gets an empty pair and
    // its own checks fail.
    auto frames = gateway_.frames();
    EXPECT_FALSE(frames.empty());
    if (frames.empty()) return {};
    auto sent = split_frame(frames.back());
    // The body must lack "_sigs": queries are sent without passing through the signer.
    EXPECT_FALSE(sent.second.contains("_sigs")) << frames.back();
    return sent;
  }

  // gateway_ is declared before client_, so it is built first and destroyed after the client.
  FakeGateway gateway_;
  SdkClient client_;
  Receiver<SdkEvent> events_;
  Receiver<CallbackMessage> callbacks_;
  std::mutex mutex_;
  // Until a test calls answer(), requests are answered with an empty object.
  Json answer_ = Json::object();
};

// The clock is pinned one second before the night turn. All-market and day-market queries use
// 20240306, while FutureNight shifts to 20240305. With no market, lino is the array [1,2,31,32]; a
// single market sends its code as text, and UnSupported sends the word itself.
TEST_F(FutOptQueriesTest, OrderQueriesSendTheirExactBodies) {
  answer(R"({"XBFTXORDS":{"XBFTXORDS":[]}})");
  dates::pin_now(at_utc8(2024, 3, 6, 4h + 59min + 59s));
  using M = FutOptMarketType;
  struct Case {
    const char* name;
    std::function<Result<std::vector<FutOptOrderResult>>(SdkClient&)> call;
    const char* body;
  };
  // These keys appear in every order-query body; comp and sett come from the account as text.
  const std::string common = R"("_json":1,"_zero":0,"comp":"1590","domn":"2","sbdm":"0","sett":"9876543")";
  const Case cases[] = {
      {"all markets",
       [](SdkClient& c) { return futopt::get_order_results(c, kFutOpt, std::nullopt); },
       R"("date":"20240306","lino":[1,2,31,32])"},
      {"night market, shifted",
       [](SdkClient& c) { return futopt::get_order_results(c, kFutOpt, M::FutureNight); },
       R"("date":"20240305","lino":"31")"},
      {"detail",
       [](SdkClient& c) { return futopt::get_order_results_detail(c, kFutOpt, M::Option); },
       R"("_verb":"1","date":"20240306","lino":"2")"},
      {"history, mixed date forms",
       [](SdkClient& c) {
         // The start "2024/1/5" is normalised to 20240105, and the end travels as date1.
         return futopt::order_history(c, kFutOpt, "2024/1/5", "20240204", std::nullopt);
       },
       R"("_verb":"1","date":"20240105","date1":"20240204","lino":[1,2,31,32])"},
      {"history, end before start",
       [](SdkClient& c) {
         // An end date before the start is not refused; both dates are sent as given.
         return futopt::order_history(c, kFutOpt, "20240210", "20240105", M::UnSupported);
       },
       R"("_verb":"1","date":"20240210","date1":"20240105","lino":"UnSupported")"},
  };
  // Every query answers with an empty list, so each case must succeed with no results.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = c.call(client_);
    ASSERT_TRUE(read.ok()) << read.error().display();
    EXPECT_TRUE(read->empty());
    auto [header, body] = last_sent();
    // The header is compared as dumped text, which checks exactly three keys and their order. The
    // request ID is taken from the header itself, so only its presence is checked.
    EXPECT_EQ(header.dump(), R"({"_intf":"ICPXBF","_oprn":"GetXBFTXOrd","_requestID":")" +
                                 header["_requestID"].get<std::string>() + "\"}");
    // The body is compared as a parsed value against the common keys plus the case's own keys.
    EXPECT_EQ(body, parse("{" + common + "," + c.body + "}"));
  }
}

// No clock is pinned here. A start far in the past, "2000/1/1", is accepted when no end is given,
// and the body then carries no date1.
TEST_F(FutOptQueriesTest, FillsSendTheMarketAndTheirDates) {
  answer(std::string(R"({"XBFTXFILS":{"XBFTXFILS":[)") + kFill + "]}}");
  auto fills = futopt::filled_history(client_, kFutOpt, FutOptMarketType::FutureNight, "2000/1/1",
                                      std::nullopt);
  ASSERT_TRUE(fills.ok()) << fills.error().display();
  EXPECT_EQ(fills->size(), 1U);
  auto [header, body] = last_sent();
  EXPECT_EQ(header["_oprn"], "GetXBFTXFIL");
  EXPECT_EQ(body, parse(R"({"_json":1,"_zero":0,"comp":"1590","date":"20000101","domn":"2",)"
                        R"("lino":"31","sbdm":"0","sett":"9876543"})"));

  // Giving an end date adds date1 to the body.
  ASSERT_TRUE(
      futopt::filled_history(client_, kFutOpt, FutOptMarketType::Option, "2024/1/5", "20240204")
          .ok());
  EXPECT_EQ(last_sent().second["date1"], "20240204");
}

// Each refusal must happen before anything is sent. 2024-01-05 to 2024-02-05 spans 31 days and is
// refused, so 30 is the largest window. Hyphenated dates, 30 February and an empty start are
// format errors. A stock account is refused for both queries and the batch list.
TEST_F(FutOptQueriesTest, BadDatesAndForeignAccountsSendNothing) {
  struct Case {
    const char* name;
    std::function<std::string(SdkClient&)> call;
    const char* error;
  };
  // The lambda captures string-literal pointers by value; the {} market is no market.
  auto history = [](const char* start, const char* end) {
    return [=](SdkClient& c) { return outcome(futopt::order_history(c, kFutOpt, start, end, {})); };
  };
  // The end is optional here, so a row can leave it out and test the start alone.
  auto fills = [](const char* start, std::optional<std::string> end) {
    return [=](SdkClient& c) {
      return outcome(futopt::filled_history(c, kFutOpt, FutOptMarketType::Future, start, end));
    };
  };
  const Case cases[] = {
      {"history 31 days", history("2024/01/05", "20240205"),
       "Maximum query period is 30 days. Please adjust the parameters."},
      {"history hyphens", history("2024-01-05", "20240105"), "日期格式錯誤"},
      {"history bad end", history("20240105", "20240230"), "日期格式錯誤"},
      {"fills 31 days", fills("20240105", "20240205"),
       "Maximum query period is 30 days. Please adjust the parameters."},
      {"fills bad start", fills("", std::nullopt), "日期格式錯誤"},
      {"stock account",
       [](SdkClient& c) { return outcome(futopt::get_order_results(c, kStock, {})); },
       "帳號類別錯誤"},
      {"stock account, batch list",
       [](SdkClient& c) { return outcome(futopt::batch_order_list(c, kStock)); }, "帳號類別錯誤"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An unchanged frame count shows that the refused call sent nothing.
    const std::size_t before = gateway_.frames().size();
    EXPECT_EQ(c.call(client_), c.error);
    EXPECT_EQ(gateway_.frames().size(), before);
  }
}

// The reply carries a failing top-level TAStatus, yet the listed batch is still read. The numeric
// _oxtp 10 and comp 1590 come back in the BatchResult, comp as text. The list body uses _oxtp
// "120" and the local date.
TEST_F(FutOptQueriesTest, BatchListAndDetailBodies) {
  answer(R"({"TASystem":{"oprn":"BatXBFTXOrd"},"TAStatus":{"code":9001,"erro":"1","cause":"x"},)"
         R"("XBFTXORDS":{"XBFTXORDS":[{"_oxtp":10,"date":"20261213","comp":1590,"sett":"9876543",)"
         R"("txse":"B0000001"}]}})");
  // Just after local midnight: the list asks for the new local day.
  const auto local_midnight = [] {
    dates::Instant t = at_utc8(2026, 12, 13, 12h);
    const dates::Date day = dates::local_date(t);
    while (dates::local_date(t) == day) t += 1min;
    return t;
  }();
  dates::pin_now(local_midnight);
  auto list = futopt::batch_order_list(client_, kFutOpt);
  ASSERT_TRUE(list.ok()) << list.error().display();
  ASSERT_EQ(list->size(), 1U);
  EXPECT_EQ(list->front(), (BatchResult{10, "20261213", "1590", "9876543", "B0000001"}));
  auto [header, body] = last_sent();
  EXPECT_EQ(header["_oprn"], "BatXBFTXOrd");
  // The expected date is recomputed from the same pinned instant, so the check holds in any local
  // zone.
  EXPECT_EQ(body, parse(fmt::format(R"({{"_json":1,"_oxtp":"120","comp":"1590","date":"{}",)"
                                    R"("domn":"2","sbdm":"0","sett":"9876543"}})",
                                    dates::digits_text(dates::local_date(local_midnight)))));

  answer(R"({"XBFTXORDS":{"XBFTXORDS":[]}})");
  // The detail body takes comp and sett from the account, not from the BatchResult's "0000" and
  // "other". It takes txse and the empty date from the result and sends _oxtp "100".
  auto detail = futopt::batch_order_detail(client_, kFutOpt,
                                           BatchResult{99, "", "0000", "other", "B0000001"});
  ASSERT_TRUE(detail.ok()) << detail.error().display();
  EXPECT_EQ(last_sent().second,
            parse(R"({"_json":1,"_oxtp":"100","comp":"1590","date":"","domn":"2","sbdm":"0",)"
                  R"("sett":"9876543","txse":"B0000001"})"));
}

// Every query answers with a failing status, whose cause text becomes the error. Each call must
// add exactly one of its log lines.
TEST_F(FutOptQueriesTest, LogLinesOfTheQueries) {
  answer(R"({"TAStatus":{"date":"20261213","time":"093000","code":1,"count":0,"erro":"1",)"
         R"("cause":"[E99]系統忙碌"}})");
  const std::string before = client_log();
  EXPECT_EQ(outcome(futopt::get_order_results_detail(client_, kFutOpt, {})), "[E99]系統忙碌");
  EXPECT_EQ(outcome(futopt::filled_history(client_, kFutOpt, FutOptMarketType::Future, "20240105",
                                           std::nullopt)),
            "[E99]系統忙碌");
  EXPECT_EQ(outcome(futopt::order_history(client_, kStock, "20240105", "20240105", {})),
            "帳號類別錯誤");
  const std::string after = client_log();
  // Each prefix must appear exactly once more than in the earlier snapshot. The branch "6460"
  // picks out the stock account's order_history line.
  for (const char* line : {"[get_order_results_detail] account=Account { branch_no: \"1590\"",
                           "[order_result]: ", "[get filled]: ",
                           "[order_history] account=Account { branch_no: \"6460\""}) {
    EXPECT_EQ(count_of(after, line), count_of(before, line) + 1) << line;
  }
  // The stock account is refused before sending, so no "[order_history]: " result line is written.
  EXPECT_EQ(count_of(after, "[order_history]: "), count_of(before, "[order_history]: "));
  // The filled-history result also leaves a DEBUG record under kResultLogTarget in the program
  // records.
  EXPECT_TRUE(testing::has_record(testing::program_records(testing::test_log().dir), "DEBUG",
                                  futopt::kResultLogTarget, "[get_filled]"));
}

// ---------------------------------------------------------------- estimated margin

FutOptOrder margin_order(FutOptMarketType market, std::string symbol) {
  FutOptOrder o;
  o.market_type = market;
  o.symbol = std::move(symbol);
  o.market = "TAIMEX";
  o.date = "20261213";
  o.price = "150";
  o.lot = 2;
  o.buy_sell = BSAction::Sell;
  o.time_in_force = TimeInForce::IOC;
  o.order_type = FutOptOrderType::Auto;
  // The margin body carries no user-def key, so the space and '!' in this default matter only
  // where a test keeps it for placement.
  o.user_def = "bad text!";
  return o;
}

// Futures product TXF is mapped to FITX, and options carry a strike scale: TXO 10, TGO 100, TNO
// -10. With scale 100, TGO's "10001" becomes stpr "1000.1" and "09999" becomes "999.9". The month
// letter L gives month 12 with capu "1", X gives month 12 with capu "2", and C gives month 03.
TEST_F(FutOptQueriesTest, EstimatedMarginSendsTheDecodedOrderUnsigned) {
  {
    std::lock_guard lock(client_.symbol_maps->future_symb_by_txsy.mutex);
    client_.symbol_maps->future_symb_by_txsy.map["TXF"] = "FITX";
  }
  {
    std::lock_guard lock(client_.symbol_maps->option_sptp_by_symb.mutex);
    client_.symbol_maps->option_sptp_by_symb.map = {{"TXO", 10}, {"TGO", 100}, {"TNO", -10}};
  }
  answer(R"({"XBFTXACC":{"date":"20261213","curr":"TWD","joco500":45000}})");
  // The symbol's last character is the year digit. It is decoded against the current local year,
  // which is why exdt starts with the full year.
  const std::string digit = std::to_string(static_cast<int>(dates::local_today().year()) % 10);
  const std::string year = std::to_string(static_cast<int>(dates::local_today().year()));
  using M = FutOptMarketType;

  auto option = futopt::query_estimate_margin(client_, kFutOpt, margin_order(M::Option, "TXO23000L" + digit));
  ASSERT_TRUE(option.ok()) << option.error().display();
  EXPECT_EQ(*option, (EstimateMarginResult{"20261213", "TWD", 45000}));
  auto [header, body] = last_sent();
  EXPECT_EQ(header.dump(), R"({"_intf":"ICPXBF","_oprn":"WktXBFTXAcc","_requestID":")" +
                               header["_requestID"].get<std::string>() + "\"}");
  // The body is compared as dumped text, so key order is checked too. The Sell side becomes losh
  // "2", the lot becomes the number txsh 2, and the option market becomes lino "2".
  EXPECT_EQ(body.dump(), R"({"_json":1,"_oxtp":"600","capu":"1","comp":"1590","domn":"2","exdt":")" +
                             year + R"(12","lino":"2","losh":"2","mark":"TAIMEX","sbdm":"0",)"
                             R"("sett":"9876543","stpr":"23000","symb":"TXO","txsh":2})");

  // The second leg TXFC decodes to sesy FITX and seed year+"03", and its Buy side becomes sels
  // "1". With the lot reset, txsh is sent as null rather than left out.
  FutOptOrder spread = margin_order(M::Future, "TXFL" + digit);
  spread.symbol2 = "TXFC" + digit;
  spread.buy_sell2 = BSAction::Buy;
  spread.lot.reset();
  ASSERT_TRUE(futopt::query_estimate_margin(client_, kFutOpt, spread).ok());
  EXPECT_EQ(last_sent().second.dump(),
            R"({"_json":1,"_oxtp":"600","comp":"1590","domn":"2","exdt":")" + year +
                R"(12","lino":"1","losh":"2","mark":"TAIMEX","sbdm":"0","seed":")" + year +
                R"(03","sels":"1","sesy":"FITX","sett":"9876543","symb":"FITX","txsh":null})");

  // Night orders are asked as their day markets; strike texts are exact.
  FutOptOrder night_option = margin_order(M::OptionNight, "TGO10001X" + digit);
  // The second leg of an option spread adds secp, seed, sesp and sesy alongside the first leg's
  // keys.
  night_option.symbol2 = "TGO09999L" + digit;
  night_option.buy_sell2 = BSAction::Buy;
  ASSERT_TRUE(futopt::query_estimate_margin(client_, kFutOpt, night_option).ok());
  EXPECT_EQ(last_sent().second.dump(),
            R"({"_json":1,"_oxtp":"600","capu":"2","comp":"1590","domn":"2","exdt":")" + year +
                R"(12","lino":"2","losh":"2","mark":"TAIMEX","sbdm":"0","secp":"1","seed":")" +
                year + R"(12","sels":"1","sesp":"999.9","sesy":"TGO","sett":"9876543",)"
                R"("stpr":"1000.1","symb":"TGO","txsh":2})");
  // FutureNight is sent as lino "1", the same code as Future.
  ASSERT_TRUE(
      futopt::query_estimate_margin(client_, kFutOpt, margin_order(M::FutureNight, "TXFL" + digit))
          .ok());
  EXPECT_EQ(last_sent().second.dump(),
            R"({"_json":1,"_oxtp":"600","comp":"1590","domn":"2","exdt":")" + year +
                R"(12","lino":"1","losh":"2","mark":"TAIMEX","sbdm":"0","sett":"9876543",)"
                R"("symb":"FITX","txsh":2})");

  struct Case {
    const char* name;
    FutOptOrder order;
    const char* error;
  };
  // Each refusal must leave the frame count unchanged. Causes are: no price, a product missing
  // from the map, month letter Z, a negative strike scale, and symbol2 without its side.
  FutOptOrder no_price = margin_order(M::Future, "TXFL" + digit);
  no_price.price.reset();
  FutOptOrder lone_leg2 = margin_order(M::Future, "TXFL" + digit);
  lone_leg2.symbol2 = "TXFC" + digit;
  const Case refusals[] = {
      {"no price", no_price, "Must Provide Price"},
      {"unknown product", margin_order(M::Future, "ZZZL" + digit), "Symbol Name error"},
      {"bad month", margin_order(M::Future, "TXFZ" + digit), "Symbol month part error"},
      {"negative strike scale", margin_order(M::Option, "TNO20000C" + digit), "Symbol Name error"},
      {"second leg without its side", lone_leg2, "symbol2 and buySell2 must be given together"},
      {"stock account", margin_order(M::Future, "TXFL" + digit), "帳號類別錯誤"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    const std::size_t before = gateway_.frames().size();
    // Only the row named "stock account" switches to kStock; every other row uses kFutOpt.
    const Account& account = std::string_view(c.name) == "stock account" ? kStock : kFutOpt;
    EXPECT_EQ(outcome(futopt::query_estimate_margin(client_, account, c.order)), c.error);
    EXPECT_EQ(gateway_.frames().size(), before);
  }
  const std::string log = client_log();
  // The log is only checked to contain the margin line somewhere, not counted against a snapshot.
  EXPECT_NE(log.find("[[query estimate margin]]: "), std::string::npos);
}

// ---------------------------------------------------------------- placement batches

SdkEvent text_event(SdkEvent::Kind kind, std::string text) {
  // Builds the event expected from the client, for the kinds that carry a text.
  SdkEvent event = SdkEvent::of(kind);
  event.text = std::move(text);
  return event;
}

// Placement batches are signed and number every key by the order's position. A user_def longer
// than 10 bytes is cut to its first ten with a UserDefTooLong event carrying the full text. An
// unset user_def sends no clor key. The market price type sends txpt "10" and a null txpr.
TEST_F(FutOptQueriesTest, PlacementBatchSendsDecodedOrdersAndPostsTheTextEventsInOrder) {
  {
    std::lock_guard lock(client_.symbol_maps->future_symb_by_txsy.mutex);
    client_.symbol_maps->future_symb_by_txsy.map["TXF"] = "FITX";
  }
  {
    std::lock_guard lock(client_.symbol_maps->option_sptp_by_symb.mutex);
    client_.symbol_maps->option_sptp_by_symb.map = {{"TGO", 100}, {"TZO", 0}};
  }
  answer(R"({"XBFTXORDS":{"XBFTXORDS":[]}})");
  // The connection's own event first.
  EXPECT_EQ(events_.receive_until(std::chrono::steady_clock::now() + 1s).value,
            SdkEvent::of(SdkEvent::Kind::Connected));
  // Waits 200ms and yields nullopt when no event arrives, which the test uses to show that no more
  // events follow.
  auto next_event = [this] {
    return events_.receive_until(std::chrono::steady_clock::now() + 200ms).value;
  };
  const std::string digit = std::to_string(static_cast<int>(dates::local_today().year()) % 10);
  const std::string year = std::to_string(static_cast<int>(dates::local_today().year()));
  FutOptOrder first = margin_order(FutOptMarketType::Future, "TXFL" + digit);
  first.user_def = "ABCDEFGHIJKL";  // too long: cut to 10 bytes
  // The UnSupported market sends its symbol "ANY" unchanged, lino "UnSupported" and an empty exdt.
  FutOptOrder second = margin_order(FutOptMarketType::UnSupported, "ANY");
  second.user_def.reset();
  second.price.reset();
  second.price_type = FutOptPriceType::Market;

  ASSERT_TRUE(futopt::batch_place_order(client_, kFutOpt, {first, second}).ok());
  // frames().back() is read directly, because last_sent would reject this signed body.
  auto [header, body] = split_frame(gateway_.frames().back());
  EXPECT_EQ(header["_oprn"], "BatXBFTXOrd");
  EXPECT_EQ(body.dump(),
            R"({"_json":1,"_oxtp":"10","_sigs":"1","clor1":"ABCDEFGHIJ","comp":"1590","domn":"2",)"
            R"("exdt1":")" + year + R"(12","exdt2":"","lino1":"1","lino2":"UnSupported","losh1":"2",)"
            R"("losh2":"2","mark1":"TAIMEX","mark2":"TAIMEX","sbdm":"0","sett":"9876543",)"
            R"("symb1":"FITX","symb2":"ANY","txcn1":"20","txcn2":"20","txpr1":"150","txpr2":null,)"
            R"("txpt1":"0","txpt2":"10","txsh1":2,"txsh2":2,"txtr1":"6","txtr2":"6"})");
  EXPECT_EQ(next_event(), text_event(SdkEvent::Kind::UserDefTooLong, "ABCDEFGHIJKL"));

  // The second order fails its check: its invalid characters are reported,
  // its length is not; nothing is sent.
  const std::size_t frames = gateway_.frames().size();
  FutOptOrder bad = margin_order(FutOptMarketType::Future, "");
  // Characters are checked before the symbol, so events are posted even though the batch is
  // refused. "x y" reports " " and "a b!ABCDEFGHIJKL" reports " !" with no length event.
  bad.user_def = "a b!ABCDEFGHIJKL";
  first.user_def = "x y";
  EXPECT_EQ(outcome(futopt::batch_place_order(client_, kFutOpt, {first, bad})),
            "Symbol should not be null and empty. Please recheck the symbol input.");
  EXPECT_EQ(gateway_.frames().size(), frames);
  EXPECT_EQ(next_event(), text_event(SdkEvent::Kind::UserDefInvalid, " "));
  EXPECT_EQ(next_event(), text_event(SdkEvent::Kind::UserDefInvalid, " !"));
  EXPECT_EQ(next_event(), std::nullopt);

  // 31 orders are counted after every order has been prepared.
  EXPECT_EQ(outcome(futopt::batch_place_order(client_, kFutOpt, std::vector<FutOptOrder>(31, first))),
            "Exceeded the maximum limit for batch orders per order. Please reduce the number of "
            "orders in the batch order. Max of 30 orders.");
  EXPECT_EQ(gateway_.frames().size(), frames);
  for (int i = 0; i < 31; ++i) {
    EXPECT_EQ(next_event(), text_event(SdkEvent::Kind::UserDefInvalid, " ")) << i;
  }

  // An option's strike text is exact; a spread's legs come in pairs; a strike
  // scale of 0 names no symbol. Refused batches send nothing.
  FutOptOrder option = margin_order(FutOptMarketType::Option, "TGO10001C" + digit);
  option.user_def.reset();
  ASSERT_TRUE(futopt::batch_place_order(client_, kFutOpt, {option}).ok());
  EXPECT_EQ(split_frame(gateway_.frames().back()).second.dump(),
            R"({"_json":1,"_oxtp":"10","_sigs":"1","capu1":"1","comp":"1590","domn":"2",)"
            R"("exdt1":")" + year + R"(03","lino1":"2","losh1":"2","mark1":"TAIMEX","sbdm":"0",)"
            R"("sett":"9876543","stpr1":"1000.1","symb1":"TGO","txcn1":"20","txpr1":"150",)"
            R"("txpt1":"0","txsh1":2,"txtr1":"6"})");
  // A side without a symbol2 is refused with the same message as a symbol2 without its side.
  FutOptOrder lone_side = option;
  lone_side.buy_sell2 = BSAction::Buy;
  FutOptOrder scale_zero = option;
  scale_zero.symbol = "TZO10001C" + digit;
  // Both refused batches below must leave the frame count at this value.
  const std::size_t sent = gateway_.frames().size();
  EXPECT_EQ(outcome(futopt::batch_place_order(client_, kFutOpt, {option, lone_side})),
            "symbol2 and buySell2 must be given together");
  EXPECT_EQ(outcome(futopt::batch_place_order(client_, kFutOpt, {option, scale_zero})),
            "Symbol Name error");
  EXPECT_EQ(gateway_.frames().size(), sent);
  // These orders all lack user_def, so no events are posted.
  EXPECT_EQ(next_event(), std::nullopt);
}

// ---------------------------------------------------------------- batches of changes

FutOptModifyPrice price_change(std::string txse, FutOptMarketType market,
                               std::optional<std::string> price,
                               std::optional<FutOptPriceType> price_type) {
  // Each helper builds one price change with fixed order number, stock and price type; the new
  // price and new price type vary. The body carries txse, lino and only the new price fields that
  // are set.
  FutOptModifyPrice c;
  c.txse = std::move(txse);
  c.order_no = "F0001";
  c.market_type = market;
  c.price_type = FutOptPriceType::Limit;
  c.stock_no = "FITX";
  c.new_price = std::move(price);
  c.new_price_type = price_type;
  return c;
}

TEST_F(FutOptQueriesTest, ChangeBatchesSendNumberedSignedBodiesWithTheLocalDate) {
  answer(R"({"XBFTXORDS":{"XBFTXORDS":[]}})");
  // At 23:00 UTC+8 no night shift applies. The expected date comes from local_date, so the test
  // holds in any local zone.
  const dates::Instant now = at_utc8(2026, 12, 13, 23h);
  dates::pin_now(now);
  const std::string date = dates::digits_text(dates::local_date(now));
  using M = FutOptMarketType;
  using P = FutOptPriceType;

  // Future gives lino "1", OptionNight "32" and UnSupported "". An unset price type sends no ttpt,
  // Limit sends "0" and Reference "21". A missing price sends no ttra.
  auto prices = futopt::batch_modify_price(
      client_, kFutOpt,
      {price_change("a", M::Future, "22850", std::nullopt),
       price_change("b", M::OptionNight, "150.5", P::Limit),
       price_change("c", M::UnSupported, std::nullopt, P::Reference)});
  ASSERT_TRUE(prices.ok()) << prices.error().display();
  auto [header, body] = split_frame(gateway_.frames().back());
  EXPECT_EQ(header["_oprn"], "BatXBFTXOrd");
  EXPECT_EQ(body.dump(),
            R"({"_json":1,"_oxtp":"15","_sigs":"1","comp":"1590","date":")" + date +
                R"(","domn":"2","lino1":"1","lino2":"32","lino3":"","sbdm":"0","sett":"9876543",)"
                R"("ttpt2":"0","ttpt3":"21","ttra1":"22850","ttra2":"150.5","txse1":"a","txse2":"b",)"
                R"("txse3":"c"})");

  // Twelve lot changes show that keys are numbered from 1 without padding. The body lists them in
  // text order, so lino10 sorts before lino2.
  std::vector<FutOptModifyLot> lots(12);
  for (std::size_t i = 0; i < lots.size(); ++i) {
    lots[i].txse = "t" + std::to_string(i + 1);
    lots[i].new_quantity = static_cast<std::int32_t>(i);  // 0 passes
  }
  ASSERT_TRUE(futopt::batch_modify_lot(client_, kFutOpt, lots).ok());
  body = split_frame(gateway_.frames().back()).second;
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) {
    if (key.starts_with("lino")) keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"lino1", "lino10", "lino11", "lino12", "lino2", "lino3",
                                            "lino4", "lino5", "lino6", "lino7", "lino8", "lino9"}));
  EXPECT_EQ(body["_oxtp"], "20");
  EXPECT_EQ(body["ttva1"], 0);
  EXPECT_EQ(body["ttva12"], 11);
  EXPECT_EQ(body["date"], date);

  // A set order number becomes comm, and an unset one is sent as null. UnDefined gives lino "".
  // Cancellations use _oxtp "30".
  FutOptOrderResult with_number;
  with_number.market_type = M::Option;
  with_number.order_no = "F0009";
  FutOptOrderResult without_number;
  without_number.market_type = M::UnDefined;
  ASSERT_TRUE(futopt::batch_cancel_order(client_, kFutOpt, {with_number, without_number}).ok());
  EXPECT_EQ(split_frame(gateway_.frames().back()).second.dump(),
            R"({"_json":1,"_oxtp":"30","_sigs":"1","comm1":"F0009","comm2":null,"comp":"1590","date":")" +
                date + R"(","domn":"2","lino1":"2","lino2":"","sbdm":"0","sett":"9876543"})");

  // Nothing but the common keys for an empty batch.
  ASSERT_TRUE(futopt::batch_cancel_order(client_, kFutOpt, {}).ok());
  // An empty batch still sends the common keys with the date.
  EXPECT_EQ(split_frame(gateway_.frames().back()).second.dump(),
            R"({"_json":1,"_oxtp":"30","_sigs":"1","comp":"1590","date":")" + date +
                R"(","domn":"2","sbdm":"0","sett":"9876543"})");
}

// The count is checked before any entry, so 31 entries with bad prices or negative lots report the
// limit. A negative lot reports the first bad value, -2 rather than -3. A stock account is refused
// even with an empty batch.
TEST_F(FutOptQueriesTest, ChangeBatchRefusalsSendNothing) {
  answer(R"({"XBFTXORDS":{"XBFTXORDS":[]}})");
  using M = FutOptMarketType;
  const std::string limit =
      "Exceeded the maximum limit for batch orders per order. Please reduce the number of "
      "orders in the batch order. Max of 30 orders.";
  // Thirty valid changes with price "1" mark the largest batch that is sent.
  std::vector<FutOptModifyPrice> thirty(30, price_change("a", M::Future, "1", std::nullopt));
  // The price "abc" would fail its own check, which shows that the count is applied first.
  std::vector<FutOptModifyPrice> too_many(31, price_change("a", M::Future, "abc", std::nullopt));
  struct Case {
    const char* name;
    std::function<std::string(SdkClient&)> call;
    const char* error;  // "" sent
  };
  const Case cases[] = {
      {"30 price changes", [&](SdkClient& c) { return outcome(futopt::batch_modify_price(c, kFutOpt, thirty)); }, ""},
      {"31 price changes, counted before they are checked",
       [&](SdkClient& c) { return outcome(futopt::batch_modify_price(c, kFutOpt, too_many)); },
       limit.c_str()},
      {"a bad new price",
       [&](SdkClient& c) {
         return outcome(futopt::batch_modify_price(
             c, kFutOpt, {thirty[0], price_change("b", M::Future, "1e3", std::nullopt)}));
       },
       "Price should be numbers with up to 2 decimal places, input is 1e3"},
      {"31 lot changes",
       [](SdkClient& c) {
         return outcome(futopt::batch_modify_lot(c, kFutOpt, std::vector<FutOptModifyLot>(31)));
       },
       limit.c_str()},
      {"a negative lot change, after the count",
       [](SdkClient& c) {
         std::vector<FutOptModifyLot> lots(3);
         lots[1].new_quantity = -2;
         lots[2].new_quantity = -3;
         return outcome(futopt::batch_modify_lot(c, kFutOpt, lots));
       },
       "Quantity must >= 0, input is -2"},
      {"31 lot changes, one negative: the count first",
       [](SdkClient& c) {
         std::vector<FutOptModifyLot> lots(31);
         lots[0].new_quantity = -1;
         return outcome(futopt::batch_modify_lot(c, kFutOpt, lots));
       },
       limit.c_str()},
      {"31 cancellations",
       [](SdkClient& c) {
         return outcome(futopt::batch_cancel_order(c, kFutOpt, std::vector<FutOptOrderResult>(31)));
       },
       limit.c_str()},
      {"a stock account",
       [](SdkClient& c) { return outcome(futopt::batch_cancel_order(c, kStock, {})); },
       "帳號類別錯誤"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = gateway_.frames().size();
    EXPECT_EQ(c.call(client_), c.error);
    // Only an accepted batch (empty error) adds exactly one frame; every refusal adds none.
    EXPECT_EQ(gateway_.frames().size(), before + (c.error[0] == '\0' ? 1 : 0));
  }
}

// Change bodies use "1", "2", "31" and "32" for the four markets, and an empty code for
// UnSupported and UnDefined alike.
TEST(FutOptBatchEntries, MarketCodesOfChanges) {
  using M = FutOptMarketType;
  const std::pair<M, const char*> cases[] = {{M::Future, "1"},       {M::Option, "2"},
                                             {M::FutureNight, "31"}, {M::OptionNight, "32"},
                                             {M::UnSupported, ""},   {M::UnDefined, ""}};
  for (const auto& [market, code] : cases) EXPECT_EQ(change_market_code(market), code);
}

}  // namespace
}  // namespace zelan
