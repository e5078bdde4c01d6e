// The waiting-call registry: replies by identifier, replacement, clean-up
// after a failed write, and the answers at the end of a connection.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "transport/waiting_call_registry.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;

// True only for a reply that exists, failed, and holds ConnectionClosed. A timeout (nullopt) or a
// success gives false.
bool is_connection_closed(const std::optional<CallReply>& reply) {
  return reply && !reply->ok() && reply->error().holds<ConnectionClosed>();
}

// Resolving removes the entry at once. The reply stays queued until the caller waits for it.
TEST(WaitingCallRegistry, ReplyReachesItsCallerAndLeavesTheMap) {
  WaitingCallRegistry registry;
  PendingReply pending = registry.register_call("7", 1);
  EXPECT_EQ(registry.size(), 1U);
  ASSERT_TRUE(registry.resolve_call("7", CallReply(Json{{"a", 1}})).ok());
  EXPECT_EQ(registry.size(), 0U);
  auto reply = pending.wait_for(1s);
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(reply->value(), (Json{{"a", 1}}));
  // A second reply for the same identifier is dropped without failing.
  EXPECT_TRUE(registry.resolve_call("7", CallReply(Json{{"a", 2}})).ok());
}

// A reply with no matching entry returns ok and changes nothing.
TEST(WaitingCallRegistry, UnknownIdentifierIsNotAFailure) {
  WaitingCallRegistry registry;
  EXPECT_TRUE(registry.resolve_call("8", CallReply(Json::object())).ok());
  EXPECT_EQ(registry.size(), 0U);
}

// An error reply is passed through as a value. This Timeout is not the result of a wait.
TEST(WaitingCallRegistry, ErrorRepliesAreDeliveredUnchanged) {
  WaitingCallRegistry registry;
  PendingReply pending = registry.register_call("3", 1);
  ASSERT_TRUE(registry.resolve_call("3", CallReply(Error(Timeout{}))).ok());
  auto reply = pending.wait_for(1s);
  ASSERT_TRUE(reply && !reply->ok());
  EXPECT_TRUE(reply->error().holds<Timeout>());
}

// Re-registering "7" replaces the first entry and closes its channel, so the first waiter gets
// ConnectionClosed instead of hanging. The later reply reaches only the second.
TEST(WaitingCallRegistry, RegisteringTwiceClosesTheOlderChannel) {
  WaitingCallRegistry registry;
  PendingReply first = registry.register_call("7", 1);
  PendingReply second = registry.register_call("7", 1);
  EXPECT_TRUE(is_connection_closed(first.wait_for(1s)));
  ASSERT_TRUE(registry.resolve_call("7", CallReply(Json(5))).ok());
  auto reply = second.wait_for(1s);
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(reply->value(), Json(5));
}

// The PendingReply is destroyed at the closing brace. Resolving then reports the closed channel
// and still removes the entry.
TEST(WaitingCallRegistry, ReplyForAGoneCallerFailsAndRemovesTheEntry) {
  WaitingCallRegistry registry;
  { PendingReply gone = registry.register_call("4", 1); }
  Status resolved = registry.resolve_call("4", CallReply(Json(1)));
  ASSERT_FALSE(resolved.ok());
  EXPECT_EQ(resolved.error().display(), "sending on a closed channel");
  EXPECT_EQ(registry.size(), 0U);
}

// Deregistering an unknown identifier does nothing. A deregistered caller sees ConnectionClosed.
TEST(WaitingCallRegistry, DeregisterRemovesTheEntry) {
  WaitingCallRegistry registry;
  PendingReply pending = registry.register_call("2", 1);
  registry.deregister_call("2");
  registry.deregister_call("never-registered");
  EXPECT_EQ(registry.size(), 0U);
  EXPECT_TRUE(is_connection_closed(pending.wait_for(1s)));
}

// cancel_all(1) answers every call of connection 1 ("0", "1", "2") with ConnectionClosed and
// removes them. It also removes "3", whose caller had already gone. The call of connection 2
// remains, so size is 1.
TEST(WaitingCallRegistry, CancelAllAnswersAndRemovesTheCallsOfEndedConnections) {
  WaitingCallRegistry registry;
  PendingReply a = registry.register_call("0", 1);
  PendingReply b = registry.register_call("1", 1);
  PendingReply c = registry.register_call("2", 1);
  { PendingReply gone = registry.register_call("3", 1); }
  PendingReply newer = registry.register_call("4", 2);
  registry.cancel_all(1);
  EXPECT_TRUE(is_connection_closed(a.wait_for(1s)));
  EXPECT_TRUE(is_connection_closed(b.wait_for(1s)));
  EXPECT_TRUE(is_connection_closed(c.wait_for(1s)));
  EXPECT_EQ(registry.size(), 1U);
  // The surviving call was left untouched, so nothing arrives within 1ms.
  EXPECT_FALSE(newer.wait_for(1ms).has_value());
  // A late reply for a cancelled call finds no entry.
  EXPECT_TRUE(registry.resolve_call("0", CallReply(Json(1))).ok());
  // A call made on the ended connection is answered at once.
  PendingReply late = registry.register_call("5", 1);
  // Registering on an ended connection stores nothing and answers at once, so even a zero wait
  // sees ConnectionClosed.
  EXPECT_TRUE(is_connection_closed(late.wait_for(0ns)));
  EXPECT_EQ(registry.size(), 1U);
  ASSERT_TRUE(registry.resolve_call("4", CallReply(Json(2))).ok());
  auto reply = newer.wait_for(1s);
  ASSERT_TRUE(reply && reply->ok());
}

TEST(WaitingCallRegistry, CancelAllWithNothingWaiting) {
  WaitingCallRegistry registry;
  registry.cancel_all(3);
  EXPECT_EQ(registry.size(), 0U);
}

// try_recv never blocks. It returns nullopt before the reply, then the reply once, then
// ConnectionClosed because nothing more can arrive.
TEST(PendingReply, TryRecvTakesWithoutWaiting) {
  WaitingCallRegistry registry;
  PendingReply pending = registry.register_call("1", 1);
  EXPECT_FALSE(pending.try_recv().has_value());
  ASSERT_TRUE(registry.resolve_call("1", CallReply(Json(3))).ok());
  auto reply = pending.try_recv();
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(reply->value(), Json(3));
  EXPECT_TRUE(is_connection_closed(pending.try_recv()));
}

// The first wait times out after 5ms with nullopt. The second has a 100-million-second limit yet
// returns after about 20ms, when the resolver thread delivers, so delivery wakes the waiter.
TEST(PendingReply, WaitEndsWithTheTimeoutOrAsSoonAsTheReplyIsRouted) {
  WaitingCallRegistry registry;
  PendingReply pending = registry.register_call("9", 1);
  EXPECT_FALSE(pending.wait_for(5ms).has_value());
  std::thread resolver([&] {
    std::this_thread::sleep_for(20ms);
    (void)registry.resolve_call("9", CallReply(Json("late")));
  });
  auto reply = pending.wait_for(std::chrono::seconds(100'000'000));
  resolver.join();
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(reply->value(), Json("late"));
}

// nanoseconds::max maps to time_point::max, meaning no deadline, rather than overflowing.
// 100,000,000 seconds, about three years, still gives a real deadline below max.
TEST(DeadlineAfter, HugeTimeoutsMeanNoDeadline) {
  EXPECT_EQ(deadline_after(std::chrono::nanoseconds::max()), std::chrono::steady_clock::time_point::max());
  EXPECT_LT(deadline_after(std::chrono::seconds(100'000'000)), std::chrono::steady_clock::time_point::max());
}

}  // namespace
}  // namespace zelan
