// Reports of texts read in one go are held and sent to the callback channel
// together: none is lost or reordered, and a reply or an api-key event never
// overtakes the reports read before it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/channel.h"
#include "support/router_channels.h"
#include "transport/waiting_call_registry.h"
#include "transport/websocket_connection.h"
#include "zelan/message_router.h"
#include "zelan/models/fill_records.h"
#include "zelan/ws_connector.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;
using transport::TransportMessage;

// A pushed stock fill whose fill number is "F{n}".
std::string fill_text(int n) {
  return std::string(R"({"_c":"c","_t":"X.XBFTXFIL","U":"u"})") +
         R"({"domn":1,"date":"20261213","comp":6460,"sett":"0012345","comm":"A1","symb":"2330",)"
         R"("losh":1,"txtr":0,"agpr":500.5,"agsh":1000,"fxpr":500.5,"fxtm":"093000000","fxse":"F)" +
         std::to_string(n) + R"("})";
}
std::string reply_text(const std::string& id) {
  return R"({"_requestID":")" + id + R"(","Z":0,"_code":0}{"n":")" + id + R"("})";
}

// The fill numbers of every callback queued now.
std::vector<std::string> queued_fills(Receiver<CallbackMessage>& rx) {
  std::vector<std::string> out;
  while (auto message = rx.try_receive().value) {
    const auto* fill = std::get_if<std::shared_ptr<const FilledData>>(&message->record);
    out.push_back(fill != nullptr && *fill ? (*fill)->filled_no : "not a fill");
  }
  return out;
}
std::vector<std::string> fill_numbers(int from, int to) {
  std::vector<std::string> out;
  for (int n = from; n < to; ++n) out.push_back("F" + std::to_string(n));
  return out;
}

// Routed with reports held, as the incoming-message thread routes the texts
// of one read: the reports read before a reply are on the channel by the time
// its caller wakes, those before an api-key event by the time it is sent,
// and the rest once the holder sends them.
TEST(HeldReports, RepliesAndEventsNeverOvertakeHeldReports) {
  testing::RouterChannels ch;
  std::vector<CallbackMessage> held;
  RouterSinks sinks = ch.sinks(&held);
  PendingReply pending = ch.registry->register_call("r", 1);

  // The caller looks at the callback channel as soon as its reply wakes it.
  std::vector<std::string> seen_at_reply;
  std::thread caller([&] {
    auto reply = pending.wait_for(5s);
    EXPECT_TRUE(reply && reply->ok());
    seen_at_reply = queued_fills(ch.callbacks.second);
  });
  for (int n = 0; n < 70; ++n) route_text(sinks, fill_text(n));
  route_text(sinks, reply_text("r"));
  caller.join();
  EXPECT_EQ(seen_at_reply, fill_numbers(0, 70));

  for (int n = 70; n < 73; ++n) route_text(sinks, fill_text(n));
  route_text(sinks, R"({"_c":"c","_t":"X.XBSAUTHN","U":"u"}{"_oxtp":78,"aupt":"k"})");
  ASSERT_TRUE(ch.events.second.try_receive().value.has_value());
  EXPECT_EQ(queued_fills(ch.callbacks.second), fill_numbers(70, 73));

  // A reply that fails (its body broken) is answered after the reports too.
  PendingReply broken = ch.registry->register_call("b", 1);
  for (int n = 73; n < 75; ++n) route_text(sinks, fill_text(n));
  route_text(sinks, R"({"_requestID":"b","Z":0,"_code":0}{"broken":)");
  auto failed = broken.try_recv();
  ASSERT_TRUE(failed.has_value());
  EXPECT_FALSE(failed->ok());
  EXPECT_EQ(queued_fills(ch.callbacks.second), fill_numbers(73, 75));

  for (int n = 75; n < 200; ++n) route_text(sinks, fill_text(n));
  send_held_reports(sinks);
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(queued_fills(ch.callbacks.second), fill_numbers(75, 200));
}

// The incoming-message thread given one Texts message of many fills with a
// reply among them: every callback arrives, in order, the reply too; after
// the batch the reading thread routes texts itself again only once all of
// the batch's reports are on the channel, so a fill it routes comes last.
TEST(HeldReports, BatchOfTextsThenTextsRoutedOnTheReadingThread) {
  testing::RouterChannels ch;
  auto flag = std::make_shared<ConnectedFlag>();
  flag->mark_connected(1);
  auto [incoming_sender, incoming_receiver] = make_channel<TransportMessage>();
  auto stop = std::make_shared<RouterStop>(transport::IncomingSender());
  auto routing = std::make_shared<InlineRouting>(ch.registry, ch.events.first, ch.callbacks.first, stop);

  // The texts of one read: all queued, the reply among them.
  constexpr int kFills = 200;
  constexpr int kReplyAfter = 100;
  PendingReply pending = ch.registry->register_call("r", 1);
  TransportMessage batch = TransportMessage::texts_message();
  for (int n = 0; n < kFills; ++n) {
    std::string text = fill_text(n);
    ASSERT_FALSE(routing->route(text, true));
    batch.append_text(text);
    if (n + 1 == kReplyAfter) {
      std::string reply = reply_text("r");
      ASSERT_FALSE(routing->route(reply, true));
      batch.append_text(reply);
    }
  }
  ASSERT_TRUE(incoming_sender.send(std::move(batch)));

  struct NullLink final : GatewayLink {
    Status send_message(std::string_view) override { return ok_status(); }
    void shutdown() override {}
  };
  std::thread router([&, receiver = std::move(incoming_receiver)]() mutable {
    handle_incoming_messages(RouterInputs{std::move(receiver), stop, ch.events.first, ch.callbacks.first,
                                          std::chrono::nanoseconds(10s), ch.registry,
                                          std::make_shared<NullLink>(), flag, 1, routing});
  });

  // Single texts as the reading thread offers them, until it routes one.
  int last = kFills;
  bool routed_here = false;
  for (const auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;
       ++last) {
    std::string text = fill_text(last);
    routed_here = routing->route(text);
    if (routed_here || !incoming_sender.send(TransportMessage::text_message(std::move(text)))) break;
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(routed_here);
  incoming_sender.send(TransportMessage::shutdown());
  router.join();

  auto reply = pending.wait_for(1s);
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(reply->value(), Json({{"n", "r"}}));
  EXPECT_EQ(queued_fills(ch.callbacks.second), fill_numbers(0, last + 1));
}

}  // namespace
}  // namespace zelan
