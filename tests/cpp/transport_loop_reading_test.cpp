// An event loop's thread reads the connection while its loop sleeps: data
// then wakes that loop alone (its readiness handle polls readable, and the
// dispatch thread stays asleep), it hands the texts on itself, in frame
// order with everything the dispatch thread hands on, and a loop that says
// it sleeps but does not read never leaves the connection unanswered. Over
// a socket pair with a peer of the test's own; the test's thread plays the
// loop.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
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

// Whether `handle` polls readable within `timeout`.
bool readable(NativeSocket handle, std::chrono::milliseconds timeout) {
  pollfd p{handle, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(timeout.count())) == 1 && (p.revents & POLLIN) != 0;
}

// Starts the loop's reading, and lets the dispatch thread's turn that the
// start wakes end (a turn of that thread reads whatever is there).
std::unique_ptr<LoopReading> start_reading(Reading& r) {
  auto started = LoopReading::start(r.opened.connection);
  EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.error().display());
  std::this_thread::sleep_for(20ms);
  return started.ok() ? std::move(started).value() : nullptr;
}

// Reads the client's frames on a thread of its own until `seen(frame)`;
// true when that came within `limit`.
bool peer_sees(Reading& r, const std::function<bool(const ClientFrame&)>& seen, std::chrono::milliseconds limit) {
  std::atomic<bool> stop{false};
  std::atomic<bool> found{false};
  std::thread peer([&] {
    read_client_frames(r.pair.theirs, stop, [&](ClientFrame& frame) {
      if (seen(frame)) found = true;
      return !found;
    });
  });
  for (auto waited = 0ms; waited < limit && !found; waited += 10ms) std::this_thread::sleep_for(10ms);
  stop = true;
  peer.join();
  return found;
}

// A connection whose loop reading has started and whose loop sleeps.
struct SleepingLoop {
  explicit SleepingLoop(std::chrono::milliseconds write_limit = 5s) : r(write_limit) {
    if (r.opened.connection == nullptr) return;
    std::this_thread::sleep_for(50ms);  // the dispatch thread's first turn is over
    loop = start_reading(r);
    if (loop) loop->loop_sleeps(true);
  }
  Reading r;
  std::unique_ptr<LoopReading> loop;
};

// While the loop sleeps, a push wakes it through its readiness handle, the
// dispatch thread leaves it alone, and the loop hands it on on its own
// thread; once the loop is awake, the dispatch thread reads again.
TEST(LoopReading, WhatComesWhileTheLoopSleepsIsTheLoopsToRead) {
  Reading r;
  ASSERT_NE(r.opened.connection, nullptr);
  std::this_thread::sleep_for(50ms);  // the dispatch thread's first turn is over
  auto loop = start_reading(r);
  ASSERT_NE(loop, nullptr);
  EXPECT_FALSE(readable(loop->readiness(), 0ms));

  loop->loop_sleeps(true);
  ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "push 1") + server_frame(0x1, "push 2")));
  ASSERT_TRUE(readable(loop->readiness(), 5000ms));
  std::this_thread::sleep_for(20ms);  // the pushes wait in the socket
  EXPECT_TRUE(r.handed.texts().empty()) << "the dispatch thread read while the loop slept";
  loop->read_ready();
  EXPECT_EQ(r.handed.texts(), (std::vector<std::string>{"push 1", "push 2"}));
  EXPECT_EQ(r.handed.thread_of("push 1"), std::this_thread::get_id());
  EXPECT_FALSE(readable(loop->readiness(), 0ms));

  loop->loop_sleeps(false);
  ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "push 3")));
  ASSERT_TRUE(r.handed.wait_count(3));
  EXPECT_NE(r.handed.thread_of("push 3"), std::this_thread::get_id());

  // Released while it sleeps, the reading gives the socket back first.
  loop->loop_sleeps(true);
  loop.reset();
  ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x1, "push 4")));
  EXPECT_TRUE(r.handed.wait_count(4));
  ::close(r.pair.theirs);
}

// A loop that says it sleeps but is busy (a long callback of its poll
// phase) and never reads: the dispatch thread still answers the peer's
// Ping, within the second it allows such a loop.
TEST(LoopReading, ALoopThatDoesNotReadStillHasThePeersPingAnswered) {
  SleepingLoop sleeping;
  ASSERT_NE(sleeping.loop, nullptr);
  Reading& r = sleeping.r;
  ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x9, "are you there")));
  EXPECT_TRUE(peer_sees(
      r, [](const ClientFrame& f) { return f.opcode == 0xA && f.payload == "are you there"; }, 3000ms))
      << "no Pong within 3 s while the loop was said to sleep";
  ::close(r.pair.theirs);
}

// A frame too large for the socket, sent while the loop sleeps: the loop
// watches only for data, so the dispatch thread must still watch for room
// and write the rest.
TEST(LoopReading, AFrameQueuedWhileTheLoopSleepsIsWritten) {
  SleepingLoop sleeping(10s);
  ASSERT_NE(sleeping.loop, nullptr);
  Reading& r = sleeping.r;
  const std::string large(8u << 20, 'x');
  ASSERT_TRUE(send_message(*r.opened.connection, large).ok());
  EXPECT_TRUE(peer_sees(r, [&](const ClientFrame& f) { return f.payload == large; }, 5000ms));
  ::close(r.pair.theirs);
}

// The peer closes while the loop sleeps: the loop reads its Close, which
// ends the connection (the dispatch thread still sends Shutdown), the
// readiness handle stays valid and goes quiet for good, and no new reading
// starts on the ended connection.
TEST(LoopReading, TheEndOfTheConnectionLeavesTheReadinessHandleQuiet) {
  SleepingLoop sleeping;
  ASSERT_NE(sleeping.loop, nullptr);
  Reading& r = sleeping.r;
  LoopReading* loop = sleeping.loop.get();
  ASSERT_TRUE(write_fully(r.pair.theirs, server_frame(0x8, "")));
  ASSERT_TRUE(readable(loop->readiness(), 5000ms));
  loop->read_ready();
  auto last = r.opened.next();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->kind, TransportMessage::Kind::Shutdown);
  EXPECT_FALSE(readable(loop->readiness(), 50ms));
  loop->read_ready();  // nothing to read, nothing happens
  EXPECT_FALSE(LoopReading::start(r.opened.connection).ok());
  ::close(r.pair.theirs);
}

// The peer pushes numbered texts at its own pace while the loop sleeps and
// wakes hundreds of times, reading when its handle says so: the reading
// passes between the loop and the dispatch thread, and every push is
// handed on exactly once and in order, some by each.
TEST(LoopReading, TheHandOverLosesRepeatsAndReordersNothing) {
  constexpr int kPushes = 3000;
  Reading r(10s);
  ASSERT_NE(r.opened.connection, nullptr);
  auto loop = start_reading(r);
  ASSERT_NE(loop, nullptr);
  std::atomic<bool> stop{false};
  std::thread pusher([&] {
    for (int i = 0; i < kPushes && !stop; ++i) {
      if (!write_fully(r.pair.theirs, server_frame(0x1, fmt::format("push {}", i)))) return;
      if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50 + (i * 37) % 300));
    }
  });
  Joined joined{pusher};
  for (int turn = 0; turn < 100000 && r.handed.texts().size() < kPushes; ++turn) {
    loop->loop_sleeps(true);
    if (readable(loop->readiness(), 2ms)) loop->read_ready();
    loop->loop_sleeps(false);
    // The loop runs something else now and then.
    if (turn % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100 + (turn * 53) % 400));
  }
  stop = true;
  pusher.join();
  ASSERT_TRUE(r.handed.wait_count(kPushes));
  int by_loop = 0;
  int next = 0;
  for (const std::string& text : r.handed.texts()) {
    ASSERT_EQ(text, fmt::format("push {}", next)) << "pushes out of order, lost or repeated";
    by_loop += r.handed.thread_of(text) == std::this_thread::get_id() ? 1 : 0;
    ++next;
  }
  EXPECT_EQ(next, kPushes);
  EXPECT_GT(by_loop, 0) << "the loop read nothing";
  EXPECT_LT(by_loop, kPushes) << "the dispatch thread read nothing";
  loop.reset();
  ::close(r.pair.theirs);
}

}  // namespace
}  // namespace zelan::transport
