/*
 * Keeps a reusable wait on one socket plus the wake signal. On Linux, create registers both in an
 * epoll set once, watch changes only the socket's event mask, and wait reads the set. Elsewhere,
 * watch only records the interest and wait hands it to wait_socket. The socket and wake signal are
 * held by pointer and must outlive the watch.
 */
#include "transport/socket_watch.h"

#include <algorithm>
#include <cerrno>

#if defined(__linux__)
#include <sys/epoll.h>
#include <unistd.h>
#endif

namespace zelan::transport {
namespace {

// Interest 0 means none, and otherwise it is 1 plus the WaitFor value, so Read is 1, Write 2 and
// ReadOrWrite 3.
int interest_of(std::optional<WaitFor> what) { return what ? 1 + static_cast<int>(*what) : 0; }

#if defined(__linux__)
std::uint32_t epoll_events(int interest) {
  switch (interest) {
    case 1 + static_cast<int>(WaitFor::Read): return EPOLLIN;
    case 1 + static_cast<int>(WaitFor::Write): return EPOLLOUT;
    case 1 + static_cast<int>(WaitFor::ReadOrWrite): return EPOLLIN | EPOLLOUT;
    // Interest 0 registers no events, though epoll still reports errors and hang-ups on the
    // socket.
    default: return 0;
  }
}

int timeout_ms_of(std::optional<std::chrono::milliseconds> timeout) {
  if (!timeout) return -1;
  // The clamp keeps a negative count at zero and a very large one within an int.
  return static_cast<int>(std::clamp<long long>(timeout->count(), 0, 1 << 30));
}
#endif

constexpr int kRead = 1 + static_cast<int>(WaitFor::Read);

}  // namespace

#if defined(__linux__)

Result<SocketWatch> SocketWatch::create(const Socket& socket, const WakeSignal& wake) {
  const int set = ::epoll_create1(EPOLL_CLOEXEC);
  if (set < 0) return Error::message("epoll: " + last_socket_error_text());
  epoll_event on_wake{};
  on_wake.events = EPOLLIN;
  // The tags 0 and 1 let wait tell the wake end from the socket without comparing handles.
  on_wake.data.u32 = 0;
  epoll_event on_socket{};
  on_socket.events = epoll_events(kRead);
  on_socket.data.u32 = 1;
  if (::epoll_ctl(set, EPOLL_CTL_ADD, wake.read_end().handle(), &on_wake) != 0 ||
      ::epoll_ctl(set, EPOLL_CTL_ADD, socket.handle(), &on_socket) != 0) {
    Error error = Error::message("epoll: " + last_socket_error_text());
    ::close(set);
    return error;
  }
  return SocketWatch(socket, wake, set);
}

SocketWatch::~SocketWatch() {
  if (set_ >= 0) ::close(set_);
}

void SocketWatch::watch(std::optional<WaitFor> what) {
  const int interest = interest_of(what);
  // The exchange both records the new interest and skips the epoll_ctl call when the interest is
  // unchanged.
  if (interest_.exchange(interest, std::memory_order_relaxed) == interest) return;
  epoll_event on_socket{};
  on_socket.events = epoll_events(interest);
  on_socket.data.u32 = 1;
  (void)::epoll_ctl(set_, EPOLL_CTL_MOD, socket_->handle(), &on_socket);
}

WaitOutcome SocketWatch::wait(std::optional<std::chrono::milliseconds> timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
  for (;;) {
    std::optional<std::chrono::milliseconds> left;
    if (deadline) {
      // Rounded up, so epoll_wait does not return before the deadline; for example, 1.2 ms left
      // waits 2 ms.
      left = std::chrono::ceil<std::chrono::milliseconds>(std::max(Clock::duration::zero(), *deadline - Clock::now()));
    }
    epoll_event ready[2];
    const int n = ::epoll_wait(set_, ready, 2, timeout_ms_of(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return WaitOutcome::Failed;
    }
    if (n == 0) {
      if (!deadline || Clock::now() >= *deadline) return WaitOutcome::TimedOut;
      continue;
    }
    for (int i = 0; i < n; ++i) {
      // Woken takes precedence when both the wake end and the socket are ready.
      if (ready[i].data.u32 == 0) return WaitOutcome::Woken;
    }
    return WaitOutcome::Ready;
  }
}

#else

Result<SocketWatch> SocketWatch::create(const Socket& socket, const WakeSignal& wake) {
  return SocketWatch(socket, wake, NativeSocket{});
}

SocketWatch::~SocketWatch() = default;

void SocketWatch::watch(std::optional<WaitFor> what) {
  interest_.store(interest_of(what), std::memory_order_relaxed);
}

WaitOutcome SocketWatch::wait(std::optional<std::chrono::milliseconds> timeout) {
  const int interest = interest_.load(std::memory_order_relaxed);
  // Without an interest the socket is still looked at for reading: this
  // platform cannot leave it out of a wait already under way either.
  const WaitFor what = interest == 0 ? WaitFor::Read : static_cast<WaitFor>(interest - 1);
  return wait_socket(*socket_, what, wake_, timeout);
}

#endif

// The interest starts as Read, matching the events create registers for the socket.
SocketWatch::SocketWatch(const Socket& socket, const WakeSignal& wake, NativeSocket set)
    : socket_(&socket), wake_(&wake), set_(set), interest_(kRead) {}

SocketWatch::SocketWatch(SocketWatch&& other) noexcept
    : socket_(other.socket_),
      wake_(other.wake_),
      set_(other.set_),
      interest_(other.interest_.load(std::memory_order_relaxed)) {
#if defined(__linux__)
  // The source gives up the epoll set, so only the new watch's destructor closes it.
  other.set_ = -1;
#endif
}

}  // namespace zelan::transport
