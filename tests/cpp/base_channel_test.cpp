#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

// A waiting receiver sees every outcome, whenever it happens: before the
// call or during the wait, and never waits past its deadline.
TEST(Channel, ReceiveSeesEveryOutcomeAndKeepsTheDeadline) {
  enum class Act { Send, Release, SendLast };  // SendLast: send_last_kept
  struct Case {
    const char* name;
    std::chrono::milliseconds send_after;  // negative: sent before the call
    Act act;
    RecvStatus expected;
  };
  const Case cases[] = {
      {"queued before", -1ms, Act::Send, RecvStatus::Ok},
      {"sent while waiting", 10ms, Act::Send, RecvStatus::Ok},
      {"sent last while waiting", 10ms, Act::SendLast, RecvStatus::Ok},
      {"sender gone while waiting", 10ms, Act::Release, RecvStatus::Disconnected},
  };
  for (const Case& c : cases) {
    auto [tx, rx] = make_channel<int>();
    if (c.send_after < 0ms) {
      ASSERT_TRUE(tx.send(5));
    }
    std::thread late([&c, sender = std::move(tx)]() mutable {
      if (c.send_after < 0ms) return;
      std::this_thread::sleep_for(c.send_after);
      int five = 5;
      if (c.act == Act::Release) sender.release();
      else if (c.act == Act::SendLast) (void)sender.send_last_kept(five);
      else (void)sender.send(5);
      std::this_thread::sleep_for(100ms);
    });
    Received<int> r = rx.receive_until(std::chrono::steady_clock::now() + 10s);
    late.join();
    EXPECT_EQ(r.status, c.expected) << c.name;
    if (c.expected == RecvStatus::Ok) {
      EXPECT_EQ(r.value, 5) << c.name;
    }
  }

  // Nothing comes: the wait ends at its deadline.
  auto [tx, rx] = make_channel<int>();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rx.receive_until(start + 20ms).status, RecvStatus::Timeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

// The last message of a sending end, and the end's release, in one step:
// the receiver then sees the message, and after it the channel as that
// release leaves it; a message nobody can take any more stays with the sender.
TEST(Channel, SendLastDeliversThenReleasesTheEnd) {
  {
    auto [tx, rx] = make_channel<std::string>();
    std::string text = "reply";
    EXPECT_TRUE(tx.send_last_kept(text));
    EXPECT_FALSE(tx.valid());
    EXPECT_EQ(rx.try_receive().value, "reply");
    EXPECT_EQ(rx.try_receive().status, RecvStatus::Disconnected);
  }
  {
    auto [tx, rx] = make_channel<std::string>();
    Sender<std::string> other = tx;
    std::string text = "reply";
    EXPECT_TRUE(tx.send_last_kept(text));
    EXPECT_EQ(rx.try_receive().value, "reply");
    EXPECT_EQ(rx.try_receive().status, RecvStatus::Empty);  // `other` still sends
    EXPECT_TRUE(other.send("more"));
    EXPECT_EQ(rx.try_receive().value, "more");
  }
  {
    auto [tx, rx] = make_channel<std::string>();
    rx = Receiver<std::string>();
    std::string text = "reply";
    EXPECT_FALSE(tx.send_last_kept(text));
    EXPECT_EQ(text, "reply");
    EXPECT_FALSE(tx.valid());
  }
}

// Calls answered by another thread as fast as it can, each waited for by a
// receiver: every answer arrives, none is taken for a release.
TEST(Channel, ReceiverGetsEveryLastMessageOfARacingSender) {
  constexpr int kCalls = 2000;
  std::vector<Sender<int>> senders;
  std::vector<Receiver<int>> receivers;
  for (int i = 0; i < kCalls; ++i) {
    auto [tx, rx] = make_channel<int>();
    senders.push_back(std::move(tx));
    receivers.push_back(std::move(rx));
  }
  std::thread replier([&] {
    for (int i = 0; i < kCalls; ++i) {
      int value = i;
      ASSERT_TRUE(senders[i].send_last_kept(value));
    }
  });
  for (int i = 0; i < kCalls; ++i) {
    Received<int> r = receivers[i].receive_until(std::chrono::steady_clock::now() + 10s);
    ASSERT_EQ(r.status, RecvStatus::Ok) << i;
    EXPECT_EQ(*r.value, i);
    EXPECT_EQ(receivers[i].try_receive().status, RecvStatus::Disconnected) << i;
  }
  replier.join();
}

TEST(Channel, ReceiveAfterATakenMessageWaitsForTheNextOne) {
  // Taking the only message must not leave the channel looking ready.
  auto [tx, rx] = make_channel<int>();
  ASSERT_TRUE(tx.send(1));
  ASSERT_EQ(rx.receive_until(std::chrono::steady_clock::now() + 1s).value, 1);
  EXPECT_FALSE(rx.maybe_ready());
  std::thread late([sender = tx]() mutable {
    std::this_thread::sleep_for(30ms);
    (void)sender.send(2);
  });
  const auto start = std::chrono::steady_clock::now();
  Received<int> r = rx.receive_until(start + 10s);
  late.join();
  ASSERT_TRUE(r);
  EXPECT_EQ(*r.value, 2);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);
}

// The wake-up hook of a receiver without a thread of its own: armed by a
// take that finds nothing, called once by the send (or the last sender's
// release) that follows.
TEST(Channel, WakeHookFiresOncePerArmingAndOnTheLastSendersRelease) {
  auto [tx, rx] = make_channel<int>();
  int wakes = 0;
  rx.set_wake([&] { ++wakes; });
  ASSERT_TRUE(tx.send(1));
  EXPECT_EQ(wakes, 0);  // not armed yet
  std::vector<int> out;
  // A take that finds something does not arm: the receiver comes back.
  EXPECT_EQ(rx.take_or_arm(out, 10), RecvStatus::Ok);
  ASSERT_TRUE(tx.send(2));
  EXPECT_EQ(wakes, 0);
  EXPECT_EQ(rx.take_or_arm(out, 10), RecvStatus::Ok);
  // A receiver that will come back anyway may look without arming.
  EXPECT_EQ(rx.take_or_arm(out, 10, /*arm=*/false), RecvStatus::Empty);
  ASSERT_TRUE(tx.send(3));
  EXPECT_EQ(wakes, 0);
  EXPECT_EQ(rx.take_or_arm(out, 10), RecvStatus::Ok);
  EXPECT_EQ(rx.take_or_arm(out, 10), RecvStatus::Empty);  // armed
  ASSERT_TRUE(tx.send(4));
  ASSERT_TRUE(tx.send(5));
  EXPECT_EQ(wakes, 1);  // the second send finds it disarmed
  // Batches of at most `max`, in order.
  EXPECT_EQ(rx.take_or_arm(out, 1), RecvStatus::Ok);
  EXPECT_EQ(rx.take_or_arm(out, 1), RecvStatus::Ok);
  EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4, 5}));
  // Empty and armed: the release of the last sender wakes it to see the end.
  EXPECT_EQ(rx.take_or_arm(out, 10), RecvStatus::Empty);
  tx.release();
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(rx.take_or_arm(out, 10), RecvStatus::Disconnected);
}

// Senders on several threads and a receiver that only runs when woken (as an
// event loop does): no message is lost, none waits without a wake-up, and
// each sender's order holds.
TEST(Channel, WokenReceiverMissesNothingUnderConcurrentSenders) {
  auto [tx, rx] = make_channel<std::pair<int, int>>();
  std::mutex m;
  std::condition_variable cv;
  int pending_wakes = 0;
  rx.set_wake([&] {
    {
      std::lock_guard lock(m);
      ++pending_wakes;
    }
    cv.notify_one();
  });
  constexpr int kSenders = 4;
  constexpr int kEach = 5000;
  std::vector<int> next(kSenders, 0);
  int total = 0;
  // Arms the channel before any sender starts.
  std::vector<std::pair<int, int>> batch;
  ASSERT_EQ(rx.take_or_arm(batch, 16), RecvStatus::Empty);
  std::vector<std::thread> threads;
  for (int s = 0; s < kSenders; ++s) {
    threads.emplace_back([s, sender = tx]() mutable {
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(sender.send({s, i}));
    });
  }
  tx.release();
  bool done = false;
  while (!done) {
    {
      std::unique_lock lock(m);
      ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return pending_wakes > 0; })) << "a wake-up was lost";
      --pending_wakes;
    }
    for (RecvStatus taken = RecvStatus::Ok; taken == RecvStatus::Ok;) {
      batch.clear();
      taken = rx.take_or_arm(batch, 16);
      for (auto [s, i] : batch) {
        EXPECT_EQ(i, next[s]++);
        ++total;
      }
      done = taken == RecvStatus::Disconnected;
    }
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(total, kSenders * kEach);
}

// A receiver that comes back by itself looks at `maybe_ready` without the
// lock and takes only when it says so: it still gets every message, in each
// sender's order, and sees the last sender leave. The first sender waits for
// each of its messages to be taken before it sends the next, so that no later
// message can make up for one the look did not see.
TEST(Channel, LookingWithoutTheLockMissesNothing) {
  auto [tx, rx] = make_channel<std::pair<int, int>>();
  constexpr int kSenders = 3;
  constexpr int kEach = 6000;
  std::vector<int> next(kSenders, 0);
  std::atomic<int> taken_of_first{0};
  std::atomic<bool> stuck{false};
  int total = 0;
  std::vector<std::thread> threads;
  for (int s = 0; s < kSenders; ++s) {
    threads.emplace_back([s, &taken_of_first, &stuck, sender = tx]() mutable {
      // Single sends and batches, as the routing thread makes both.
      std::vector<std::pair<int, int>> held;
      for (int i = 0; i < kEach && !stuck; i += 2) {
        if (i % 4 == 0) {
          ASSERT_TRUE(sender.send({s, i}));
          ASSERT_TRUE(sender.send({s, i + 1}));
        } else {
          held = {{s, i}, {s, i + 1}};
          ASSERT_TRUE(sender.send_all(held));
        }
        while (s == 0 && taken_of_first < i + 2 && !stuck) std::this_thread::yield();
      }
    });
  }
  tx.release();
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  std::vector<std::pair<int, int>> batch;
  for (RecvStatus taken = RecvStatus::Empty; taken != RecvStatus::Disconnected;) {
    if (std::chrono::steady_clock::now() > deadline) {
      stuck = true;
      for (auto& t : threads) t.join();
      FAIL() << "stuck after " << total << " messages: a message or the last sender's leaving was not seen";
    }
    if (!rx.maybe_ready()) {
      std::this_thread::yield();
      continue;
    }
    batch.clear();
    taken = rx.take_or_arm(batch, 16, /*arm=*/false);
    for (auto [s, i] : batch) {
      EXPECT_EQ(i, next[s]++);
      ++total;
      if (s == 0) ++taken_of_first;
    }
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(total, kSenders * kEach);
}

// send_all queues a whole vector under one lock, in order, as that many
// sends would; on a full bounded channel it waits for room, and the receiver
// hears of the queued messages first (a woken receiver and a blocked one
// alike), else neither end moves again.
TEST(Channel, SendAllKeepsOrderAndWakesTheReceiverWhenItMustWaitForRoom) {
  {
    auto [tx, rx] = make_channel<int>();
    std::vector<int> batch{1, 2, 3};
    ASSERT_TRUE(tx.send(0));
    EXPECT_TRUE(tx.send_all(batch));
    EXPECT_TRUE(batch.empty());
    std::vector<int> out;
    EXPECT_EQ(rx.take_or_arm(out, 10), RecvStatus::Ok);
    EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3}));
    std::vector<int> none;
    EXPECT_TRUE(tx.send_all(none));
    rx.release();
    std::vector<int> lost{4};
    EXPECT_FALSE(tx.send_all(lost));
  }
  for (const bool woken : {true, false}) {
    SCOPED_TRACE(woken ? "receiver woken by its hook" : "receiver blocked in receive");
    auto [tx, rx] = make_channel<int>(2);
    std::mutex mutex;
    std::condition_variable cv;
    int wakes = 0;
    if (woken) {
      rx.set_wake([&] {
        std::lock_guard lock(mutex);
        ++wakes;
        cv.notify_all();
      });
    }
    std::vector<int> out;
    if (woken) {
      ASSERT_EQ(rx.take_or_arm(out, 10), RecvStatus::Empty);  // armed
    }
    std::atomic<bool> sent{false};
    std::thread sender([&, tx = std::move(tx)]() mutable {
      std::vector<int> batch{1, 2, 3, 4, 5};
      EXPECT_TRUE(tx.send_all(batch));
      sent.store(true);
    });
    bool stuck = false;
    while (out.size() < 5) {
      if (woken) {
        int before = 0;
        {
          std::lock_guard lock(mutex);
          before = wakes;
        }
        if (rx.take_or_arm(out, 10) == RecvStatus::Ok) continue;
        std::unique_lock lock(mutex);
        // Not a speed bound: a receiver never woken would wait for ever.
        if (!cv.wait_for(lock, 5s, [&] { return wakes != before; })) {
          stuck = true;
          break;
        }
      } else {
        // Not a speed bound either: woken only by its deadline, it was never
        // told.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        auto got = rx.receive_until(deadline);
        if (got.value) out.push_back(*got.value);
        if (std::chrono::steady_clock::now() >= deadline) {
          stuck = true;
          break;
        }
      }
    }
    EXPECT_FALSE(stuck) << "the receiver was never told of the queued messages";
    // Let a stuck sender finish.
    while (!sent.load()) {
      (void)rx.take_or_arm(out, 10, false);
      std::this_thread::sleep_for(1ms);
    }
    sender.join();
    (void)rx.take_or_arm(out, 10, false);
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4, 5}));
  }
}

}  // namespace
}  // namespace zelan
