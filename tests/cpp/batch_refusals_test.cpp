// Refused batches: a batch reply that holds no orders is judged by its
// status blocks (the batch's own, then the reply's), so that every batch of
// orders, changes or cancellations, stock and futures and options, fails
// with the gateway's cause; and the batch list and detail alike.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "support/fake_gateway.h"
#include "support/order_entry.h"
#include "support/test_log.h"
#include "zelan/zelan_sdk/batch_common.h"
#include "zelan/zelan_sdk/futopt/batch.h"
#include "zelan/zelan_sdk/sdk_client.h"
#include "zelan/zelan_sdk/stock/batch.h"

namespace zelan {
namespace {

using testing::FakeGateway;
using testing::parse;

// "" for a success, else the error's display text.
template <class T>
std::string outcome(const Result<T>& result) {
  // Mapping success to the empty string lets a shape's "" field mean success in the same
  // comparison.
  return result.ok() ? std::string() : result.error().display();
}

// Builds a TAStatus block. erro is "0" only for code 0, and cause_member is pasted in raw, so a
// non-empty one must begin with a comma. Doubled braces are literal braces in fmt.
std::string status_block(int code, std::string_view cause_member) {
  return fmt::format(R"({{"date":"20261213","time":"093000","code":{},"count":0,"erro":"{}"{}}})",
                     code, code == 0 ? "0" : "1", cause_member);
}

const std::string kOk = status_block(0, "");
const std::string kOwnFailure = status_block(9001, R"(,"cause":"[E1001]批次委託拒絕")");
const std::string kTopFailure = status_block(8001, R"(,"cause":"[E8001]系統維護中")");
// A failing code with no cause member at all; the shape using it expects an empty error text.
const std::string kNoCause = status_block(9002, "");

// A batch reply: the system header of a batch, the reply's status block and
// the batch member's text (none when empty).
std::string batch_reply(const std::string& top, const std::string& member) {
  // The TASystem header naming BatXBFTXOrd is what marks the text as a batch reply.
  std::string text = R"({"TASystem":{"oprn":"BatXBFTXOrd"},"TAStatus":)" + top;
  // An empty member leaves XBFTXORDS out entirely, which differs from passing the text null.
  if (!member.empty()) text += R"(,"XBFTXORDS":)" + member;
  return text + "}";
}

// The stock order record; the futopt one differs by its domn and an added lino member.
constexpr const char* kStockOrder =
    R"({"domn":1,"date":"20261213","txse":"00000001","comp":6460,"sett":"1234567"})";
constexpr const char* kFutOptOrder =
    R"({"domn":2,"date":"20261213","lino":1,"txse":"00000001","comp":1590,"sett":"9876543"})";

// The reply shapes every batch answer is judged by. `orders` stands for the
// market's one order record; "" as error: a success with `count` results.
struct Shape {
  // entry_error is what the batch entry calls give, and query_error is what the detail and list
  // readers give. The two differ only for the shape with no list and no failure, where entries
  // fail but queries succeed with nothing.
  const char* name;
  std::string top;
  std::string member;  // "{orders}" is replaced by a list of one order
  const char* entry_error;
  const char* query_error;
  std::size_t count;
};

// The expected text when the batch's own block gives its code as a string instead of an integer.
const std::string kParseFailure =
    "回傳格式解析失敗: 原因 invalid type: string \"9001\", expected i64 請洽所屬營業員";

std::vector<Shape> shapes() {
  // A batch member holding only its own failing status block and no order list.
  const std::string own = R"({"TAStatus":)" + kOwnFailure + "}";
  return {
      {"the batch's own block fails, no list", kOk, own, "[E1001]批次委託拒絕",
       "[E1001]批次委託拒絕", 0},
      {"the batch's own block fails, a null list", kOk,
       R"({"TAStatus":)" + kOwnFailure + R"(,"XBFTXORDS":null})", "[E1001]批次委託拒絕",
       "[E1001]批次委託拒絕", 0},
      {"the batch's own block fails, an empty list", kOk,
       R"({"TAStatus":)" + kOwnFailure + R"(,"XBFTXORDS":[]})", "[E1001]批次委託拒絕",
       "[E1001]批次委託拒絕", 0},
      {"both blocks fail: the batch's own cause", kTopFailure, own, "[E1001]批次委託拒絕",
       "[E1001]批次委託拒絕", 0},
      {"the reply's block fails, a null batch member", kTopFailure, "null", "[E8001]系統維護中",
       "[E8001]系統維護中", 0},
      {"the reply's block fails, an empty batch member", kTopFailure, "{}", "[E8001]系統維護中",
       "[E8001]系統維護中", 0},
      {"the reply's block fails, an empty list", kTopFailure, R"({"XBFTXORDS":[]})",
       "[E8001]系統維護中", "[E8001]系統維護中", 0},
      {"the reply's block fails, an empty record as the list", kTopFailure, R"({"XBFTXORDS":{}})",
       "[E8001]系統維護中", "[E8001]系統維護中", 0},
      {"a failure without a cause is the empty text", kOk, R"({"TAStatus":)" + kNoCause + "}", "",
       "", 0},
      {"a batch block that does not read", kOk,
       R"({"TAStatus":{"date":"d","time":"t","code":"9001","count":0}})", kParseFailure.c_str(),
       kParseFailure.c_str(), 0},
      {"listed orders carry their own outcomes, whatever the blocks say", kTopFailure,
       R"({"TAStatus":)" + kOwnFailure + R"(,"XBFTXORDS":[{orders}]})", "", "", 1},
      {"no list, no failure", kOk, R"({"TAStatus":)" + kOk + "}", "查無資料", "", 0},
      {"an empty list, no failure", kOk, R"({"TAStatus":)" + kOk + R"(,"XBFTXORDS":[]})", "", "",
       0},
  };
}

// Only the first {orders} mark is replaced; members without one are returned unchanged.
std::string with_orders(std::string text, const char* order) {
  const std::string mark = "{orders}";
  if (auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), order);
  return text;
}

// Each shape is read as both a stock and a futopt reply through the detail reader. The list reader
// is checked for stock only, and only on shapes that list no orders.
TEST(BatchRefusal, ListAndDetailAnswersByReplyShape) {
  for (const Shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    const Json stock_reply = parse(batch_reply(s.top, with_orders(s.member, kStockOrder)));
    const Json futopt_reply = parse(batch_reply(s.top, with_orders(s.member, kFutOptOrder)));
    auto stock_detail = stock::batch_detail_from_reply(stock_reply);
    auto futopt_detail = futopt::batch_detail_from_reply(futopt_reply);
    EXPECT_EQ(outcome(stock_detail), s.query_error);
    EXPECT_EQ(outcome(futopt_detail), s.query_error);
    // Sizes are compared only on success; in the listing shape, both markets yield one record.
    if (stock_detail.ok()) EXPECT_EQ(stock_detail->size(), s.count);
    if (futopt_detail.ok()) EXPECT_EQ(futopt_detail->size(), s.count);
    if (s.count == 0) {
      EXPECT_EQ(outcome(stock::batch_list_from_reply(stock_reply)), s.query_error);
    }
  }
  // The refusal is the gateway's own: ResponseError, carrying the cause.
  auto refused = batch_refusal(parse(batch_reply(kTopFailure, "null")));
  ASSERT_FALSE(refused.ok());
  ASSERT_NE(refused.error().get<SdkError>(), nullptr);
  EXPECT_EQ(refused.error().get<SdkError>()->kind, SdkError::Kind::ResponseError);
}

// ---------------------------------------------------------------- the entries, end to end

const Account kStockAccount{"Tester", "6460", "1234567", "stock"};
const Account kFutOptAccount{"Tester", "1590", "9876543", "futopt"};

// Connects a client to a FakeGateway with the two accounts inserted under LoginKind::Dma and the
// logged-in flag set. Every request is then answered with whatever text answer() last stored.
class BatchEntryRefusalTest : public ::testing::Test {
 protected:
  BatchEntryRefusalTest() {
    EXPECT_TRUE(testing::test_log().installed);
    channels_ = testing::attach_connector(client_, gateway_, [](Json&) { return ok_status(); });
    EXPECT_TRUE(client_.connector->connect().ok());
    insert_accounts(client_, {kStockAccount, kFutOptAccount}, LoginKind::Dma);
    client_.logged_in->store(true);
    // answer_ is read under mutex_ because answer() may replace it between calls. Each reply
    // reuses the request's own _requestID header value.
    gateway_.set_responder([this](const Json& header, const Json&) -> std::optional<std::string> {
      std::lock_guard lock(mutex_);
      return FakeGateway::reply_text(header["_requestID"].get<std::string>(), parse(answer_));
    });
  }

  void answer(std::string text) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(text);
  }

  FakeGateway gateway_;
  SdkClient client_;
  testing::ClientChannels channels_;
  std::mutex mutex_;
  // Until answer() is called, replies are built from an empty JSON object.
  std::string answer_ = "{}";
};

TEST_F(BatchEntryRefusalTest, EveryBatchOfOrdersChangesAndCancellationsFailsWithTheCause) {
  struct Entry {
    const char* name;
    const char* order;  // the market's order record
    std::function<Result<std::size_t>(SdkClient&)> call;
  };
  // Turns any entry's result into its size, or passes its error on, so all eight entries share one
  // signature.
  const auto count = [](auto result) -> Result<std::size_t> {
    if (!result.ok()) return std::move(result).error();
    return result->size();
  };
  // Every entry sends an empty order list, so the outcome comes only from the canned reply.
  const Entry entries[] = {
      {"stock batchPlaceOrder", kStockOrder,
       [&](SdkClient& c) { return count(stock::batch_place_order(c, kStockAccount, {})); }},
      {"stock batchModifyPrice", kStockOrder,
       [&](SdkClient& c) { return count(stock::batch_modify_price(c, kStockAccount, {})); }},
      {"stock batchModifyQuantity", kStockOrder,
       [&](SdkClient& c) { return count(stock::batch_modify_quantity(c, kStockAccount, {})); }},
      {"stock batchCancelOrder", kStockOrder,
       [&](SdkClient& c) { return count(stock::batch_cancel_order(c, kStockAccount, {})); }},
      {"futopt batchPlaceOrder", kFutOptOrder,
       [&](SdkClient& c) { return count(futopt::batch_place_order(c, kFutOptAccount, {})); }},
      {"futopt batchModifyPrice", kFutOptOrder,
       [&](SdkClient& c) { return count(futopt::batch_modify_price(c, kFutOptAccount, {})); }},
      {"futopt batchModifyLot", kFutOptOrder,
       [&](SdkClient& c) { return count(futopt::batch_modify_lot(c, kFutOptAccount, {})); }},
      {"futopt batchCancelOrder", kFutOptOrder,
       [&](SdkClient& c) { return count(futopt::batch_cancel_order(c, kFutOptAccount, {})); }},
  };
  // Every shape is tried against every entry, and answer() is set before each call so the
  // responder serves that reply.
  for (const Shape& s : shapes()) {
    for (const Entry& e : entries) {
      SCOPED_TRACE(std::string(s.name) + " / " + e.name);
      answer(batch_reply(s.top, with_orders(s.member, e.order)));
      // Exactly one new frame per call shows that the request was sent, even when the reply is
      // refused.
      const std::size_t before = gateway_.frames().size();
      Result<std::size_t> read = e.call(client_);
      EXPECT_EQ(gateway_.frames().size(), before + 1);  // the batch went out
      EXPECT_EQ(outcome(read), s.entry_error);
      if (read.ok()) EXPECT_EQ(*read, s.count);
    }
  }
  // A reply without the batch's system header is judged by the status check.
  answer(R"({"TAStatus":)" + kTopFailure + "}");
  EXPECT_EQ(outcome(stock::batch_cancel_order(client_, kStockAccount, {})), "[E8001]系統維護中");
}

}  // namespace
}  // namespace zelan
