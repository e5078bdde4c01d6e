// A caller that waits for its reply reads the connection itself: its reply
// is handed on on its own thread; everything else it reads on the way is
// handed on as the dispatch thread would, in frame order; and the reading
// passes between the caller and the dispatch thread without losing,
// repeating or reordering a frame. Over a socket pair with a peer of the
// test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <mutex>
#include <random>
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

// Texts handed on partly by the reading thread and partly by a router
// thread of the test's own, as the SDK's incoming-message thread does: a text
// goes on the incoming channel when more of its burst follows, when the
// router has not caught up with the texts queued before (so that texts are
// handed on in frame order), and, with `queue_all`, always. The router hands
// them on and tells the connection (reply_handed_on), as the SDK's does.
class SplitRouting {
 public:
  // The reading thread's side (the connection's TextHandler).
  TextHandler handler() {
    return [this](std::string& text, bool more_follow) {
      if (more_follow || queue_all || routed_.load() != queued_ || queue_next_.exchange(false)) {
        ++queued_;
        return false;
      }
      handed.handler()(text, false);
      return true;
    };
  }
  // Runs the router until `stop`: every queued text is handed on, then the
  // connection is told.
  void route(zelan::testing::IncomingTexts& rx, WebSocketConnection& connection, const std::atomic<bool>& stop) {
    while (!stop) {
      auto message = rx.next(20ms);
      if (!message || message->kind != TransportMessage::Kind::Text) continue;
      handed.handler()(message->text, false);
      routed_.fetch_add(1);
      reply_handed_on(connection);
    }
  }

  socket_pair_peer::HandedOn handed;
  std::atomic<bool> queue_all{false};
  std::atomic<bool> queue_next_{false};  // the next text offered goes on the channel

 private:
  std::uint64_t queued_ = 0;  // the reading thread's only
  std::atomic<std::uint64_t> routed_{0};
};

// A connection over a socket pair whose texts are split as SplitRouting says.
struct SplitReading {
  explicit SplitReading(std::chrono::milliseconds write_limit = 5s)
      : opened(pair.ours, nullptr, write_limit, split.handler()) {}
  Pair pair = socket_pair();
  SplitRouting split;
  Opened opened;
};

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

// A caller that claims the reading before it sends: a reply that comes back
// before the caller reads still wakes no one but that caller. A claim that
// is dropped unread gives the socket back to the dispatch thread, which
// reads what waits there at once.
TEST(CallerReading, AClaimedReplyIsLeftToItsCallerUntilTheClaimGoesBack) {
  Reading r;
  ASSERT_NE(r.opened.connection, nullptr);
  std::this_thread::sleep_for(50ms);
  {
    ReadingClaim claim(*r.opened.connection);
    ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "reply")));
    std::this_thread::sleep_for(20ms);  // the reply waits in the socket
    EXPECT_EQ(r.handed.texts().size(), 0u) << "the dispatch thread took the claimed reply";
    EXPECT_EQ(read_while_waiting(*r.opened.connection, claim, [&] { return r.handed.has("reply"); },
                                 Clock::now() + 5s),
              ReadOutcome::Arrived);
    EXPECT_FALSE(claim.held()) << "the reading gives the claim back";
  }
  EXPECT_EQ(r.handed.thread_of("reply"), std::this_thread::get_id());
  {
    ReadingClaim claim(*r.opened.connection);  // and then no reading
    ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "pushed")));
  }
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
              ReadOutcome::NotRead);
    auto last = r.opened.next();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->kind, TransportMessage::Kind::Shutdown);
    ::close(r.pair.theirs);
  }
  {
    // Claimed, then found already there: the claim still goes back, and the
    // dispatch thread reads what comes next.
    Reading r;
    ASSERT_NE(r.opened.connection, nullptr);
    ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "reply")));
    ASSERT_TRUE(r.handed.wait_count(1));
    ReadingClaim claim(*r.opened.connection);
    EXPECT_EQ(read_while_waiting(*r.opened.connection, claim, [&] { return r.handed.has("reply"); },
                                 Clock::now() + 5s),
              ReadOutcome::Arrived);
    EXPECT_FALSE(claim.held());
    ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "next")));
    EXPECT_TRUE(r.handed.wait_count(2)) << "nobody read after the claim";
    ::close(r.pair.theirs);
  }
}

// The caller's reply was read by the dispatch thread and queued for the
// router just before the caller took the reading; the caller finds nothing
// to read and sleeps in its poll. The router, handing the reply on, wakes it:
// nothing else comes to wake it before its deadline.
TEST(CallerReading, AReplyHandedOnByTheRouterWakesTheCallerInItsPoll) {
  SplitReading r;
  ASSERT_NE(r.opened.connection, nullptr);
  r.split.queue_all = true;
  ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "reply")));
  std::this_thread::sleep_for(50ms);  // the dispatch thread has queued it
  std::atomic<bool> stop{false};
  std::thread router([&] {
    std::this_thread::sleep_for(100ms);  // the caller sleeps in its poll by then
    r.split.route(*r.opened.rx, *r.opened.connection, stop);
  });
  Joined joined{router};
  const auto started = Clock::now();
  EXPECT_EQ(read_while_waiting(*r.opened.connection, [&] { return r.split.handed.has("reply"); },
                               started + 10s),
            ReadOutcome::Arrived);
  EXPECT_LT(Clock::now() - started, 5s) << "the caller slept on after its reply was handed on";
  stop = true;
  router.join();
  ::close(r.pair.theirs);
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
  ReadingClaim claim(*r.opened.connection);
  EXPECT_EQ(read_while_waiting(*r.opened.connection, claim, [&] { return r.handed.has("second"); },
                               Clock::now() + 5s),
            ReadOutcome::NotRead);
  EXPECT_LT(Clock::now() - started, 1s);
  EXPECT_FALSE(claim.held()) << "a caller that only waits holds no claim";
  ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "second") + server_frame(0x1, "first")));
  first.join();
  EXPECT_EQ(r.handed.texts(), (std::vector<std::string>{"second", "first"}));
  // Both gone: the dispatch thread reads again.
  ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "later")));
  EXPECT_TRUE(r.handed.wait_count(3));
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

// The peer pushes numbered texts at its own pace while three callers, on
// threads of their own, each claim the reading, send a request and read for
// its reply in turn, and the texts are split between the reading thread
// and a router thread at random (as bursts and a router that lags behind
// split them): the reading passes between the callers, the dispatch thread
// and the router hundreds of times, replies are handed on by whichever
// thread routes them, often while their caller sleeps in its poll. Every
// push is handed on exactly once and in order, every reply reaches its
// caller, and no call waits for anything but its reply (a lost wake-up
// would leave it waiting until its deadline).
TEST(CallerReading, TheHandOverLosesRepeatsAndReordersNothing) {
  constexpr int kCallers = 3;
  constexpr int kCalls = 150;
  constexpr int kPushes = 3000;
  SplitReading r(10s);
  ASSERT_NE(r.opened.connection, nullptr);
  std::mutex write_mutex;  // the pusher and the echo share the peer's socket
  std::atomic<bool> stop{false};
  // However the test ends, the helper threads stop before they are joined.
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
  std::thread router([&] { r.split.route(*r.opened.rx, *r.opened.connection, stop); });
  Joined router_joined{router};
  // Now and then the next text goes to the router whatever its place.
  std::thread splitter([&] {
    std::minstd_rand random(7);
    while (!stop) {
      r.split.queue_next_ = random() % 3 == 0;
      std::this_thread::sleep_for(std::chrono::microseconds(20 + random() % 200));
    }
  });
  Joined splitter_joined{splitter};
  Stop stop_first{stop};  // destroyed before the threads are joined

  std::atomic<int> read_by_caller{0};
  std::vector<std::thread> callers;
  std::vector<std::string> failures(kCallers);
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      for (int call = 0; call < kCalls && failures[c].empty(); ++call) {
        const std::string request = fmt::format("reply {} {}", c, call);
        ReadingClaim claim(*r.opened.connection);  // before the request goes out, as the connector does
        if (!send_message(*r.opened.connection, request, claim).ok()) {
          failures[c] = "send failed: " + request;
          return;
        }
        const auto deadline = Clock::now() + 10s;
        const ReadOutcome outcome =
            read_while_waiting(*r.opened.connection, claim, [&] { return r.split.handed.has(request); }, deadline);
        if (claim.held()) failures[c] = "the claim stayed held: " + request;
        if (outcome == ReadOutcome::TimedOut) failures[c] = "timed out: " + request;
        // Left to another reader: it hands the reply on.
        while (outcome == ReadOutcome::NotRead && !r.split.handed.has(request) && Clock::now() < deadline)
          std::this_thread::sleep_for(1ms);
        if (!r.split.handed.has(request)) failures[c] = "never handed on: " + request;
        if (r.split.handed.thread_of(request) == std::this_thread::get_id()) ++read_by_caller;
      }
    });
  }
  for (auto& caller : callers) caller.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  pusher.join();
  ASSERT_TRUE(r.split.handed.wait_count(kCallers * kCalls + kPushes));
  stop = true;
  echo.join();
  router.join();
  splitter.join();
  EXPECT_GT(read_by_caller.load(), 0) << "no caller read its own reply";
  int next_push = 0;
  std::vector<int> next_reply(kCallers, 0);
  for (const std::string& text : r.split.handed.texts()) {
    if (text.rfind("push ", 0) == 0) {
      ASSERT_EQ(text, fmt::format("push {}", next_push)) << "pushes out of order, lost or repeated";
      ++next_push;
      continue;
    }
    int c = -1;
    int call = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "reply %d %d", &c, &call), 2) << text;
    ASSERT_TRUE(c >= 0 && c < kCallers) << text;
    ASSERT_EQ(call, next_reply[c]) << "replies of one caller out of order, lost or repeated";
    ++next_reply[c];
  }
  EXPECT_EQ(next_push, kPushes);
  for (int c = 0; c < kCallers; ++c) EXPECT_EQ(next_reply[c], kCalls);
  ::close(r.pair.theirs);
}

}  // namespace
}  // namespace zelan::transport
