// SocketWatch: the dispatch thread's wait on its socket and its wake-up
// signal, with an interest in the socket that the thread holding the
// connection's reading role may change without waking the waiting thread.
//
// A caller that reads its own reply withdraws the dispatch thread's interest
// while it reads, so that the reply wakes the caller alone, and gives it
// back when it is done: a socket with data waiting then wakes the dispatch
// thread at once. On Linux this is an epoll set of the two; elsewhere a poll
// of both, where a withdrawn interest still wakes the waiting thread (it then
// finds the reading role taken and waits for it: slower, the same outcome).
// Errors and hang-ups on the socket always wake the waiting thread.
//
// Thread rules: `wait` on one thread at a time; `watch` from any thread (the
// reading role's holder, in practice).
#pragma once

#include <atomic>
#include <chrono>
#include <optional>

#include "base/result.h"
#include "transport/socket_platform.h"

namespace zelan::transport {

class SocketWatch {
 public:
  // Watches `socket` for reading and `wake` always. Both outlive the watch.
  static Result<SocketWatch> create(const Socket& socket, const WakeSignal& wake);
  SocketWatch(SocketWatch&&) noexcept;
  SocketWatch& operator=(SocketWatch&&) = delete;
  SocketWatch(const SocketWatch&) = delete;
  ~SocketWatch();

  // What the next waits watch the socket for (nullopt: nothing but errors
  // and hang-ups). Takes effect at once, for a wait already under way too.
  void watch(std::optional<WaitFor> what);

  // Waits until the socket is ready for what is watched, the wake signal
  // is notified, or `timeout` passes (nullopt: no limit). The wake signal
  // comes first when both are ready (as in wait_socket).
  WaitOutcome wait(std::optional<std::chrono::milliseconds> timeout);

 private:
  SocketWatch(const Socket& socket, const WakeSignal& wake, NativeSocket set);
  const Socket* socket_;
  const WakeSignal* wake_;
  NativeSocket set_;  // the epoll set (Linux), else unused
  // The interest (0 none, else 1 + WaitFor), for the poll fallback and to
  // skip changes that change nothing.
  std::atomic<int> interest_;
};

}  // namespace zelan::transport
