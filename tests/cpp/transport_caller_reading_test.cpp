// A caller that waits for its reply reads the connection itself: its reply
// is handed on on its own thread; everything else it reads on the way is
// handed on as the dispatch thread would, in frame order; and the reading
// passes between the caller and the dispatch thread without losing,
// repeating or reordering a frame. Over a socket pair with a peer of the
// test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "support/socket_pair_peer.h"
#include "transport/websocket_connection.h"

namespace zelan::transport {
namespace {

using namespace socket_pair_peer;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The reply comes with pushes before and after it in one write: the caller
// hands on all of them, in frame order, its reply on its own thread, and
// comes back as soon as its reply is there.
TEST(CallerReading, TheCallerHandsOnItsReplyAndThePushesAroundItInOrder) {
  Reading r;
  ASSERT_NE(r.opened.connection, nullptr);
  std::this_thread::sleep_for(50ms);  // the dispatch thread's first turn is over
  ASSERT_TRUE(send_message(*r.opened.connection, "request").ok());
  std::thread peer([&] {
    std::this_thread::sleep_for(20ms);  // the caller is reading by then
    std::string bytes;
    for (const char* text : {"push 1", "push 2", "reply", "push 3"}) bytes += server_frame(0x1, text);
    ASSERT_TRUE(write_fully(r.pair.theirs, bytes));
  });
  Joined joined{peer};
  const ReadOutcome outcome = read_while_waiting(
      *r.opened.connection, [&] { return r.handed.has("reply"); }, Clock::now() + 5s);
  EXPECT_EQ(outcome, ReadOutcome::Arrived);
  EXPECT_EQ(r.handed.thread_of("reply"), std::this_thread::get_id());
  ASSERT_TRUE(r.handed.wait_count(4));
  EXPECT_EQ(r.handed.texts(), (std::vector<std::string>{"push 1", "push 2", "reply", "push 3"}));
  // What comes after the caller has gone back is read by the dispatch thread.
  ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "push 4")));
  ASSERT_TRUE(r.handed.wait_count(5));
  EXPECT_NE(r.handed.thread_of("push 4"), std::this_thread::get_id());
  ::close(r.pair.theirs);
}

// A caller that announces its reply before it sends: a reply that comes
// back before the caller reads still wakes no one but that caller. One that
// announces and then does not read gives the socket back to the dispatch
// thread, which reads what waits there at once.
TEST(CallerReading, AnAnnouncedReplyIsLeftToItsCallerUntilItGivesItBack) {
  Reading r;
  ASSERT_NE(r.opened.connection, nullptr);
  std::this_thread::sleep_for(50ms);
  expect_reply(*r.opened.connection);
  ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "reply")));
  std::this_thread::sleep_for(20ms);  // the reply waits in the socket
  EXPECT_EQ(r.handed.texts().size(), 0u) << "the dispatch thread took the announced reply";
  EXPECT_EQ(read_while_waiting(*r.opened.connection, [&] { return r.handed.has("reply"); }, Clock::now() + 5s),
            ReadOutcome::Arrived);
  EXPECT_EQ(r.handed.thread_of("reply"), std::this_thread::get_id());

  expect_reply(*r.opened.connection);  // and then no reading
  ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "pushed")));
  reply_not_read(*r.opened.connection);
  ASSERT_TRUE(r.handed.wait_count(2));
  EXPECT_NE(r.handed.thread_of("pushed"), std::this_thread::get_id());
  ::close(r.pair.theirs);
}

// The outcomes other than the reply: the deadline, a connection that ends
// while the caller reads (the dispatch thread still ends it, with Shutdown),
// and a reply that the dispatch thread had already handed on.
TEST(CallerReading, DeadlineEndAndAReplyAlreadyThere) {
  {
    Reading r;
    ASSERT_NE(r.opened.connection, nullptr);
    const auto started = Clock::now();
    EXPECT_EQ(read_while_waiting(*r.opened.connection, [] { return false; }, started + 50ms), ReadOutcome::TimedOut);
    EXPECT_GE(Clock::now() - started, 50ms);
    // The dispatch thread reads again afterwards.
    ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "later")));
    EXPECT_TRUE(r.handed.wait_count(1));
    ::close(r.pair.theirs);
  }
  {
    Reading r;
    ASSERT_NE(r.opened.connection, nullptr);
    std::thread peer([&] {
      std::this_thread::sleep_for(20ms);
      ::shutdown(r.pair.theirs, SHUT_RDWR);
    });
    Joined joined{peer};
    EXPECT_EQ(read_while_waiting(*r.opened.connection, [] { return false; }, Clock::now() + 5s),
              ReadOutcome::HandedBack);
    auto last = r.opened.next();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->kind, TransportMessage::Kind::Shutdown);
    ::close(r.pair.theirs);
  }
  {
    Reading r;
    ASSERT_NE(r.opened.connection, nullptr);
    ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "reply")));
    ASSERT_TRUE(r.handed.wait_count(1));
    EXPECT_EQ(read_while_waiting(*r.opened.connection, [&] { return r.handed.has("reply"); }, Clock::now() + 5s),
              ReadOutcome::Arrived);
    ::close(r.pair.theirs);
  }
}

// While one caller reads, a second caller leaves the reading to it (the
// first hands on the second one's reply too) instead of waiting for a role
// that may be held until the first reply comes.
TEST(CallerReading, ASecondCallerLeavesTheReadingToTheFirst) {
  Reading r;
  ASSERT_NE(r.opened.connection, nullptr);
  std::atomic<bool> first_reading{false};
  std::thread first([&] {
    (void)read_while_waiting(
        *r.opened.connection,
        [&] {
          first_reading = true;
          return r.handed.has("first");
        },
        Clock::now() + 5s);
  });
  Joined joined{first};
  while (!first_reading) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(5ms);
  const auto started = Clock::now();
  EXPECT_EQ(read_while_waiting(*r.opened.connection, [&] { return r.handed.has("second"); }, Clock::now() + 5s),
            ReadOutcome::HandedBack);
  EXPECT_LT(Clock::now() - started, 1s);
  ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "second") + server_frame(0x1, "first")));
  first.join();
  EXPECT_EQ(r.handed.texts(), (std::vector<std::string>{"second", "first"}));
  ::close(r.pair.theirs);
}

// A frame too large for the socket is queued while a caller reads, and the
// caller goes back with part of it still queued and nothing more to read:
// the dispatch thread, which the caller wakes, writes the rest.
TEST(CallerReading, FramesStillQueuedWhenTheCallerGoesBackAreWritten) {
  Reading r(10s);
  ASSERT_NE(r.opened.connection, nullptr);
  std::atomic<std::size_t> large_received{0};
  std::atomic<bool> stop{false};
  // Answers small frames; takes large ones without a word.
  std::thread peer([&] {
    read_client_frames(r.pair.theirs, stop, [&](ClientFrame& frame) {
      if (frame.payload.size() < 1024) return write_fully(r.pair.theirs, server_frame(0x1, frame.payload));
      large_received = frame.payload.size();
      return true;
    });
  });
  Joined joined{peer};
  std::this_thread::sleep_for(50ms);
  const std::string large(8u << 20, 'x');
  ASSERT_TRUE(send_message(*r.opened.connection, "reply").ok());
  ASSERT_TRUE(send_message(*r.opened.connection, large).ok());
  EXPECT_NE(read_while_waiting(*r.opened.connection, [&] { return r.handed.has("reply"); }, Clock::now() + 5s),
            ReadOutcome::TimedOut);
  for (int i = 0; i < 500 && large_received == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(large_received, large.size());
  stop = true;
  peer.join();
  ::close(r.pair.theirs);
}

// The peer pushes numbered texts at its own pace while a caller sends
// requests and reads for each reply in turn: the reading passes back and
// forth between the caller and the dispatch thread hundreds of times, and
// every push is handed on exactly once and in order, every reply reaches
// its caller.
TEST(CallerReading, TheHandOverLosesRepeatsAndReordersNothing) {
  constexpr int kCalls = 300;
  constexpr int kPushes = 3000;
  Reading r(10s);
  ASSERT_NE(r.opened.connection, nullptr);
  std::mutex write_mutex;  // the pusher and the echo share the peer's socket
  std::atomic<bool> stop{false};
  // However the test ends, the peer's threads stop before they are joined.
  struct Stop {
    std::atomic<bool>& flag;
    ~Stop() { flag = true; }
  };
  std::thread echo([&] {
    read_client_frames(r.pair.theirs, stop, [&](ClientFrame& frame) {
      if (frame.opcode != 0x1) return true;
      std::lock_guard lock(write_mutex);
      return write_fully(r.pair.theirs, server_frame(0x1, frame.payload));
    });
  });
  Joined echo_joined{echo};
  std::thread pusher([&] {
    for (int i = 0; i < kPushes && !stop; ++i) {
      {
        std::lock_guard lock(write_mutex);
        if (!write_fully(r.pair.theirs, server_frame(0x1, fmt::format("push {}", i)))) return;
      }
      if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50 + (i * 37) % 300));
    }
  });
  Joined pusher_joined{pusher};
  Stop stop_first{stop};  // destroyed before the threads are joined
  for (int call = 0; call < kCalls; ++call) {
    const std::string request = fmt::format("reply {}", call);
    ASSERT_TRUE(send_message(*r.opened.connection, request).ok());
    const ReadOutcome outcome = read_while_waiting(
        *r.opened.connection, [&] { return r.handed.has(request); }, Clock::now() + 10s);
    ASSERT_NE(outcome, ReadOutcome::TimedOut) << request;
    // Left to the dispatch thread (it was in a long turn): it hands the reply on.
    for (int i = 0; i < 1000 && outcome == ReadOutcome::HandedBack && !r.handed.has(request); ++i)
      std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(r.handed.has(request)) << request;
  }
  pusher.join();
  ASSERT_TRUE(r.handed.wait_count(kCalls + kPushes));
  stop = true;
  echo.join();
  int by_caller = 0;
  for (int call = 0; call < kCalls; ++call)
    by_caller += r.handed.thread_of(fmt::format("reply {}", call)) == std::this_thread::get_id() ? 1 : 0;
  EXPECT_GT(by_caller, 0) << "no caller read its own reply";
  int next_push = 0;
  int next_reply = 0;
  for (const std::string& text : r.handed.texts()) {
    if (text.rfind("push ", 0) == 0) {
      ASSERT_EQ(text, fmt::format("push {}", next_push)) << "pushes out of order, lost or repeated";
      ++next_push;
    } else {
      ASSERT_EQ(text, fmt::format("reply {}", next_reply));
      ++next_reply;
    }
  }
  EXPECT_EQ(next_push, kPushes);
  EXPECT_EQ(next_reply, kCalls);
  ::close(r.pair.theirs);
}

}  // namespace
}  // namespace zelan::transport
