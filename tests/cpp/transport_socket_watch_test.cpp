// The dispatch thread's wait: data on the socket wakes it only while it is
// watched for (on Linux, where the interest can be withdrawn from a wait under
// way), giving the interest back wakes it at once when data waits, and the
// wake signal always wakes it. Over a socket pair.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "transport/socket_platform.h"
#include "transport/socket_watch.h"

namespace zelan::transport {
namespace {

using namespace std::chrono_literals;

struct Watched {
  Watched() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ours = Socket(fds[0]);
    theirs = fds[1];
    auto made_wake = WakeSignal::create();
    EXPECT_TRUE(made_wake.ok());
    wake.emplace(std::move(made_wake).value());
    auto made = SocketWatch::create(ours, *wake);
    EXPECT_TRUE(made.ok());
    watch.emplace(std::move(made).value());
  }
  ~Watched() { ::close(theirs); }
  void send_byte() { ASSERT_EQ(::send(theirs, "x", 1, 0), 1); }

  Socket ours;
  int theirs = -1;
  std::optional<WakeSignal> wake;
  std::optional<SocketWatch> watch;
};

TEST(SocketWatch, WakesForWhatIsWatchedAndTheWakeSignal) {
  Watched w;
  EXPECT_EQ(w.watch->wait(10ms), WaitOutcome::TimedOut);
  w.send_byte();
  EXPECT_EQ(w.watch->wait(1s), WaitOutcome::Ready);
  w.wake->notify();
  EXPECT_EQ(w.watch->wait(1s), WaitOutcome::Woken);  // the wake signal comes first
  w.wake->drain();
  // The socket is writable as well: watched for writing, it is ready.
  char byte = 0;
  ASSERT_EQ(::recv(w.ours.handle(), &byte, 1, 0), 1);
  w.watch->watch(WaitFor::Write);
  EXPECT_EQ(w.watch->wait(1s), WaitOutcome::Ready);
}

#if defined(__linux__)
// Withdrawn, the interest leaves a wait under way asleep while data comes;
// given back, the waiting thread wakes at once for the data already there.
TEST(SocketWatch, AWithdrawnInterestLeavesTheWaitAsleepUntilItIsGivenBack) {
  Watched w;
  w.watch->watch(std::nullopt);
  auto waited = std::async(std::launch::async, [&] { return w.watch->wait(5s); });
  std::this_thread::sleep_for(20ms);
  w.send_byte();
  EXPECT_EQ(waited.wait_for(100ms), std::future_status::timeout) << "woken by data nobody watches for";
  w.watch->watch(WaitFor::Read);
  ASSERT_EQ(waited.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(waited.get(), WaitOutcome::Ready);
  // The wake signal wakes it whatever is watched.
  w.watch->watch(std::nullopt);
  auto woken = std::async(std::launch::async, [&] { return w.watch->wait(5s); });
  w.wake->notify();
  ASSERT_EQ(woken.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(woken.get(), WaitOutcome::Woken);
}
#endif

}  // namespace
}  // namespace zelan::transport
