#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/channel.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;

TEST(Channel, ManySendersOneReceiverKeepPerSenderOrder) {
  auto [tx, rx] = make_channel<std::pair<int, int>>();
  constexpr int kSenders = 4;
  constexpr int kEach = 2000;
  std::vector<std::thread> threads;
  for (int s = 0; s < kSenders; ++s) {
    threads.emplace_back([s, sender = tx] {
      Sender<std::pair<int, int>> mine = sender;
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(mine.send({s, i}));
    });
  }
  tx.release();
  std::vector<int> next(kSenders, 0);
  int total = 0;
  for (;;) {
    Received<std::pair<int, int>> r = rx.receive();
    if (r.status == RecvStatus::Disconnected) break;
    ASSERT_TRUE(r);
    auto [s, i] = *r.value;
    EXPECT_EQ(i, next[s]++);
    ++total;
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(total, kSenders * kEach);
}

TEST(Channel, TryReceiveTellsEmptyFromDisconnected) {
  auto [tx, rx] = make_channel<std::string>();
  EXPECT_EQ(rx.try_receive().status, RecvStatus::Empty);
  ASSERT_TRUE(tx.send("a"));
  tx.release();
  // Queued messages are still delivered after the last sender left.
  Received<std::string> r = rx.try_receive();
  ASSERT_TRUE(r);
  EXPECT_EQ(*r.value, "a");
  EXPECT_EQ(rx.try_receive().status, RecvStatus::Disconnected);
}

TEST(Channel, DeadlineExpires) {
  auto [tx, rx] = make_channel<int>();
  const auto start = std::chrono::steady_clock::now();
  Received<int> r = rx.receive_until(start + 50ms);
  EXPECT_EQ(r.status, RecvStatus::Timeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(Channel, WaitingReceiverWakesOnMessageAndOnLastSenderGone) {
  auto [tx, rx] = make_channel<int>();
  std::thread late([sender = std::move(tx)]() mutable {
    std::this_thread::sleep_for(20ms);
    sender.send(7);
    std::this_thread::sleep_for(20ms);
    // `sender` released here.
  });
  Received<int> first = rx.receive_until(std::chrono::steady_clock::now() + 10s);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first.value, 7);
  EXPECT_EQ(rx.receive_until(std::chrono::steady_clock::now() + 10s).status,
            RecvStatus::Disconnected);
  late.join();
}

TEST(Channel, SendFailsOnceReceiverIsGone) {
  auto [tx, rx] = make_channel<int>();
  ASSERT_TRUE(tx.send(1));
  rx.release();
  EXPECT_FALSE(tx.send(2));
  EXPECT_FALSE(tx.try_send(3));
  EXPECT_FALSE(Sender<int>().send(1));
  EXPECT_EQ(Receiver<int>().try_receive().status, RecvStatus::Disconnected);
}

TEST(Channel, BoundedChannelHoldsCapacityAndBlocksUntilRoom) {
  struct Empty {};
  auto [tx, rx] = make_channel<Empty>(100);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(tx.try_send({}));
  EXPECT_FALSE(tx.try_send({}));

  std::atomic<bool> sent{false};
  std::thread blocked([&, sender = tx]() mutable {
    sender.send({});
    sent = true;
  });
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(sent.load());
  ASSERT_TRUE(rx.try_receive());
  blocked.join();
  EXPECT_TRUE(sent.load());

  // A sender waiting for room is released when the receiver goes.
  std::thread refused([sender = tx]() mutable { EXPECT_FALSE(sender.send({})); });
  std::this_thread::sleep_for(20ms);
  rx.release();
  refused.join();
}

TEST(Channel, CopiedSendersCountSeparately) {
  auto [tx, rx] = make_channel<int>();
  Sender<int> copy = tx;
  Sender<int> assigned;
  assigned = copy;
  tx.release();
  copy.release();
  EXPECT_EQ(rx.try_receive().status, RecvStatus::Empty);
  assigned = Sender<int>();
  EXPECT_EQ(rx.try_receive().status, RecvStatus::Disconnected);
}

}  // namespace
}  // namespace zelan
