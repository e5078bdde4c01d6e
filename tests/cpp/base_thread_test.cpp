/*
 * Checks start_detached_thread and the thread-name helpers. A helper runs a body on a new named
 * thread and reports the full name, the platform name and the stack size back through a promise,
 * and the tests compare these with what was asked. An exception thrown inside one detached thread
 * must not stop other threads from running.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "base/thread.h"

#if defined(__linux__)
#include <pthread.h>
#endif

namespace zelan {
namespace {

struct Seen {
  std::string full;
  std::string system;
  std::size_t stack = 0;
};

Seen observe_in_thread(const std::string& name, std::size_t stack) {
  std::promise<Seen> seen;
  std::future<Seen> result = seen.get_future();
  // The body sets the promise the caller is blocked on, so the referenced promise stays in scope
  // until the thread has used it.
  Status started = start_detached_thread(name, [&seen] {
    Seen s;
    s.full = current_thread_name();
#if defined(__linux__)
    char buf[64] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    s.system = buf;
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &s.stack);
    pthread_attr_destroy(&attr);
#endif
    seen.set_value(s);
  }, stack);
  EXPECT_TRUE(started.ok());
  EXPECT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  return result.get();
}

TEST(Thread, NamedThreadKeepsFullNameAndSystemCut) {
  const Seen s = observe_in_thread("zelan_event_listener", kThreadStackSize);
  EXPECT_EQ(s.full, "zelan_event_listener");
#if defined(__linux__)
  EXPECT_EQ(s.system, "zelan_event_lis");
  EXPECT_GE(s.stack, kThreadStackSize);
#endif
  EXPECT_EQ(current_thread_name(), "");
}

TEST(Thread, SystemNameCutsAtCharacterBoundary) {
#if defined(__linux__)
  EXPECT_EQ(system_thread_name("short"), "short");
  EXPECT_EQ(system_thread_name("exactly15bytes_"), "exactly15bytes_");
  // Fourteen ASCII bytes plus a three-byte character make 17 bytes; the whole character is dropped
  // rather than split to fit the 15-byte limit.
  EXPECT_EQ(system_thread_name("abcdefghijklmn臺"), "abcdefghijklmn");  // 14 + 3 bytes
#endif
}

TEST(Thread, EscapingExceptionEndsOnlyThatThread) {
  std::promise<void> after;
  ASSERT_TRUE(start_detached_thread("thrower", [] { throw std::runtime_error("boom"); }).ok());
  ASSERT_TRUE(start_detached_thread("", [&after] { after.set_value(); }).ok());
  EXPECT_EQ(after.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace zelan
