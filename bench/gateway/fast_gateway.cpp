// The bench gateway: a gateway stand-in that answers each order at once, so
// that the round-trip rows of `npm run bench` measure the client's road and
// not the sandbox's JavaScript work per request. Both the floor client and
// the SDK talk to it in those rows.
//
//   zelan_bench_gateway <config.json>
//
// It listens on 127.0.0.1 only, on two ephemeral ports: one TLS (the
// sandbox's "localhost" certificate) and one plain, and prints
// "ready <tls port> <plain port>". Each WebSocket connection it accepts gets
// a plain WebSocket connection of its own to the sandbox gateway
// (config "upstreamPort", the sandbox's ws listener). Every frame is passed
// on as it is, both ways (logins, heartbeats, queries, pushes), except a
// client's text whose header's "_oprn" is the config's "orderOprn": the first
// such request of a connection goes on to the sandbox, whose reply becomes
// the connection's template; every later one is answered at once with the
// template's bytes, the request's "_requestID" put in. Nothing is parsed
// beyond finding those two header members (bench/gateway/order_reply.h).
//
// A connection's thread stays awake (polls without sleeping) for the config's
// "awakeMicroseconds" after the last bytes it read (default 0: it sleeps in
// poll() whenever nothing is there). A gateway on another machine is awake
// when a request lands; one asleep on this machine is woken by the client's
// own send, which then pays for that wake-up (on a virtual machine, an
// interrupt to another core costs some 10 µs) inside its system call, unless
// the scheduler happens to put the gateway's thread on the client's core.
//
// Commands on standard input, one per line:
//   last     answers "last <JSON string of the last order request, or null>"
//   counts   answers "counts <orders answered here> <orders passed on>"
//   quit     exits (as does the end of standard input)
// It also exits by itself after the config's "lifetimeSeconds" (default
// 3600). Threads: the main one reads commands; one accepts per listener; one
// per connection serves both of its sockets with poll().
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>

#include "../native_handles.h"
#include "order_reply.h"

namespace {

using Json = nlohmann::json;
using zelan_bench::FrameRead;
using zelan_bench::FrameView;

using namespace zelan_bench;  // NOLINT: the bench programs' shared helpers

struct Config {
  std::string upstream_port;
  std::string order_oprn;
  std::chrono::microseconds awake{0};
};

// What the command reader reports; shared by the connection threads.
std::mutex g_last_mutex;
std::string g_last_order;
bool g_have_last = false;
std::atomic<std::uint64_t> g_answered{0};
std::atomic<std::uint64_t> g_passed_on{0};


void no_delay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void non_blocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

// One side of a connection: a socket, with TLS when `ssl` is set. Blocking
// until `go_non_blocking`; after it, reads take what is there and writes
// wait (poll, 10 s at most) for room.
class Stream {
 public:
  Stream(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  int fd() const { return fd_.get(); }
  bool tls() const { return ssl_ != nullptr; }
  // Bytes TLS has decrypted and not handed out yet (a poll would not see them).
  bool has_pending() const { return ssl_ && SSL_pending(ssl_.get()) > 0; }
  void go_non_blocking() {
    non_blocking(fd_.get());
    blocking_ = false;
  }

  // Appends what there is to `in`: true when something came or nothing is
  // there yet, false when the peer closed or the link failed.
  bool read_some(std::string& in) {
    char chunk[65536];
    for (;;) {
      if (ssl_) {
        const int n = SSL_read(ssl_.get(), chunk, sizeof chunk);
        if (n > 0) {
          in.append(chunk, static_cast<std::size_t>(n));
          if (blocking_) return true;
          continue;
        }
        const int e = SSL_get_error(ssl_.get(), n);
        return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE;
      }
      const ssize_t n = ::recv(fd_.get(), chunk, sizeof chunk, 0);
      if (n > 0) {
        in.append(chunk, static_cast<std::size_t>(n));
        if (blocking_) return true;
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
      return false;
    }
  }

  bool write_all(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      short wait_for = POLLOUT;
      if (ssl_) {
        const int n = SSL_write(ssl_.get(), bytes.data() + done, static_cast<int>(bytes.size() - done));
        if (n > 0) {
          done += static_cast<std::size_t>(n);
          continue;
        }
        const int e = SSL_get_error(ssl_.get(), n);
        if (e == SSL_ERROR_WANT_READ) wait_for = POLLIN;
        else if (e != SSL_ERROR_WANT_WRITE) return false;
      } else {
        const ssize_t n = ::send(fd_.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
          done += static_cast<std::size_t>(n);
          continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
      }
      pollfd p{fd_.get(), wait_for, 0};
      if (::poll(&p, 1, 10000) <= 0) return false;
    }
    return true;
  }

 private:
  Fd fd_;
  std::unique_ptr<SSL, SslFree> ssl_;
  bool blocking_ = true;
};

// Reads an HTTP head (up to its blank line) in blocking mode; what follows
// it stays in `in`.
std::string read_head(Stream& s, std::string& in) {
  std::size_t end;
  while ((end = in.find("\r\n\r\n")) == std::string::npos) {
    if (in.size() > 65536 || !s.read_some(in)) throw Failure("no HTTP head");
  }
  std::string head = in.substr(0, end + 4);
  in.erase(0, end + 4);
  return head;
}

// The value of header `name` (lower case) in an HTTP head, or "".
std::string http_header(const std::string& head, const std::string& name) {
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos && at + 2 < head.size()) {
    const std::size_t line_end = head.find("\r\n", at + 2);
    if (line_end == std::string::npos) break;
    const std::string line = head.substr(at + 2, line_end - at - 2);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string key = line.substr(0, colon);
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (key == name) {
        std::size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        return line.substr(v);
      }
    }
    at = line_end;
  }
  return "";
}

// Answers the client's upgrade request; returns the request's path.
std::string accept_upgrade(Stream& client, std::string& in) {
  const std::string head = read_head(client, in);
  const std::string key = http_header(head, "sec-websocket-key");
  const std::size_t path_start = head.find(' ');
  const std::size_t path_end = head.find(' ', path_start + 1);
  if (key.empty() || path_start == std::string::npos || path_end == std::string::npos) {
    client.write_all("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    throw Failure("not a WebSocket upgrade");
  }
  const std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
  client.write_all("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Accept: " + base64(digest, sizeof digest) + "\r\n\r\n");
  return head.substr(path_start + 1, path_end - path_start - 1);
}

// A plain WebSocket connection to the sandbox for `path`; bytes that came
// after its 101 answer are left in `in`.
std::unique_ptr<Stream> open_upstream(const Config& config, const std::string& path, std::string& in) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw Failure("socket");
  auto s = std::make_unique<Stream>(fd, nullptr);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(std::stoi(config.upstream_port)));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw Failure("cannot reach the sandbox");
  no_delay(fd);
  unsigned char key[16];
  RAND_bytes(key, sizeof key);
  s->write_all("GET " + path + " HTTP/1.1\r\nHost: localhost:" + config.upstream_port +
               "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + base64(key, sizeof key) +
               "\r\nSec-WebSocket-Version: 13\r\n\r\n");
  const std::string head = read_head(*s, in);
  if (head.compare(0, 12, "HTTP/1.1 101") != 0) throw Failure("the sandbox refused the upgrade");
  return s;
}

// Serves one accepted connection until either side closes.
void serve(const Config& config, int fd, SSL_CTX* tls) {
  no_delay(fd);
  SSL* ssl = nullptr;
  if (tls) {
    ssl = SSL_new(tls);
    if (ssl == nullptr) {
      ::close(fd);
      return;
    }
    SSL_set_fd(ssl, fd);
    SSL_set_mode(ssl, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  }
  Stream client(fd, ssl);
  try {
    if (ssl && SSL_accept(ssl) != 1) throw Failure("TLS handshake");
    std::string from_client;
    std::string from_gateway;
    const std::string path = accept_upgrade(client, from_client);
    auto upstream = open_upstream(config, path, from_gateway);
    client.go_non_blocking();
    upstream->go_non_blocking();

    std::optional<zelan_bench::ReplyTemplate> reply;
    std::string awaited_id;  // the order passed on whose reply becomes the template
    std::string to_client;
    std::string to_gateway;
    auto last_read = std::chrono::steady_clock::now();
    for (;;) {
      // The client's whole frames: an order answered here, the rest passed on.
      std::size_t used = 0;
      FrameView f;
      for (;;) {
        const std::string_view rest = std::string_view(from_client).substr(used);
        const FrameRead r = zelan_bench::read_frame(rest, f);
        if (r == FrameRead::TooLarge) throw Failure("a frame above the bench gateway's limit");
        if (r == FrameRead::Partial) break;
        bool answered = false;
        if (f.opcode == 0x1 && f.fin) {
          const std::string text = zelan_bench::payload_of(rest, f);
          const auto oprn = zelan_bench::header_value(text, "_oprn");
          const auto id = zelan_bench::header_value(text, "_requestID");
          if (oprn && id && *oprn == config.order_oprn) {
            {
              std::lock_guard<std::mutex> lock(g_last_mutex);
              g_last_order = text;
              g_have_last = true;
            }
            if (reply) {
              zelan_bench::append_reply_frame(to_client, *reply, *id);
              g_answered.fetch_add(1, std::memory_order_relaxed);
              answered = true;
            } else {
              awaited_id = std::string(*id);
              g_passed_on.fetch_add(1, std::memory_order_relaxed);
            }
          }
        }
        if (!answered) to_gateway.append(rest.substr(0, f.size()));
        used += f.size();
      }
      from_client.erase(0, used);
      if (!to_client.empty()) {
        if (!client.write_all(to_client)) return;
        to_client.clear();
      }
      if (!to_gateway.empty()) {
        if (!upstream->write_all(to_gateway)) return;
        to_gateway.clear();
      }

      // The gateway's whole frames go to the client as they are; the reply
      // to the awaited order is kept as the template.
      used = 0;
      for (;;) {
        const std::string_view rest = std::string_view(from_gateway).substr(used);
        const FrameRead r = zelan_bench::read_frame(rest, f);
        if (r == FrameRead::TooLarge) throw Failure("a frame above the bench gateway's limit");
        if (r == FrameRead::Partial) break;
        if (!awaited_id.empty() && f.opcode == 0x1 && f.fin) {
          const std::string text = zelan_bench::payload_of(rest, f);
          if (auto t = zelan_bench::make_template(text, awaited_id)) {
            reply = std::move(t);
            awaited_id.clear();
          }
        }
        used += f.size();
      }
      if (used > 0) {
        if (!client.write_all(std::string_view(from_gateway).substr(0, used))) return;
        from_gateway.erase(0, used);
      }

      if (!client.has_pending()) {
        const bool awake = std::chrono::steady_clock::now() - last_read < config.awake;
        pollfd p[2] = {{client.fd(), POLLIN, 0}, {upstream->fd(), POLLIN, 0}};
        if (::poll(p, 2, awake ? 0 : 1000) < 0 && errno != EINTR) return;
      }
      const std::size_t held = from_client.size() + from_gateway.size();
      if (!client.read_some(from_client) || !upstream->read_some(from_gateway)) return;
      if (from_client.size() + from_gateway.size() > held) last_read = std::chrono::steady_clock::now();
    }
  } catch (const std::exception& e) {
    std::cerr << "bench gateway: " << e.what() << std::endl;
  }
}

// A listening socket on 127.0.0.1 and an ephemeral port; sets `port`.
int listen_loopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw Failure("socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    throw Failure("cannot listen on 127.0.0.1");
  }
  port = ntohs(addr.sin_port);
  return fd;
}

void accept_loop(const Config& config, int listener, SSL_CTX* tls) {
  for (;;) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    std::thread([&config, fd, tls] { serve(config, fd, tls); }).detach();
  }
}

int run(const Json& json) {
  static Config config;
  config.upstream_port = json.at("upstreamPort").get<std::string>();
  config.order_oprn = json.value("orderOprn", std::string("SetXBFTXOrd"));
  const int lifetime = json.value("lifetimeSeconds", 3600);
  config.awake = std::chrono::microseconds(json.value("awakeMicroseconds", 0));

  static std::unique_ptr<SSL_CTX, SslCtxFree> tls(SSL_CTX_new(TLS_server_method()));
  if (!tls || SSL_CTX_use_certificate_chain_file(tls.get(), json.at("certFile").get<std::string>().c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(tls.get(), json.at("keyFile").get<std::string>().c_str(), SSL_FILETYPE_PEM) != 1) {
    char text[256] = "";
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    throw Failure(std::string("TLS set-up: ") + text);
  }
  int tls_port = 0;
  int plain_port = 0;
  const int tls_listener = listen_loopback(tls_port);
  const int plain_listener = listen_loopback(plain_port);
  std::thread([=] { accept_loop(config, tls_listener, tls.get()); }).detach();
  std::thread([=] { accept_loop(config, plain_listener, nullptr); }).detach();
  std::thread([lifetime] {
    std::this_thread::sleep_for(std::chrono::seconds(lifetime));
    std::cerr << "bench gateway: lifetime over" << std::endl;
    ::_exit(3);
  }).detach();
  std::cout << "ready " << tls_port << " " << plain_port << std::endl;

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "quit") break;
    if (line == "last") {
      std::lock_guard<std::mutex> lock(g_last_mutex);
      std::cout << "last " << (g_have_last ? Json(g_last_order).dump() : std::string("null")) << std::endl;
    } else if (line == "counts") {
      std::cout << "counts " << g_answered.load() << " " << g_passed_on.load() << std::endl;
    } else {
      std::cout << "error unknown command" << std::endl;
    }
  }
  // The connection threads are detached: leave without waiting for them.
  std::cout.flush();
  ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) { return zelan_bench::main_with_config(argc, argv, "zelan_bench_gateway", run); }
