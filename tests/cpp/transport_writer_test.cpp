// The connection's writes never block its reads: over a socket pair with a
// peer of the test's own, each I/O step is failed in turn (as Boost.Beast's
// tests do), the socket is made to refuse data, and a peer stops reading
// while it keeps sending to us. Also over such a pair: the dispatch thread
// sleeps whenever it waits, fresh masks, and TLS (1.2 and 1.3) with
// records already taken from the socket when a read says "not now".
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "support/incoming_texts.h"
#include "support/socket_pair_peer.h"
#include "support/sandbox_process.h"
#include "transport/websocket_connection.h"

namespace zelan::transport {
namespace {

using namespace socket_pair_peer;

using namespace std::chrono_literals;
using Kind = TransportMessage::Kind;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------- faults

// Replaces the n-th transfer (reads and writes counted together) by
// `outcome`, without running it; every other transfer runs as usual.
class FailNth : public StreamFaults {
 public:
  FailNth(int n, StreamIo::Kind kind) : left_(n), kind_(kind) {}
  StreamIo transfer(bool writing, const std::function<StreamIo()>& real) override {
    if (--left_ != 0) return real();
    fired_ = true;
    StreamIo::Kind kind = kind_;
    // "Not now": the direction the transfer itself would wait for.
    if (kind == StreamIo::Kind::WantWrite && !writing) kind = StreamIo::Kind::WantRead;
    return {kind, 0, "injected fault"};
  }
  bool fired() const { return fired_; }

 private:
  std::atomic<int> left_;
  StreamIo::Kind kind_;
  std::atomic<bool> fired_{false};
};

// ---------------------------------------------------------------- each step fails

// Three requests echoed back, one of them far larger than the socket takes
// at once. Whatever step fails, what arrives is a prefix of what was sent,
// each message whole, and a hard failure ends the connection with Shutdown
// (never a hang); a step that only says "not now" loses nothing.
TEST(Writer, EachIoStepFailsInTurn) {
  const std::vector<std::string> sent = {"one", std::string(300000, 'x') + "two", "three"};
  const struct {
    const char* why;
    StreamIo::Kind kind;
  } faults[] = {
      {"an I/O error", StreamIo::Kind::Failed},
      {"the peer gone", StreamIo::Kind::Closed},
      {"not now", StreamIo::Kind::WantWrite},
  };
  for (const auto& fault : faults) {
    bool completed_clean = false;
    for (int n = 1; n <= 400 && !completed_clean; ++n) {
      SCOPED_TRACE(std::string(fault.why) + " at step " + std::to_string(n));
      const Pair pair = socket_pair();
      EchoPeer peer(pair.theirs);
      auto plan = std::make_shared<FailNth>(n, fault.kind);
      Opened opened(pair.ours, plan, 5s);
      ASSERT_NE(opened.connection, nullptr);
      bool sends_ok = true;
      for (const auto& text : sent) sends_ok = sends_ok && send_message(*opened.connection, text).ok();
      std::vector<std::string> got;
      bool ended = false;
      while (got.size() < sent.size()) {
        auto message = opened.next();
        ASSERT_TRUE(message.has_value()) << "neither the echo nor Shutdown came";
        if (message->kind == Kind::Shutdown) {
          ended = true;
          break;
        }
        ASSERT_EQ(message->kind, Kind::Text);
        got.push_back(message->text);
      }
      for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], sent[i]) << "message " << i;
      if (fault.kind == StreamIo::Kind::WantWrite) {
        EXPECT_TRUE(sends_ok);
        EXPECT_FALSE(ended);
        EXPECT_EQ(got.size(), sent.size());
      }
      if (ended) {
        EXPECT_FALSE(send_message(*opened.connection, "after").ok());
      }
      completed_clean = !plan->fired() && got.size() == sent.size();
    }
    EXPECT_TRUE(completed_clean) << fault.why << ": the scenario never ran past its last step";
  }
}

// ---------------------------------------------------------------- a full socket

// The peer reads nothing: the socket fills, and stays full.
TEST(Writer, AFullSocketNeitherBlocksTheWriterNorTheReader) {
  const Pair pair = socket_pair();
  Opened opened(pair.ours, nullptr, 2s);
  ASSERT_NE(opened.connection, nullptr);
  // Far more than the socket holds: the writer hands the rest on and returns
  // (a writer that waited for the peer would fail at the limit instead).
  const auto start = Clock::now();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(send_message(*opened.connection, std::string(256 * 1024, 'q')).ok());
  // The reader still delivers what the peer sends.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(write_fully(pair.theirs, server_frame(0x1, "push " + std::to_string(i))));
  for (int i = 0; i < 20; ++i) {
    auto message = opened.next();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->text, "push " + std::to_string(i));
  }
  // The queued frames are not out within the limit: the connection ends.
  auto message = opened.next();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->kind, Kind::Shutdown);
  EXPECT_GE(Clock::now() - start, 1900ms);
  auto late = send_message(*opened.connection, "x");
  ASSERT_FALSE(late.ok());
  EXPECT_NE(late.error().display().find("write stalled"), std::string::npos) << late.error().display();
  ::close(pair.theirs);
}

// A writer past the queue's limit waits without the socket's lock, and the
// end of the connection releases it with the reason.
TEST(Writer, AWriterPastTheQueueLimitIsReleasedByTheConnectionsEnd) {
  const Pair pair = socket_pair();
  Opened opened(pair.ours, nullptr, 1500ms);
  ASSERT_NE(opened.connection, nullptr);
  const std::string chunk(1u << 20, 'z');
  Status sent;
  int count = 0;
  std::atomic<bool> writer_done{false};
  std::thread writer([&] {
    for (; count < 16 && sent.ok(); ++count) sent = send_message(*opened.connection, chunk);
    writer_done = true;
  });
  Joined joined{writer};
  // While the writer waits, the reader goes on.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(writer_done.load());
  ASSERT_TRUE(write_fully(pair.theirs, server_frame(0x1, "still reading")));
  auto message = opened.next();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->text, "still reading");
  writer.join();
  EXPECT_FALSE(sent.ok());
  EXPECT_LE(count, 10);
  EXPECT_NE(sent.error().display().find("write stalled"), std::string::npos) << sent.error().display();
  message = opened.next();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->kind, Kind::Shutdown);
  ::close(pair.theirs);
}

// ---------------------------------------------------------------- a peer that stops reading

// The peer sends to us and reads nothing until it has all it sent back; we
// write far more than the socket holds meanwhile. Nothing deadlocks, the
// reader keeps delivering, and once the peer reads, our frames arrive whole
// and in order.
TEST(Writer, APeerThatStopsReadingWhileSendingToUs) {
  const Pair pair = socket_pair();
  Opened opened(pair.ours, nullptr, 30s);
  ASSERT_NE(opened.connection, nullptr);
  constexpr int kFrames = 48;
  constexpr int kPushes = 200;
  std::thread pusher([&] {
    for (int i = 0; i < kPushes; ++i) {
      if (!write_fully(pair.theirs, server_frame(0x1, "push " + std::to_string(i)))) return;
      std::this_thread::sleep_for(1ms);
    }
  });
  Joined joined{pusher};
  // Every write returns while the peer reads nothing (one that waited for
  // the peer would fail at the limit: it reads only after all pushes came).
  for (int i = 0; i < kFrames; ++i) {
    std::string text(64 * 1024, static_cast<char>('a' + i % 26));
    text.replace(0, 8, fmt::format("{:08}", i));
    ASSERT_TRUE(send_message(*opened.connection, text).ok()) << i;
  }
  for (int i = 0; i < kPushes; ++i) {
    auto message = opened.next();
    ASSERT_TRUE(message.has_value()) << "push " << i << " never came";
    ASSERT_EQ(message->kind, Kind::Text);
    EXPECT_EQ(message->text, "push " + std::to_string(i));
  }
  pusher.join();
  // Now the peer reads everything.
  std::string bytes;
  std::vector<ClientFrame> frames;
  char buffer[65536];
  const auto deadline = Clock::now() + 10s;
  while (frames.size() < static_cast<std::size_t>(kFrames) && Clock::now() < deadline) {
    pollfd p{pair.theirs, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const auto n = ::recv(pair.theirs, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0);
    bytes.append(buffer, static_cast<std::size_t>(n));
    for (auto& frame : take_client_frames(bytes)) frames.push_back(std::move(frame));
  }
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
  for (int i = 0; i < kFrames; ++i) {
    EXPECT_EQ(frames[static_cast<std::size_t>(i)].opcode, 0x1);
    ASSERT_EQ(frames[static_cast<std::size_t>(i)].payload.size(), 64u * 1024);
    EXPECT_EQ(frames[static_cast<std::size_t>(i)].payload.substr(0, 8), fmt::format("{:08}", i));
    EXPECT_EQ(frames[static_cast<std::size_t>(i)].payload.back(), static_cast<char>('a' + i % 26));
  }
  ::close(pair.theirs);
}

// ---------------------------------------------------------------- sleeping

// Runs every transfer and records the reading thread's waits in order:
// 'L' for a look without sleeping, 'S' for a wait that may sleep.
class WaitLog : public StreamFaults {
 public:
  StreamIo transfer(bool, const std::function<StreamIo()>& real) override { return real(); }
  void waiting(bool sleeping) override {
    std::lock_guard lock(mutex_);
    log_ += sleeping ? 'S' : 'L';
    changed_.notify_all();
  }
  // Waits (up to 5 s) until `done(log)` holds; returns the log.
  template <typename Done>
  std::string until(Done done) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return done(log_); });
    return log_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string log_;
};

// The dispatch thread never looks at the socket without sleeping: idle, after
// a control frame, and while a reply is due alike.
TEST(Writer, TheDispatchThreadSleepsWhenNoReplyIsDue) {
  const Pair pair = socket_pair();
  EchoPeer peer(pair.theirs);
  auto log = std::make_shared<WaitLog>();
  Opened opened(pair.ours, log, 5s);
  ASSERT_NE(opened.connection, nullptr);
  EXPECT_EQ(log->until([](const std::string& l) { return !l.empty(); }), "S");
  // The peer's Ping is answered, and the thread goes back to sleep at once.
  ASSERT_TRUE(write_fully(pair.theirs, server_frame(0x9, "hi")));
  EXPECT_EQ(log->until([](const std::string& l) { return l.size() >= 2; }), "SS");
  // A request: its reply is read, and every wait was a sleep.
  ASSERT_TRUE(send_message(*opened.connection, "request").ok());
  auto reply = opened.next();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->text, "request");
  const std::string after = log->until([](const std::string& l) { return l.size() > 2 && l.back() == 'S'; });
  EXPECT_EQ(after.find('L'), std::string::npos) << after;
  // Asleep, it still hears the peer.
  ASSERT_TRUE(write_fully(pair.theirs, server_frame(0x1, "pushed")));
  auto pushed = opened.next();
  ASSERT_TRUE(pushed.has_value());
  EXPECT_EQ(pushed->text, "pushed");
}

// ---------------------------------------------------------------- masks

// Every frame carries a mask of its own (the pool of random bytes is drawn
// anew when used up, never reused), and the payload unmasks to what was sent.
TEST(Writer, EveryFrameHasAFreshMask) {
  const Pair pair = socket_pair();
  Opened opened(pair.ours, nullptr, 5s);
  ASSERT_NE(opened.connection, nullptr);
  constexpr int kFrames = 3000;  // several pools' worth
  std::vector<ClientFrame> frames;
  std::thread reader([&] {
    std::string bytes;
    char buffer[65536];
    while (frames.size() < static_cast<std::size_t>(kFrames)) {
      pollfd p{pair.theirs, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return;
      const auto n = ::recv(pair.theirs, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      bytes.append(buffer, static_cast<std::size_t>(n));
      for (auto& frame : take_client_frames(bytes)) frames.push_back(std::move(frame));
    }
  });
  Joined joined{reader};
  for (int i = 0; i < kFrames; ++i) ASSERT_TRUE(send_message(*opened.connection, "frame " + std::to_string(i)).ok());
  reader.join();
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
  for (int i = 0; i < kFrames; ++i) {
    const auto& frame = frames[static_cast<std::size_t>(i)];
    ASSERT_EQ(frame.payload, "frame " + std::to_string(i));
    if (i > 0) {
      ASSERT_NE(frame.mask, frames[static_cast<std::size_t>(i - 1)].mask) << "frame " << i;
    }
  }
  ::close(pair.theirs);
}

// ---------------------------------------------------------------- TLS

struct SslCtxFree {
  void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
};
struct SslFree {
  void operator()(SSL* p) const { SSL_free(p); }
};

// The gateway's side of a TLS connection over our socket pair: the test
// CA's "localhost" certificate, one TLS version only. Blocking.
class TlsPeer {
 public:
  TlsPeer(const zelan::testing::SandboxProcess& sandbox, int fd, int version) : fd_(fd) {
    const std::filesystem::path dir = std::filesystem::path(sandbox.ca_file()).parent_path();
    ctx_.reset(SSL_CTX_new(TLS_server_method()));
    SSL_CTX_set_min_proto_version(ctx_.get(), version);
    SSL_CTX_set_max_proto_version(ctx_.get(), version);
    EXPECT_EQ(SSL_CTX_use_certificate_chain_file(ctx_.get(), (dir / "server.pem").c_str()), 1);
    EXPECT_EQ(SSL_CTX_use_PrivateKey_file(ctx_.get(), (dir / "server.key").c_str(), SSL_FILETYPE_PEM), 1);
    ssl_.reset(SSL_new(ctx_.get()));
    SSL_set_fd(ssl_.get(), fd);
  }
  ~TlsPeer() { ::close(fd_); }

  bool accept() { return SSL_accept(ssl_.get()) == 1; }
  int version() const { return SSL_version(ssl_.get()); }
  bool write(std::string_view bytes) { return SSL_write(ssl_.get(), bytes.data(), static_cast<int>(bytes.size())) > 0; }
  // Reads until one whole client frame is there.
  std::optional<ClientFrame> read_frame() {
    for (;;) {
      auto frames = take_client_frames(pending_);
      if (!frames.empty()) return frames.front();
      char buffer[16384];
      const int n = SSL_read(ssl_.get(), buffer, sizeof buffer);
      if (n <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Ends the TCP connection: the connection's threads end at once.
  void cut() { ::shutdown(fd_, SHUT_RDWR); }

 private:
  int fd_;
  std::unique_ptr<SSL_CTX, SslCtxFree> ctx_;
  std::unique_ptr<SSL, SslFree> ssl_;
  std::string pending_;
};

// Holds the first read until the test releases it (so that it finds every
// record the peer sent by then), then answers the next read "not now"
// without running it, as if the socket were empty.
class HoldThenNotNow : public StreamFaults {
 public:
  StreamIo transfer(bool writing, const std::function<StreamIo()>& real) override {
    if (writing) return real();
    ++reads_;
    if (reads_ == 1) {
      std::unique_lock lock(mutex_);
      released_cv_.wait_for(lock, 5s, [&] { return released_; });
      return real();
    }
    if (reads_ == 2) return {StreamIo::Kind::WantRead, 0, {}};
    return real();
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    released_cv_.notify_all();
  }

 private:
  int reads_ = 0;
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

// Over TLS 1.2 and 1.3: records already taken from the socket (OpenSSL reads
// ahead) are read even when a read says "not now" and the socket itself has
// nothing more; requests and replies go both ways.
TEST(Writer, TlsRecordsAlreadyReadAreNotLeftBehind) {
  auto sandbox = zelan::testing::SandboxProcess::start();
  ASSERT_NE(sandbox, nullptr);
  sandbox->trust_test_ca();
  for (int version : {TLS1_2_VERSION, TLS1_3_VERSION}) {
    SCOPED_TRACE(version);
    const Pair pair = socket_pair();
    TlsPeer peer(*sandbox, pair.theirs, version);
    bool accepted = false;
    std::thread handshake([&] { accepted = peer.accept(); });
    Result<Stream> stream = Stream::tls(Socket(pair.ours), "localhost",
                                        IoDeadline::after(5s, "TLS error: the TLS handshake timed out"));
    handshake.join();
    ASSERT_TRUE(accepted);
    ASSERT_EQ(peer.version(), version);
    auto hold = std::make_shared<HoldThenNotNow>();
    Opened opened(std::move(stream), hold, 5s);
    ASSERT_NE(opened.connection, nullptr);
    // Two records (and, under 1.3, the session tickets) wait in the socket
    // before the first read runs.
    ASSERT_TRUE(peer.write(server_frame(0x1, "first")));
    ASSERT_TRUE(peer.write(server_frame(0x1, "second")));
    hold->release();
    for (const char* text : {"first", "second"}) {
      auto got = opened.next();
      ASSERT_TRUE(got.has_value()) << text << " never came";
      EXPECT_EQ(got->text, text);
    }
    // A request out, its reply back.
    ASSERT_TRUE(send_message(*opened.connection, "request").ok());
    auto request = peer.read_frame();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->payload, "request");
    ASSERT_TRUE(peer.write(server_frame(0x1, "reply")));
    auto reply = opened.next();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->text, "reply");
    peer.cut();
  }
}

// Records each read's outcome ('D' data, 'W' "not now", 'X' anything else)
// and each wait of the dispatch thread ('S' may sleep, 'L' a look).
class ReadLog : public StreamFaults {
 public:
  StreamIo transfer(bool writing, const std::function<StreamIo()>& real) override {
    StreamIo io = real();
    if (!writing) {
      add(io.kind == StreamIo::Kind::Done ? 'D' : io.kind == StreamIo::Kind::WantRead ? 'W' : 'X');
    }
    return io;
  }
  void waiting(bool sleeping) override { add(sleeping ? 'S' : 'L'); }
  template <typename Done>
  std::string until(Done done) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return done(log_); });
    return log_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    log_.clear();
  }

 private:
  void add(char c) {
    std::lock_guard lock(mutex_);
    log_ += c;
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string log_;
};

// A message that arrives alone is handed on after the one read that took it
// from the socket: no second receive just to hear "not now" (on a plain and
// on a TLS stream). A message larger than one read still arrives whole.
TEST(Writer, ALoneMessageIsHandedOnAfterTheReadThatTookIt) {
  auto sandbox = zelan::testing::SandboxProcess::start();
  ASSERT_NE(sandbox, nullptr);
  sandbox->trust_test_ca();
  for (const bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "TLS" : "plain");
    const Pair pair = socket_pair();
    std::optional<TlsPeer> peer;
    Result<Stream> stream = Error::message("not made");
    if (tls) {
      peer.emplace(*sandbox, pair.theirs, TLS1_3_VERSION);
      bool accepted = false;
      std::thread handshake([&] { accepted = peer->accept(); });
      stream = Stream::tls(Socket(pair.ours), "localhost",
                           IoDeadline::after(5s, "TLS error: the TLS handshake timed out"));
      handshake.join();
      ASSERT_TRUE(accepted);
    } else {
      stream = Stream::plain(Socket(pair.ours));
    }
    auto log = std::make_shared<ReadLog>();
    Opened opened(std::move(stream), log, 5s);
    ASSERT_NE(opened.connection, nullptr);
    const auto write = [&](std::string_view frame) {
      return tls ? peer->write(frame) : write_fully(pair.theirs, frame);
    };
    // Asleep, with whatever came after the handshake read.
    log->until([](const std::string& l) { return !l.empty() && l.back() == 'S'; });
    log->clear();
    ASSERT_TRUE(write(server_frame(0x1, "reply")));
    auto got = opened.next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->text, "reply");
    // The reads before the thread's next wait.
    const std::string after = log->until([](const std::string& l) { return l.find_first_of("SL") != std::string::npos; });
    EXPECT_EQ(after.substr(0, after.find_first_of("SL")), "D") << after;
    // A message of many reads: the reads that fill the buffer are followed
    // by more until the socket is drained.
    const std::string large(200000, 'x');
    ASSERT_TRUE(write(server_frame(0x1, large)));
    auto big = opened.next();
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->text, large);
    if (tls) peer->cut();
    else ::close(pair.theirs);
  }
}

}  // namespace
}  // namespace zelan::transport
