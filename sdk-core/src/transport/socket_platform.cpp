/*
 * Wraps the platform socket API behind one set of calls: small helpers for error codes, closing,
 * send flags and poll are defined once for Winsock and once for POSIX, and everything below them
 * uses only those helpers. connect_tcp gets its addresses from resolve_within, which comes back
 * here through numeric_address or system_resolve, then connects without blocking and waits with
 * wait_socket. WakeSignal is a connected socket pair whose read end wait_socket can poll next to
 * the data socket.
 */
#include "transport/socket_platform.h"

#include "transport/name_lookup.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace zelan::transport {
namespace {

#ifdef _WIN32
using RawSocket = SOCKET;
#else
using RawSocket = int;
#endif
// Handles are stored as NativeSocket and cast back to the platform type only at each API call.
RawSocket raw(NativeSocket handle) { return static_cast<RawSocket>(handle); }

#ifdef _WIN32
int last_error_code() { return WSAGetLastError(); }
bool is_would_block(int code) { return code == WSAEWOULDBLOCK; }
bool is_interrupted(int code) { return code == WSAEINTR; }
bool is_connect_pending(int code) { return code == WSAEWOULDBLOCK || code == WSAEINPROGRESS; }
using socklen_type = int;
// FormatMessageA ends the system text with a line break, which is stripped here so the code
// follows on the same line.
std::string error_text(int code) {
  char buffer[512] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 static_cast<DWORD>(code), 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text + " (os error " + std::to_string(code) + ")";
}
void close_handle(NativeSocket handle) { closesocket(raw(handle)); }
constexpr int kSendFlags = 0;
using PollFd = WSAPOLLFD;
int poll_fds(PollFd* fds, unsigned long count, int timeout_ms) { return WSAPoll(fds, count, timeout_ms); }

// Winsock needs starting once per process before the first socket call.
void ensure_winsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}
#else
int last_error_code() { return errno; }
bool is_would_block(int code) { return code == EAGAIN || code == EWOULDBLOCK; }
bool is_interrupted(int code) { return code == EINTR; }
bool is_connect_pending(int code) { return code == EINPROGRESS; }
using socklen_type = socklen_t;
std::string error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}
void close_handle(NativeSocket handle) { ::close(handle); }
#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;  // a closed peer is an error, not SIGPIPE
#else
constexpr int kSendFlags = 0;
#endif
using PollFd = pollfd;
int poll_fds(PollFd* fds, unsigned long count, int timeout_ms) {
  return ::poll(fds, static_cast<nfds_t>(count), timeout_ms);
}
void ensure_winsock() {}
#endif

// The text comes from the thread's last error, so this must be called right after the failing
// call, before anything else can overwrite errno or WSAGetLastError.
Error os_error(std::string_view what) {
  return Error::message(std::string(what) + ": " + last_socket_error_text());
}

#ifdef _WIN32
// Winsock has no socketpair: a connected loopback TCP pair serves instead.
Result<std::pair<Socket, Socket>> socket_pair() {
  ensure_winsock();
  Socket listener(static_cast<NativeSocket>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)));
  if (!listener.valid()) return os_error("wake signal");
  // Port zero lets the system pick a free loopback port; getsockname then writes the chosen port
  // back into addr, so the connect below reaches this listener.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  if (::bind(raw(listener.handle()), reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      ::getsockname(raw(listener.handle()), reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      ::listen(raw(listener.handle()), 1) != 0) {
    return os_error("wake signal");
  }
  // A blocking connect completes against the backlog of one before accept is called; the listener
  // is closed when this function returns, leaving only the connected pair.
  Socket writer(static_cast<NativeSocket>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)));
  if (!writer.valid() ||
      ::connect(raw(writer.handle()), reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    return os_error("wake signal");
  }
  Socket reader(static_cast<NativeSocket>(::accept(raw(listener.handle()), nullptr, nullptr)));
  if (!reader.valid()) return os_error("wake signal");
  return std::make_pair(std::move(reader), std::move(writer));
}
#else
Result<std::pair<Socket, Socket>> socket_pair() {
  int fds[2];
  // fds[0] becomes the read end and fds[1] the write end, as WakeSignal::create takes them.
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return os_error("wake signal");
  return std::make_pair(Socket(fds[0]), Socket(fds[1]));
}
#endif

// One transfer moves at most INT_MAX bytes (Winsock takes an int).
int io_size(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT_MAX)); }

short poll_events(WaitFor what) {
  switch (what) {
    case WaitFor::Read: return POLLIN;
    case WaitFor::Write: return POLLOUT;
    case WaitFor::ReadOrWrite: break;
  }
  return POLLIN | POLLOUT;
}

}  // namespace

// ---------------------------------------------------------------- Socket

NativeSocket Socket::invalid_handle() {
#ifdef _WIN32
  return static_cast<NativeSocket>(INVALID_SOCKET);
#else
  return -1;
#endif
}

Socket::Socket(Socket&& other) noexcept : handle_(std::exchange(other.handle_, invalid_handle())) {}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    // The old handle is closed first; the self-check keeps a self-move from closing the handle it
    // would then keep.
    reset();
    handle_ = std::exchange(other.handle_, invalid_handle());
  }
  return *this;
}

Socket::~Socket() { reset(); }

bool Socket::valid() const { return handle_ != invalid_handle(); }

void Socket::reset() {
  if (valid()) close_handle(handle_);
  handle_ = invalid_handle();
}

std::string last_socket_error_text() { return error_text(last_error_code()); }

// Whole seconds print in seconds and anything else in milliseconds: 30000 gives "30 s", 250 gives
// "250 ms", 1500 gives "1500 ms" and 0 gives "0 s".
std::string limit_text(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
  return std::to_string(limit.count()) + " ms";
}

// ---------------------------------------------------------------- connecting

namespace {

Result<std::vector<ResolvedAddress>> lookup(const std::string& host, const std::string& service,
                                            int flags) {
  ensure_winsock();
  // AF_UNSPEC returns IPv4 and IPv6 addresses alike, in getaddrinfo's order, and connect_tcp tries
  // them in that order.
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = flags;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  // getaddrinfo reports failure through its return code, not errno or WSAGetLastError, so the text
  // comes from that code.
  if (rc != 0) {
#ifdef _WIN32
    return Error::message("failed to lookup address information: " + error_text(rc));
#else
    return Error::message(std::string("failed to lookup address information: ") + gai_strerror(rc));
#endif
  }
  // From here the list is freed on every return, including when a push_back throws.
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(found, ::freeaddrinfo);
  std::vector<ResolvedAddress> out;
  for (addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
    // The sockaddr is copied as raw bytes with its length, so each ResolvedAddress outlives the
    // list and can go straight back to connect.
    out.push_back(ResolvedAddress{ai->ai_family, ai->ai_socktype, ai->ai_protocol,
                                  std::string(reinterpret_cast<const char*>(ai->ai_addr), ai->ai_addrlen)});
  }
  return out;
}

}  // namespace

Result<std::vector<ResolvedAddress>> system_resolve(const std::string& host, const std::string& service) {
  return lookup(host, service, 0);
}

std::optional<std::vector<ResolvedAddress>> numeric_address(const std::string& host, const std::string& service) {
  // With both numeric flags getaddrinfo refuses any name instead of asking the resolver, so any
  // failure means host is not a literal and the caller goes on to a real lookup.
  auto found = lookup(host, service, AI_NUMERICHOST | AI_NUMERICSERV);
  if (!found.ok()) return std::nullopt;
  return std::move(found).value();
}

Result<Socket> connect_tcp(const std::string& host, std::uint16_t port,
                           std::optional<std::chrono::milliseconds> timeout) {
  using Clock = std::chrono::steady_clock;
  // The deadline is taken before resolving, so the name lookup and every connect attempt share one
  // budget; without a timeout it is never read.
  const Clock::time_point deadline = Clock::now() + timeout.value_or(std::chrono::milliseconds(0));
  std::string service = std::to_string(port);
  ZELAN_ASSIGN_OR_RETURN(
      std::vector<ResolvedAddress> addresses,
      resolve_within(host, service, timeout ? std::optional<Clock::time_point>(deadline) : std::nullopt,
                     timeout.value_or(std::chrono::milliseconds(0))));
  // Each failing address overwrites this, so the final error names the last address's cause; an
  // empty address list keeps this text.
  std::string last_error = "no address to connect to";
  for (const ResolvedAddress& ai : addresses) {
    Socket candidate(static_cast<NativeSocket>(::socket(ai.family, ai.socktype, ai.protocol)));
    if (!candidate.valid()) {
      last_error = last_socket_error_text();
      continue;
    }
#ifdef SO_NOSIGPIPE
    // Where the platform offers SO_NOSIGPIPE, a send to a closed peer on this socket fails with an
    // error instead of raising SIGPIPE.
    int one = 1;
    ::setsockopt(candidate.handle(), SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    // Non-blocking from the start, so that the connect can be waited out
    // within the deadline.
    if (Status nb = set_nonblocking(candidate); !nb) return std::move(nb).error();
    int connected;
    do {
      connected = ::connect(raw(candidate.handle()), reinterpret_cast<const sockaddr*>(ai.address.data()),
                            static_cast<socklen_type>(ai.address.size()));
    } while (connected != 0 && is_interrupted(last_error_code()));
    if (connected == 0) return candidate;
    // Any code other than "in progress" is a failure for this address alone, so the next address
    // is tried.
    if (!is_connect_pending(last_error_code())) {
      last_error = last_socket_error_text();
      continue;
    }
    std::optional<std::chrono::milliseconds> left;
    if (timeout) {
      // The remaining time is floored at zero, so a spent deadline polls once without waiting; for
      // example, a 5000 ms timeout with 4200 ms used on resolution leaves 800 ms.
      left = std::max(std::chrono::milliseconds(0),
                      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    }
    WaitOutcome outcome = wait_socket(candidate, WaitFor::Write, nullptr, left);
    // A timeout ends the whole attempt instead of moving on, since the shared deadline has passed
    // for every later address too.
    if (outcome == WaitOutcome::TimedOut) {
      return Error::message("Unable to connect to " + host + ":" + service +
                            ": connection timed out after " + limit_text(*timeout));
    }
    if (outcome == WaitOutcome::Failed) {
      last_error = last_socket_error_text();
      continue;
    }
    // Writability only shows that the connect has ended; SO_ERROR holds whether it succeeded, zero
    // meaning connected and anything else being the connect's own error code.
    int so_error = 0;
    socklen_type length = sizeof so_error;
    if (::getsockopt(raw(candidate.handle()), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so_error),
                     &length) != 0) {
      last_error = last_socket_error_text();
      continue;
    }
    if (so_error == 0) return candidate;
    last_error = error_text(so_error);
  }
  return Error::message("Unable to connect to " + host + ":" + service + ": " + last_error);
}

Status set_tcp_nodelay(Socket& socket) {
  int one = 1;
  if (::setsockopt(raw(socket.handle()), IPPROTO_TCP, TCP_NODELAY,
                   reinterpret_cast<const char*>(&one), sizeof one) != 0) {
    return os_error("TCP_NODELAY");
  }
  return {};
}

Status set_nonblocking(Socket& socket) {
#ifdef _WIN32
  u_long on = 1;
  if (ioctlsocket(raw(socket.handle()), FIONBIO, &on) != 0) return os_error("non-blocking mode");
#else
  int flags = ::fcntl(socket.handle(), F_GETFL, 0);
  if (flags < 0 || ::fcntl(socket.handle(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return os_error("non-blocking mode");
  }
#endif
  return {};
}

void shutdown_socket(Socket& socket) {
  if (!socket.valid()) return;
#ifdef _WIN32
  ::shutdown(raw(socket.handle()), SD_BOTH);
#else
  ::shutdown(socket.handle(), SHUT_RDWR);
#endif
}

// ---------------------------------------------------------------- transfers

SocketIo socket_send(Socket& socket, const char* data, std::size_t size) {
  // Interrupted calls are retried, and a would-block is reported rather than waited out. At most
  // io_size bytes go per call, so Done may report fewer bytes than size.
  for (;;) {
    auto sent = ::send(raw(socket.handle()), data, io_size(size), kSendFlags);
    if (sent > 0) return {SocketIo::Kind::Done, static_cast<std::size_t>(sent), {}};
    if (sent == 0) return {SocketIo::Kind::WouldBlock, 0, {}};
    int code = last_error_code();
    if (is_interrupted(code)) continue;
    if (is_would_block(code)) return {SocketIo::Kind::WouldBlock, 0, {}};
    return {SocketIo::Kind::Failed, 0, error_text(code)};
  }
}

SocketIo socket_recv(Socket& socket, char* data, std::size_t size) {
  for (;;) {
    auto got = ::recv(raw(socket.handle()), data, io_size(size), 0);
    if (got > 0) return {SocketIo::Kind::Done, static_cast<std::size_t>(got), {}};
    if (got == 0) return {SocketIo::Kind::Closed, 0, {}};
    int code = last_error_code();
    if (is_interrupted(code)) continue;
    if (is_would_block(code)) return {SocketIo::Kind::WouldBlock, 0, {}};
    return {SocketIo::Kind::Failed, 0, error_text(code)};
  }
}

// ---------------------------------------------------------------- waking

Result<WakeSignal> WakeSignal::create() {
  ZELAN_ASSIGN_OR_RETURN(auto pair, socket_pair());
  WakeSignal signal;
  signal.read_end_ = std::move(pair.first);
  signal.write_end_ = std::move(pair.second);
  // With both ends non-blocking, notify cannot stall on a full buffer, and drain stops with
  // WouldBlock on an empty one instead of blocking.
  ZELAN_RETURN_IF_ERROR(set_nonblocking(signal.read_end_));
  ZELAN_RETURN_IF_ERROR(set_nonblocking(signal.write_end_));
  return signal;
}

void WakeSignal::notify() {
  char byte = 1;
  // A full pipe already holds a pending wake-up: nothing is lost.
  (void)socket_send(write_end_, &byte, 1);
}

// Reads 64 bytes at a time until recv stops returning Done, so any number of notifications
// collapse into one wake-up.
void WakeSignal::drain() {
  char buffer[64];
  while (socket_recv(read_end_, buffer, sizeof buffer).kind == SocketIo::Kind::Done) {
  }
}

namespace {

// One poll of `socket` (and `wake`) for at most `timeout_ms` (-1: no limit).
// Absent when nothing was ready in time.
std::optional<WaitOutcome> poll_once(const Socket& socket, WaitFor what, const WakeSignal* wake,
                                     int timeout_ms) {
  // fds[1] is filled only when a wake signal is given, and count keeps poll from looking at it
  // otherwise.
  PollFd fds[2] = {};
  fds[0].fd = static_cast<decltype(fds[0].fd)>(socket.handle());
  fds[0].events = poll_events(what);
  unsigned long count = 1;
  if (wake != nullptr) {
    fds[1].fd = static_cast<decltype(fds[1].fd)>(wake->read_end().handle());
    fds[1].events = POLLIN;
    count = 2;
  }
  int rc = poll_fds(fds, count, timeout_ms);
  if (rc < 0) {
    // An interrupted poll counts as nothing ready, so wait_socket polls again with the time left.
    if (is_interrupted(last_error_code())) return std::nullopt;
    return WaitOutcome::Failed;
  }
  // The wake end is checked first, so a notify wins when both are ready; POLLERR or POLLHUP on the
  // socket also land in revents and count as Ready.
  if (count == 2 && fds[1].revents != 0) return WaitOutcome::Woken;
  if (fds[0].revents != 0) return WaitOutcome::Ready;
  return std::nullopt;
}

}  // namespace

WaitOutcome wait_socket(const Socket& socket, WaitFor what, const WakeSignal* wake,
                        std::optional<std::chrono::milliseconds> timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
  for (;;) {
    int timeout_ms = -1;
    if (deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      // duration_cast truncates, so one millisecond is added to keep poll from waking just before
      // the deadline: 2.7 ms left becomes 2, then 3. The 2^30 cap keeps the value within an int.
      timeout_ms = left.count() < 0 ? 0 : static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30));
    }
    if (auto outcome = poll_once(socket, what, wake, timeout_ms)) return *outcome;
    if (deadline && Clock::now() >= *deadline) return WaitOutcome::TimedOut;
  }
}

}  // namespace zelan::transport
