// The peer's side of a connection over a socket pair, for the transport
// tests: server frames, the client's masked frames taken apart, a peer that
// echoes, and a connection opened over our end of the pair.
//
// Thread rules: EchoPeer runs a thread of its own; the rest is the test's.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/channel.h"
#include "support/incoming_texts.h"
#include "transport/websocket_connection.h"

namespace zelan::transport::socket_pair_peer {

using namespace std::chrono_literals;

// The server's frames: unmasked, FIN set.
inline std::string server_frame(unsigned char opcode, std::string_view payload) {
  std::string out(1, static_cast<char>(0x80 | opcode));
  if (payload.size() < 126) {
    out.push_back(static_cast<char>(payload.size()));
  } else if (payload.size() < 65536) {
    out.push_back(126);
    out.push_back(static_cast<char>(payload.size() >> 8));
    out.push_back(static_cast<char>(payload.size() & 0xFF));
  } else {
    out.push_back(127);
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((payload.size() >> shift) & 0xFF));
  }
  return out + std::string(payload);
}

struct ClientFrame {
  unsigned char opcode = 0;
  std::string payload;
  std::string mask;
};

// Takes the whole masked frames at the front of `bytes`.
inline std::vector<ClientFrame> take_client_frames(std::string& bytes) {
  std::vector<ClientFrame> frames;
  for (;;) {
    if (bytes.size() < 2) return frames;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t length = b(1) & 0x7F;
    std::size_t at = 2;
    if (length == 126) {
      if (bytes.size() < 4) return frames;
      length = (std::size_t{b(2)} << 8) | b(3);
      at = 4;
    } else if (length == 127) {
      if (bytes.size() < 10) return frames;
      length = 0;
      for (int i = 0; i < 8; ++i) length = (length << 8) | b(2 + static_cast<std::size_t>(i));
      at = 10;
    }
    EXPECT_TRUE(b(1) & 0x80) << "client frames are masked";
    EXPECT_TRUE(b(0) & 0x80) << "frames are whole";
    if (bytes.size() < at + 4 + length) return frames;
    ClientFrame frame{static_cast<unsigned char>(b(0) & 0x0F), bytes.substr(at + 4, length), bytes.substr(at, 4)};
    for (std::size_t i = 0; i < length; ++i) frame.payload[i] = static_cast<char>(frame.payload[i] ^ bytes[at + i % 4]);
    frames.push_back(std::move(frame));
    bytes.erase(0, at + 4 + length);
  }
}

inline bool write_fully(int fd, std::string_view data) {
  while (!data.empty()) {
    const auto n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A peer that echoes every Text frame, answers Pings and Close, and ends when
// the connection does.
// Reads the client's frames from `fd` and hands each whole one to
// `on_frame`, until `stop`, the end of the stream, or `on_frame` answering
// false.
inline void read_client_frames(int fd, const std::atomic<bool>& stop,
                               const std::function<bool(ClientFrame&)>& on_frame) {
  std::string bytes;
  std::vector<char> buffer(65536);
  while (!stop) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const auto n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) return;
    bytes.append(buffer.data(), static_cast<std::size_t>(n));
    for (auto& frame : take_client_frames(bytes))
      if (!on_frame(frame)) return;
  }
}

class EchoPeer {
 public:
  explicit EchoPeer(int fd) : fd_(fd), thread_([this] { run(); }) {}
  ~EchoPeer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

 private:
  void run() {
    read_client_frames(fd_, stop_, [this](ClientFrame& frame) {
      if (frame.opcode == 0x1) return write_fully(fd_, server_frame(0x1, frame.payload));
      if (frame.opcode == 0x9) return write_fully(fd_, server_frame(0xA, frame.payload));
      if (frame.opcode == 0x8) {
        (void)write_fully(fd_, server_frame(0x8, frame.payload));
        return false;
      }
      return true;
    });
  }

  int fd_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Joins a helper thread however the test ends.
struct Joined {
  std::thread& thread;
  ~Joined() {
    if (thread.joinable()) thread.join();
  }
};

struct Pair {
  int ours = -1;
  int theirs = -1;
};

inline Pair socket_pair() {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  return {fds[0], fds[1]};
}

// A connection over our end of a socket pair; shut down at the end of the
// test, which waits for both of its threads to end.
struct Opened {
  Opened(int fd, std::shared_ptr<StreamFaults> faults, std::chrono::milliseconds write_limit,
         TextHandler on_text = {})
      : Opened(Stream::plain(Socket(fd)), std::move(faults), write_limit, std::move(on_text)) {}
  Opened(Result<Stream> stream, std::shared_ptr<StreamFaults> faults, std::chrono::milliseconds write_limit,
         TextHandler on_text = {}) {
    EXPECT_TRUE(stream.ok()) << (stream.ok() ? "" : stream.error().display());
    if (!stream.ok()) return;
    if (faults) stream.value().set_faults(std::move(faults));
    auto [tx, rx] = make_channel<TransportMessage>();
    this->rx.emplace(std::move(rx));
    auto started = start_connection(std::move(stream).value(), "", std::nullopt, std::move(tx), 30, 2,
                                    std::move(on_text), write_limit);
    EXPECT_TRUE(started.ok());
    if (started.ok()) connection = started.value();
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  ~Opened() {
    if (!connection) return;
    shutdown_connection(*connection);
    for (int i = 0; i < 500 && connection->threads_running(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(connection->threads_running()) << "the connection's threads did not end";
  }

  std::optional<TransportMessage> next(std::chrono::milliseconds timeout = 5s) {
    return rx->next(timeout);
  }

  std::shared_ptr<WebSocketConnection> connection;
  std::optional<zelan::testing::IncomingTexts> rx;
};

// Every text the connection hands on, with the thread that handed it on.
// Takes them all itself (none goes on the incoming channel).
class HandedOn {
 public:
  TextHandler handler() {
    return [this](std::string& text, bool) {
      std::lock_guard lock(mutex_);
      texts_.push_back(text);
      threads_.push_back(std::this_thread::get_id());
      return true;
    };
  }
  // Whether `text` has been handed on (a caller's arrival test).
  bool has(const std::string& text) {
    std::lock_guard lock(mutex_);
    for (const auto& t : texts_)
      if (t == text) return true;
    return false;
  }
  std::vector<std::string> texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }
  std::thread::id thread_of(const std::string& text) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < texts_.size(); ++i)
      if (texts_[i] == text) return threads_[i];
    return {};
  }
  // Waits (at most 5 s) until `count` texts have been handed on.
  bool wait_count(std::size_t count) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard lock(mutex_);
        if (texts_.size() >= count) return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::vector<std::thread::id> threads_;
};

// A connection over a socket pair whose texts all go to `handed`.
struct Reading {
  explicit Reading(std::chrono::milliseconds write_limit = 5s)
      : opened(pair.ours, nullptr, write_limit, handed.handler()) {}
  Pair pair = socket_pair();
  HandedOn handed;
  Opened opened;
};

}  // namespace zelan::transport::socket_pair_peer
