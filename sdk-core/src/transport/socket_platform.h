// The operating-system layer of the transport: TCP sockets, readiness waits
// and the wake-up signal of the dispatch thread. POSIX sockets and poll(2);
// Winsock and WSAPoll under _WIN32. Nothing else in the transport touches the
// socket API.
//
// Thread rules: a Socket is used by one thread at a time (the connection's
// socket mutex sees to that); WakeSignal::notify may be called from any thread
// while another waits on the signal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace zelan::transport {

#ifdef _WIN32
using NativeSocket = std::uintptr_t;
#else
using NativeSocket = int;
#endif

// An owned socket handle, closed on destruction.
class Socket {
 public:
  Socket() = default;
  explicit Socket(NativeSocket handle) : handle_(handle) {}
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket();

  bool valid() const;
  NativeSocket handle() const { return handle_; }

 private:
  void reset();
  NativeSocket handle_ = invalid_handle();
  static NativeSocket invalid_handle();
};

// The text of the calling thread's last socket error ("Connection refused
// (os error 111)").
std::string last_socket_error_text();

// A time limit as error texts show it: "30 s", "250 ms".
std::string limit_text(std::chrono::milliseconds limit);

// One address the resolver gave: what socket() and connect() take.
struct ResolvedAddress {
  int family = 0;
  int socktype = 0;
  int protocol = 0;
  std::string address;  // the sockaddr's bytes
};

// The system's resolver (getaddrinfo, TCP): may block as long as the system
// takes. "failed to lookup address information: {reason}" on failure.
Result<std::vector<ResolvedAddress>> system_resolve(const std::string& host, const std::string& service);

// `host` read as an address literal, without any lookup; nullopt when it is
// a name.
std::optional<std::vector<ResolvedAddress>> numeric_address(const std::string& host, const std::string& service);

// Resolves `host` and `port` (name_lookup.h) and tries the addresses in the
// resolver's order; the first TCP connection that succeeds is returned, in
// non-blocking mode. `timeout` bounds the name lookup and the connecting
// together; when it passes the error names the host and the step ("name
// resolution timed out after {limit}", "connection timed out after
// {limit}").
Result<Socket> connect_tcp(const std::string& host, std::uint16_t port,
                           std::optional<std::chrono::milliseconds> timeout = std::nullopt);

Status set_tcp_nodelay(Socket& socket);
Status set_nonblocking(Socket& socket);

// Ends both directions of the TCP connection without closing the handle, so a
// thread waiting on it wakes up and the peer sees the connection end.
void shutdown_socket(Socket& socket);

// One non-blocking transfer on a plain socket.
struct SocketIo {
  enum class Kind : std::uint8_t { Done, WouldBlock, Closed, Failed };
  Kind kind = Kind::Failed;
  std::size_t bytes = 0;   // Done: bytes moved (> 0)
  std::string error;       // Failed: the system's message
};
SocketIo socket_send(Socket& socket, const char* data, std::size_t size);
SocketIo socket_recv(Socket& socket, char* data, std::size_t size);

// A self-pipe that wakes a thread blocked in `wait_socket`. A notify that
// arrives while nobody waits makes the next wait return at once.
class WakeSignal {
 public:
  static Result<WakeSignal> create();
  WakeSignal(WakeSignal&&) noexcept = default;
  WakeSignal& operator=(WakeSignal&&) noexcept = default;
  void notify();
  // Takes every pending notification.
  void drain();
  const Socket& read_end() const { return read_end_; }

 private:
  WakeSignal() = default;
  Socket read_end_;
  Socket write_end_;
};

enum class WaitFor : std::uint8_t { Read, Write, ReadOrWrite };

// What ended a wait. `ready` also covers an error or hang-up on the socket:
// the next transfer reports it.
enum class WaitOutcome : std::uint8_t { Ready, Woken, TimedOut, Failed };

// Waits until `socket` is ready for `what`, `wake` (if given) is notified, or
// `timeout` passes (nullopt: no limit).
WaitOutcome wait_socket(const Socket& socket, WaitFor what, const WakeSignal* wake,
                        std::optional<std::chrono::milliseconds> timeout);

}  // namespace zelan::transport
