// Texts routed on the connection's reading thread: the hand-over from the
// incoming channel keeps frame order, a stop request sends texts back to the
// channel, and the incoming-message thread's receive timeout counts texts
// routed on the reading thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/router_channels.h"
#include "zelan/ws_connector.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;
using transport::TransportMessage;

// Builds a reply frame: a header object with "_requestID" set to id, "Z" 0 and "_code" 0, followed
// with no separator by the value object {"n": id}. The first test expects call "3" to receive
// exactly {"n":"3"} from such a text.
std::string reply_text(const std::string& id) {
  return write_json(Json{{"_requestID", id}, {"Z", 0}, {"_code", 0}}) + write_json(Json{{"n", id}});
}

using Sinks = testing::RouterChannels;

// Texts that route refuses count as queued. Route accepts again only once routed_queued_texts has
// reported as many routed texts as were refused.
TEST(InlineRouting, TakesOverOnlyAfterEveryQueuedTextAndNotAfterAStop) {
  Sinks sinks;
  auto stop = std::make_shared<RouterStop>(transport::IncomingSender());
  InlineRouting routing(sinks.registry, sinks.events.first, sinks.callbacks.first, stop);
  std::vector<PendingReply> calls;
  for (const char* id : {"0", "1", "2", "3"}) calls.push_back(sinks.registry->register_call(id, 1));

  std::string text = reply_text("0");
  // This refused text counts as queued too. After start, one more refusal makes two, so three
  // reports are needed later, one each for "0", "1" and "2".
  EXPECT_FALSE(routing.route(text)) << "before the incoming-message thread runs";
  routing.start();
  text = reply_text("1");
  EXPECT_FALSE(routing.route(text)) << "two texts queued, none routed yet";
  // One of the two queued texts is reported routed. One is still outstanding, so text "2" is
  // refused as well.
  routing.routed_queued_texts(1);
  text = reply_text("2");
  EXPECT_FALSE(routing.route(text)) << "queued texts are still waiting";
  EXPECT_FALSE(routing.last_text().has_value());
  for (int i = 0; i < 2; ++i) routing.routed_queued_texts(1);
  // The test never hands the refused texts to any channel, so nothing answers calls 0 to 2. Route
  // delivers only the texts it accepts.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(calls[i].try_recv().has_value()) << i;

  text = reply_text("3");
  // Every queued text is now accounted for, so route delivers on the calling thread and the reply
  // is there at once, with no wait.
  EXPECT_TRUE(routing.route(text));
  auto reply = calls[3].try_recv();
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(reply->value(), Json({{"n", "3"}}));
  EXPECT_TRUE(routing.last_text().has_value());

  // After a stop request, route refuses again and delivers nothing itself, so texts go back to the
  // channel.
  stop->request();
  PendingReply late = sinks.registry->register_call("4", 1);
  text = reply_text("4");
  EXPECT_FALSE(routing.route(text));
  EXPECT_FALSE(late.try_recv().has_value());
}

// Texts arrive every 20 ms for 400 ms, all routed on the reading thread,
// with a receive timeout of 150 ms: the thread runs on, then ends 150 ms
// after the last one.
TEST(InlineRouting, ReceiveTimeoutCountsTextsRoutedOnTheReadingThread) {
  Sinks sinks;
  auto flag = std::make_shared<ConnectedFlag>();
  flag->mark_connected(1);
  auto [incoming_sender, incoming_receiver] = make_channel<TransportMessage>();
  // This stop never gets a request, so the thread can only end through the 150 ms receive timeout.
  auto stop = std::make_shared<RouterStop>(transport::IncomingSender());
  auto routing = std::make_shared<InlineRouting>(sinks.registry, sinks.events.first,
                                                 sinks.callbacks.first, stop);
  struct NullLink final : GatewayLink {
    Status send_message(std::string_view) override { return ok_status(); }
    void shutdown() override {}
  };
  std::atomic<bool> ended{false};
  std::thread router([&, receiver = std::move(incoming_receiver)]() mutable {
    handle_incoming_messages(RouterInputs{std::move(receiver), stop, sinks.events.first,
                                          sinks.callbacks.first, std::chrono::nanoseconds(150ms),
                                          sinks.registry, std::make_shared<NullLink>(), flag, 1,
                                          routing});
    ended.store(true);
  });

  std::vector<PendingReply> calls;
  const auto until = std::chrono::steady_clock::now() + 400ms;
  for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
    calls.push_back(sinks.registry->register_call(std::to_string(i), 1));
    std::string text = reply_text(std::to_string(i));
    // Texts that route refuses go to the channel, which is the caller's half of the hand-over, so
    // each text reaches the thread by one path or the other.
    if (!routing->route(text)) incoming_sender.send(TransportMessage::text_message(std::move(text)));
    std::this_thread::sleep_for(20ms);
  }
  // At 400 ms the thread must still be running, well past 150 ms, even if every text was routed
  // inline and none came through the channel.
  EXPECT_FALSE(ended.load());
  EXPECT_TRUE(flag->connected());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    auto reply = calls[i].wait_for(1s);
    ASSERT_TRUE(reply && reply->ok()) << i;
  }

  // The thread ends about 150 ms after the last text. It then clears the connected flag, and the
  // first event on the channel is Disconnected.
  router.join();
  EXPECT_FALSE(flag->connected());
  EXPECT_EQ(sinks.events.second.try_receive().value, SdkEvent::of(SdkEvent::Kind::Disconnected));
}

}  // namespace
}  // namespace zelan
