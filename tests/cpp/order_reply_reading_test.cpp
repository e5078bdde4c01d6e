// The reply of an order entry read straight from its text: for every reply
// body, the order entry's result (record, or error kind and text) is the one
// the value tree gives, whether the body was read straight from its text or
// from the tree; bodies the straight reading cannot give exactly are read
// from the tree. The elapsed-time line is written once per call either way.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

#include "base/channel.h"
#include "zelan/message_router.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/futopt/order.h"
#include "zelan/zelan_sdk/operation.h"
#include "zelan/zelan_sdk/stock/order.h"
#include "support/test_log.h"

namespace zelan {
namespace {

constexpr std::string_view kHeader = R"({"_requestID":"7","_oprn":"XBFTXOrd"})";

// A reply as the routing thread hands it over: unread, header then body.
ReplyMessage unread(std::string_view body) {
  return UnreadReply{std::string(kHeader) + std::string(body), kHeader.size()};
}

// A pending reply that already holds `message`.
PendingReply holding(ReplyMessage message) {
  auto [sender, receiver] = make_channel<ReplyMessage>();
  EXPECT_TRUE(sender.send(std::move(message)));
  return PendingReply("7", std::move(receiver), &read_reply_body);
}

// The answer the tree gives: the body's value, the status check, the reading.
template <class T>
Result<T> by_tree(std::string_view body, const Operation<T>& op) {
  PendingReply pending = holding(unread(body));
  Result<Json> reply = checked_reply(pending, unread(body));
  if (!reply.ok()) return std::move(reply).error();
  return read_answer(*reply, op.reply);
}

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

std::string client_log_text() {
  return testing::read_log_file(testing::todays_log_file(testing::test_log().dir, "client"));
}

// `found`: the answer is found straight in the text (its status passed);
// `ok`: the call succeeds.
template <class T>
void expect_as_tree(const Operation<T>& op, std::string_view body, bool found, bool ok) {
  SCOPED_TRACE(std::string(body));
  ReplyMessage message = unread(body);
  EXPECT_EQ(flat_answer(message, "XBFTXORD") != nullptr, found);

  const std::string line = "[" + std::string(op.spec.tag) + "]: ";
  const std::size_t lines_before = count_of(client_log_text(), line);
  Result<T> entry = await_entry(Result<PendingReply>(holding(unread(body))), op,
                                std::chrono::steady_clock::now());
  Result<T> tree = by_tree(body, op);
  EXPECT_EQ(tree.ok(), ok) << (tree.ok() ? std::string() : tree.error().display());
  ASSERT_EQ(entry.ok(), tree.ok()) << (entry.ok() ? tree.error().display() : entry.error().display());
  if (entry.ok()) {
    EXPECT_EQ(*entry, *tree);
  } else {
    EXPECT_EQ(entry.error().display(), tree.error().display());
    EXPECT_EQ(entry.error(), tree.error());
  }
  EXPECT_EQ(count_of(client_log_text(), line), lines_before + 1);
}

constexpr std::string_view kStatusOk =
    R"("TAStatus":{"date":"20261215","time":"093000","code":0,"count":1})";
constexpr std::string_view kStockOrder =
    R"({"domn":1,"date":"20261215","lino":0,"txse":"00007","comp":6460,"sett":"1234567",)"
    R"("symb":"2881","txcn":0,"prce":"66.5","ttov":2000,"bscd":"B","txen":"委託成功"})";

std::string body_of(std::string_view status, std::string_view order) {
  std::string body = "{";
  if (!status.empty()) body += std::string(status) + ",";
  body += R"("TASystem":{"oprn":"XBFTXOrd"},"XBFTXORD":)" + std::string(order) + "}";
  return body;
}

TEST(OrderReplyReading, StockRepliesReadAsTheirTree) {
  ASSERT_TRUE(testing::test_log().installed);
  struct Case {
    std::string body;
    bool found;  // the answer found straight in the text
    bool ok;
  };
  const Case cases[] = {
      {body_of(kStatusOk, kStockOrder), true, true},
      {body_of("", kStockOrder), true, true},
      {body_of(R"("TAStatus":{"date":"d","time":"t","code":0,"count":0,"erro":"0"})", kStockOrder), true,
       true},
      // Refusals by the status block: the tree gives the gateway's cause.
      {body_of(R"("TAStatus":{"date":"d","time":"t","code":1,"count":0,"cause":"[E01]餘額不足"})",
               kStockOrder),
       false, false},
      {body_of(R"("TAStatus":{"date":"d","time":"t","code":0,"count":0,"erro":"1"})", kStockOrder), false,
       false},
      {body_of(R"("TAStatus":{"date":"d","code":0})", kStockOrder), false, false},
      {body_of(R"("TAStatus":{"date":"d","time":"t","code":"0","count":0})", kStockOrder), false, false},
      // Answers found that do not read: the reader's error, as from the tree.
      {body_of(kStatusOk, R"({"date":7})"), true, false},
      {body_of(kStatusOk, R"({"domn":1,"date":"20261215","txse":"1","ttov":1.5})"), true, false},
      {body_of(kStatusOk, R"({"domn":1,"date":"20261215","txse":"1","bscd":"Q"})"), true, false},
      // Bodies the straight reading leaves to the tree.
      {R"({"TAStatus":{"date":"d","time":"t","code":0,"count":1}})", false, false},
      {R"({"XBFTXORD":null})", false, false},
      {R"({"XBFTXORD":{"date":"20261215","txse":"1","steps":[1]}})", false, false},
      {R"({"XBFTXORD":{"date":"20261215","txse":"1"},"XBFTXORD":{"date":"20261216","txse":"2"}})", false,
       false},
      {R"({"XBFTXOR\u0044":{"date":"20261215","txse":"1"}})", false, false},
      {R"({"TASystem":{"oprn":"BatXBFTXOrd"},"XBFTXORDS":{"n":1},"XBFTXORD":{"date":"x"}})", false, false},
      {R"({"XBFTXORD":{"date":"20261215",)", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) expect_as_tree(stock::kPlaceOrder, c.body, c.found, c.ok);
}

TEST(OrderReplyReading, FutOptRepliesReadAsTheirTree) {
  ASSERT_TRUE(testing::test_log().installed);
  const std::string order =
      R"({"domn":2,"date":"20261215","txse":"00009","comp":6460,"sett":"7654321","symb":"TXFA7",)"
      R"("txpr":22000.5,"ttov":1,"losh":2,"exdt":202612,"seed":null})";
  expect_as_tree(futopt::kPlaceFutOptOrder, body_of(kStatusOk, order), true, true);
  expect_as_tree(futopt::kPlaceFutOptOrder, body_of(kStatusOk, R"({"date":[]})"), false, false);
  expect_as_tree(futopt::kPlaceFutOptOrder, body_of(kStatusOk, R"({"date":1})"), true, false);
}

}  // namespace
}  // namespace zelan
