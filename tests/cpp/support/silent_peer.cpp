/*
 * Listens on a loopback port chosen by the kernel, which getsockname reads back. An own thread
 * accepts connections until the destructor shuts the listener down. Every accepted socket is held
 * open, unanswered, until destruction, and optionally the first one gets a 101 upgrade first.
 */
#include "support/silent_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string_view>

#include "transport/http_head.h"
#include "transport/ws_handshake.h"

namespace zelan::testing {
namespace {

// Reads the request head and answers it with a valid 101.
void upgrade(int fd) {
  std::string bytes;
  char buffer[4096];
  while (!transport::find_head_end(bytes)) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  // parse_http_head reads a response, so the request line is swapped for a dummy status line to
  // parse the request's headers. A missing key gives an empty one.
  auto head = transport::parse_http_head("HTTP/1.1 000 x\r\n" + bytes.substr(bytes.find("\r\n") + 2));
  if (!head.ok()) return;
  const std::string key = head.value().header("Sec-WebSocket-Key").value_or("");
  const std::string answer =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " + transport::accept_value_for(key) + "\r\n\r\n";
  (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
}

}  // namespace

SilentPeer::SilentPeer(First first) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is left zero so bind takes a free ephemeral port.
  socklen_t len = sizeof addr;
  ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len);
  ::listen(listen_fd_, 16);
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, so port_ is set before any connection can arrive.
  thread_ = std::thread([this, first] { run(first); });
}

void SilentPeer::run(First first) {
  for (;;) {
    const int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) return;  // the listener was shut down
    // fetch_add returns the previous count, so only the connection counted as zero is upgraded.
    // The upgrade runs on this thread, delaying later accepts until it ends.
    if (accepted_.fetch_add(1) == 0 && first == First::UpgradeWebSocket) upgrade(fd);
    std::lock_guard lock(mutex_);
    held_.push_back(fd);
  }
}

// Shutting down the listener makes the blocked accept fail so run returns. The join comes before
// the closes, so no descriptor is closed while the thread may still use it.
SilentPeer::~SilentPeer() {
  ::shutdown(listen_fd_, SHUT_RDWR);
  thread_.join();
  ::close(listen_fd_);
  std::lock_guard lock(mutex_);
  for (int fd : held_) ::close(fd);
}

}  // namespace zelan::testing
