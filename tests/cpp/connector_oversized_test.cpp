// A message over the size limit is dropped without ending the connection:
// the connection hands it on as Oversized in its place among the texts, and
// the router fails the one call it answers (a push is only logged).
#include <gtest/gtest.h>

#include <string>

#include "support/router_channels.h"
#include "support/socket_pair_peer.h"
#include "transport/websocket_connection.h"
#include "transport/ws_frame.h"
#include "zelan/message_router.h"

namespace zelan::transport {
namespace {

using namespace socket_pair_peer;
using namespace std::chrono_literals;

constexpr const char* kReplyHeader = R"({"_requestID":"5","Z":0,"_code":0})";

TEST(Oversized, TheConnectionHandsItOnInItsPlaceAndLivesOn) {
  const Pair pair = socket_pair();
  Opened opened(pair.ours, nullptr, 5s);
  ASSERT_NE(opened.connection, nullptr);
  std::string big = std::string(kReplyHeader) + R"({"pad":")";
  big.resize(kMaxMessagePayload + 100, 'x');
  std::thread peer([&] {
    (void)write_fully(pair.theirs, server_frame(0x1, "before"));
    (void)write_fully(pair.theirs, server_frame(0x1, big));
    (void)write_fully(pair.theirs, server_frame(0x1, "after"));
  });
  Joined joined{peer};
  auto before = opened.next(10s);
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->text, "before");
  auto dropped = opened.next(10s);
  ASSERT_TRUE(dropped.has_value());
  EXPECT_EQ(dropped->kind, TransportMessage::Kind::Oversized);
  EXPECT_EQ(dropped->size, big.size());
  EXPECT_EQ(dropped->text, big.substr(0, kOversizedHead));
  auto after = opened.next(10s);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->text, "after");
  EXPECT_TRUE(send_message(*opened.connection, "still open").ok());
  peer.join();
  ::close(pair.theirs);
}

TEST(Oversized, AReplyFailsItsCallWithBothSizesAndAPushIsDropped) {
  zelan::testing::RouterChannels channels;
  RouterSinks sinks = channels.sinks();
  PendingReply pending = channels.registry->register_call("5", 1);
  const std::string head = std::string(kReplyHeader) + R"({"pad":"xxxx)";
  route_oversized(sinks, head, 70000000);
  auto reply = pending.try_recv();
  ASSERT_TRUE(reply.has_value());
  ASSERT_FALSE(reply->ok());
  ASSERT_NE(reply->error().get<SdkError>(), nullptr);
  EXPECT_EQ(reply->error().get<SdkError>()->kind, SdkError::Kind::ResponseError);
  EXPECT_EQ(reply->error().display(), "the reply was too large: 70000000 bytes, the limit is 67108864 bytes");

  // A push (no call named) and a head that does not read: nothing is
  // answered or delivered.
  PendingReply other = channels.registry->register_call("6", 1);
  route_oversized(sinks, R"({"t":"notify","Z":0}{"pad":"xx)", 70000000);
  route_oversized(sinks, "not json", 70000000);
  EXPECT_FALSE(other.try_recv().has_value());
  EXPECT_EQ(channels.callbacks.second.try_receive().status, RecvStatus::Empty);
  EXPECT_EQ(channels.events.second.try_receive().status, RecvStatus::Empty);
}

}  // namespace
}  // namespace zelan::transport
