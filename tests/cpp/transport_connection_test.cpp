// The WebSocket connection against the sandbox gateway: handshake, redirects,
// TLS checks, frames, the closing handshake and lost connections.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/incoming_texts.h"
#include "support/sandbox_process.h"
#include "transport/websocket_connection.h"

namespace zelan::transport {
namespace {

using namespace std::chrono_literals;
using Kind = TransportMessage::Kind;
using zelan::testing::SandboxProcess;

// Waits up to five seconds by default, which is long enough for the sandbox to act and short
// enough that a lost message fails the test instead of hanging it.
std::optional<TransportMessage> next_message(zelan::testing::IncomingTexts& rx,
                                             std::chrono::milliseconds timeout = 5s) {
  return rx.next(timeout);
}

// Each test starts its own sandbox gateway and trusts its test CA before any connection is made,
// so wss URLs on localhost verify. Every connection that opened is kept so TearDown can stop it.
class Connection : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_ = SandboxProcess::start();
    ASSERT_NE(sandbox_, nullptr);
    sandbox_->trust_test_ca();
  }

  // Shuts down every connection that opened, including ones a test already shut down, then polls
  // up to 500 × 10 ms = 5 s for its threads to end. A connection whose threads outlive that fails
  // the test.
  void TearDown() override {
    for (auto& c : opened_) {
      shutdown_connection(*c);
      for (int i = 0; i < 500 && c->threads_running(); ++i) std::this_thread::sleep_for(10ms);
      EXPECT_FALSE(c->threads_running()) << "the connection's threads did not end";
    }
  }

  // Opens a connection whose incoming channel is `rx_`.
  Result<std::shared_ptr<WebSocketConnection>> open(const std::string& url, std::uint64_t ping_interval = 30,
                                                    std::int64_t missed_pong_limit = 2) {
    // Each open gets a fresh channel, and rx_ is replaced by its receiver, so rx_ always reads
    // from the connection opened last.
    auto [tx, rx] = make_channel<TransportMessage>();
    rx_.emplace(std::move(rx));
    auto connection = transport_connect(url, std::nullopt, std::move(tx), ping_interval, missed_pong_limit);
    // Only successful connections are recorded, since a failed open leaves nothing to shut down.
    if (connection.ok()) opened_.push_back(connection.value());
    return connection;
  }

  std::shared_ptr<WebSocketConnection> must_open(const std::string& url, std::uint64_t ping_interval = 30,
                                                 std::int64_t missed_pong_limit = 2) {
    // On failure the error is reported here and nullptr is returned, so callers can ASSERT_NE on
    // the result.
    auto connection = open(url, ping_interval, missed_pong_limit);
    EXPECT_TRUE(connection.ok()) << connection.error().display();
    return connection.ok() ? connection.value() : nullptr;
  }

  // The sandbox blocks until `count` records of `kind` match `filter` and returns them, which lets
  // tests wait for frames the client sent without sleeping.
  Json wait_for(const std::string& kind, Json filter, int count = 1) {
    return sandbox_->must({{"cmd", "wait"}, {"kind", kind}, {"filter", std::move(filter)}, {"count", count}})["records"];
  }

  // Every WebSocket handshake request the sandbox received since the last clear, in arrival order.
  Json handshakes() { return sandbox_->must({{"cmd", "records"}})["handshakes"]; }

  std::unique_ptr<SandboxProcess> sandbox_;
  std::optional<zelan::testing::IncomingTexts> rx_;
  std::vector<std::shared_ptr<WebSocketConnection>> opened_;
};

// ---------------------------------------------------------------- handshake

TEST_F(Connection, HandshakeSendsExactlyTheRequestLineAndHeadersInOrder) {
  // The path and query must reach the request line untouched.
  ASSERT_NE(must_open(sandbox_->wss_url("/TASP/XCPXWS?a=1&b=2")), nullptr);
  // The URL carries user info, yet the expected Host below holds only host and port.
  ASSERT_NE(must_open("ws://someone:secret@127.0.0.1:" + std::to_string(sandbox_->ws_port())), nullptr);
  Json seen = handshakes();
  ASSERT_EQ(seen.size(), 2u);
  struct Expected {
    const char* request_line;
    std::string host;
  };
  const Expected expected[] = {
      {"GET /TASP/XCPXWS?a=1&b=2 HTTP/1.1", "localhost:" + std::to_string(sandbox_->wss_port())},
      {"GET / HTTP/1.1", "127.0.0.1:" + std::to_string(sandbox_->ws_port())},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Json& h = seen[i];
    EXPECT_EQ(h["requestLine"], expected[i].request_line);
    // Exactly five headers, in this order, with no others added.
    ASSERT_EQ(h["headers"].size(), 5u) << h["headers"].dump();
    const char* names[] = {"Host", "Connection", "Upgrade", "Sec-WebSocket-Version", "Sec-WebSocket-Key"};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(h["headers"][k][0], names[k]);
    EXPECT_EQ(h["headers"][0][1], expected[i].host);
    EXPECT_EQ(h["headers"][1][1], "Upgrade");
    EXPECT_EQ(h["headers"][2][1], "websocket");
    EXPECT_EQ(h["headers"][3][1], "13");
    // A key of 16 bytes in base64 takes 4 × ceil(16 / 3) = 24 characters.
    EXPECT_EQ(h["headers"][4][1].get<std::string>().size(), 24u);
  }
  // Each connection draws a new key.
  EXPECT_NE(seen[0]["headers"][4][1], seen[1]["headers"][4][1]);
}

TEST_F(Connection, RefusesBadUrlsUnreachableHostsAndNonUpgradeAnswers) {
  // An https URL is not a WebSocket URL, and a wss URL without a host is refused too.
  EXPECT_FALSE(open("https://localhost:" + std::to_string(sandbox_->wss_port()) + "/").ok());
  EXPECT_FALSE(open("wss:///nohost").ok());
  // A port nobody listens on (the sandbox's ports are taken; pick one and
  // close it).
  EXPECT_FALSE(open("ws://127.0.0.1:1/").ok());
  // The sandbox answers the next handshake with 403 instead of upgrading, and the error text must
  // carry that status.
  sandbox_->must({{"cmd", "handshake_answer"}, {"status", 403}});
  auto refused = open(sandbox_->ws_url());
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().display().find("403"), std::string::npos) << refused.error().display();
}

// ---------------------------------------------------------------- redirects

TEST_F(Connection, FollowsARedirectWithTheSameHeaders) {
  const std::string location = sandbox_->wss_url("/moved?to=here");
  // The first handshake gets a 302 pointing at another path on the TLS listener.
  sandbox_->must({{"cmd", "handshake_answer"}, {"status", 302}, {"headers", {{"Location", location}}}});
  ASSERT_NE(must_open(sandbox_->wss_url("/start")), nullptr);
  Json seen = handshakes();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0]["requestLine"], "GET /start HTTP/1.1");
  EXPECT_EQ(seen[1]["requestLine"], "GET /moved?to=here HTTP/1.1");
  EXPECT_EQ(seen[1]["headers"], seen[0]["headers"]);  // the first Host value and the same key
}

TEST_F(Connection, RedirectsThatFail) {
  const std::string ws_port = std::to_string(sandbox_->ws_port());
  struct Case {
    const char* why;
    int status;
    Json headers;
    std::string url;
  };
  // Each case queues one answer, and the refused open consumes it.
  const Case cases[] = {
      {"no Location", 302, Json::object(), sandbox_->wss_url()},
      {"leaves TLS", 301, {{"Location", "ws://127.0.0.1:" + ws_port + "/"}}, sandbox_->wss_url()},
      {"not a WebSocket URL", 307, {{"Location", "https://localhost/"}}, sandbox_->wss_url()},
      {"relative Location", 302, {{"Location", "/elsewhere"}}, sandbox_->ws_url()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    sandbox_->must({{"cmd", "handshake_answer"}, {"status", c.status}, {"headers", c.headers}});
    EXPECT_FALSE(open(c.url).ok());
  }
  // Nothing was left queued: the next connect succeeds.
  EXPECT_NE(must_open(sandbox_->wss_url()), nullptr);
}

TEST_F(Connection, PlainToTlsRedirectIsFollowed) {
  // Redirecting from plain to TLS is allowed, unlike the opposite direction in RedirectsThatFail.
  sandbox_->must({{"cmd", "handshake_answer"}, {"status", 302}, {"headers", {{"Location", sandbox_->wss_url("/tls")}}}});
  ASSERT_NE(must_open(sandbox_->ws_url("/plain")), nullptr);
  Json seen = handshakes();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0]["listener"], "ws");
  EXPECT_EQ(seen[1]["listener"], "wss");
}

TEST_F(Connection, GivesUpAfter254Redirects) {
  // Every handshake, including each redirected one, is answered with the same redirect, so the
  // client has to stop by itself.
  sandbox_->must({{"cmd", "handshake_answer"}, {"status", 302},
                  {"headers", {{"Location", sandbox_->ws_url("/again")}}}, {"count", -1}});
  auto result = open(sandbox_->ws_url());
  ASSERT_FALSE(result.ok());
  // The error names the status of the last answer.
  EXPECT_NE(result.error().display().find("302"), std::string::npos) << result.error().display();
  // One initial request plus 254 followed redirects makes 255 handshakes. A 255th redirect is not
  // followed.
  EXPECT_EQ(handshakes().size(), 255u);
}

// ---------------------------------------------------------------- TLS

TEST_F(Connection, RefusesAnUntrustedOrWrongHostCertificate) {
  // Both failures happen during TLS verification, before any HTTP is sent.
  const std::string cases[] = {
      "wss://localhost:" + std::to_string(sandbox_->untrusted_port()) + "/",  // chain to an unknown CA
      "wss://127.0.0.1:" + std::to_string(sandbox_->wss_port()) + "/",        // certificate is for "localhost"
  };
  for (const auto& url : cases) {
    SCOPED_TRACE(url);
    auto result = open(url);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().display().find("certificate verify failed"), std::string::npos)
        << result.error().display();
  }
  EXPECT_TRUE(handshakes().empty());  // no WebSocket request went out
}

// ---------------------------------------------------------------- frames

TEST_F(Connection, SendsRequestsAndReceivesRepliesOverWsAndWss) {
  // The sandbox answers an Echo request with this header and body. The expected reply shows that
  // the request's _requestID is carried over into the reply header.
  sandbox_->must({{"cmd", "script"}, {"oprn", "Echo"}, {"header", {{"_c", "r"}}}, {"body", {{"text", "中文 ok"}}}});
  for (const std::string& url : {sandbox_->wss_url("/TASP/XCPXWS"), sandbox_->ws_url("/TASP/XCPXWS")}) {
    SCOPED_TRACE(url);
    auto connection = must_open(url);
    ASSERT_NE(connection, nullptr);
    // The request is a header object followed directly by a body object, and it is sent as one
    // text frame.
    const std::string request = R"({"_oprn":"Echo","_requestID":"41"}{"a":"x"})";
    ASSERT_TRUE(send_message(*connection, request).ok());
    auto reply = next_message(*rx_);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->kind, Kind::Text);
    EXPECT_EQ(reply->text, R"({"_c":"r","_requestID":"41"}{"text":"中文 ok"})");
    // Filtering on the latest connection keeps the frame from the previous loop iteration from
    // matching.
    Json frames = wait_for("frames", {{"type", "text"}, {"conn", sandbox_->must({{"cmd", "connections"}})["latest"]}});
    EXPECT_EQ(frames[0]["data"], request);
  }
}

TEST_F(Connection, LargeMessagesGoOutWholeInBothDirections) {
  auto connection = must_open(sandbox_->wss_url());
  ASSERT_NE(connection, nullptr);
  // 3u << 20 is 3,145,728 bytes, so the message cannot fit in a single small frame or read.
  std::string big(3u << 20, 'x');
  // Distinct first and last characters catch a message that was cut at either end.
  big.front() = '[';
  big.back() = ']';
  ASSERT_TRUE(send_message(*connection, big).ok());
  Json frames = wait_for("frames", {{"type", "text"}});
  EXPECT_EQ(frames[0]["data"].get<std::string>().size(), big.size());
  EXPECT_EQ(frames[0]["data"], big);
  sandbox_->must({{"cmd", "push"}, {"text", big}});
  auto got = next_message(*rx_);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->text, big);
}

TEST_F(Connection, TextFragmentedAndBinaryFramesArriveAsTextInOrder) {
  auto connection = must_open(sandbox_->ws_url());
  ASSERT_NE(connection, nullptr);
  sandbox_->must({{"cmd", "push"}, {"text", "one"}});
  // Three fragments, the middle one empty, are joined into the single message "two".
  sandbox_->must({{"cmd", "fragments"}, {"parts", {"tw", "", "o"}}});
  // A Ping sits between data messages. It must not reach rx_, and it must not disturb the order of
  // the messages.
  sandbox_->must({{"cmd", "ping"}, {"hex", "01"}});
  sandbox_->must({{"cmd", "push"}, {"text", "三"}, {"binary", true}});
  sandbox_->must({{"cmd", "push_hex"}, {"hex", "61ff62"}});  // "a", an invalid byte, "b"
  sandbox_->must({{"cmd", "fragments"}, {"parts", {"fo", "ur"}}, {"binary", true}});
  // Binary frames arrive as Text. The invalid byte becomes the UTF-8 replacement character (EF BF
  // BD) between "a" and "b".
  const std::vector<std::string> expected = {"one", "two", "三", "a\xEF\xBF\xBD" "b", "four"};
  for (const auto& text : expected) {
    auto got = next_message(*rx_);
    ASSERT_TRUE(got.has_value()) << "waiting for " << text;
    EXPECT_EQ(got->kind, Kind::Text);
    EXPECT_EQ(got->text, text);
  }
  // The server's Ping was answered with its payload.
  wait_for("frames", {{"type", "pong"}, {"data", "01"}});
}

TEST_F(Connection, AFrameSentRightAfterTheHandshakeIsNotLost) {
  // The sandbox sends the greeting as soon as each handshake completes, and the client must still
  // deliver it.
  sandbox_->must({{"cmd", "set"}, {"greeting", "welcome"}});
  for (const std::string& url : {sandbox_->wss_url(), sandbox_->ws_url()}) {
    SCOPED_TRACE(url);
    ASSERT_NE(must_open(url), nullptr);
    auto got = next_message(*rx_);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->text, "welcome");
  }
}

// ---------------------------------------------------------------- closing

TEST_F(Connection, OurCloseIsAnsweredAndEndsTheConnection) {
  // Shutdown is started by us: the client sends Close, the sandbox answers, and the client reports
  // Shutdown on rx_.
  auto connection = must_open(sandbox_->wss_url());
  ASSERT_NE(connection, nullptr);
  shutdown_connection(*connection);
  EXPECT_TRUE(connection->stop_requested());
  Json close = wait_for("frames", {{"type", "close"}});
  EXPECT_EQ(close[0]["code"], 1005);  // a Close without status code
  auto got = next_message(*rx_, 3s);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->kind, Kind::Shutdown);
  // Once the connection is shut down, sends fail instead of queueing.
  EXPECT_FALSE(send_message(*connection, "late").ok());
  // Polls up to 300 × 10 ms = 3 s for the reader and writer threads to end.
  for (int i = 0; i < 300 && connection->threads_running(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(connection->threads_running());
  // A second shutdown only logs.
  shutdown_connection(*connection);
}

TEST_F(Connection, APeerThatDoesNotAnswerOurCloseIsCutOffAfterTwoSeconds) {
  auto connection = must_open(sandbox_->ws_url());
  ASSERT_NE(connection, nullptr);
  // After a stall the sandbox never answers the Close, so only the client's own timeout can end
  // the connection.
  sandbox_->must({{"cmd", "stall"}});
  const auto start = std::chrono::steady_clock::now();
  shutdown_connection(*connection);
  auto got = next_message(*rx_, 6s);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->kind, Kind::Shutdown);
  // The window of 1.8 s to 4 s brackets the two-second cut-off with room for a loaded machine.
  EXPECT_GE(waited, 1800ms);
  EXPECT_LE(waited, 4s);
}

TEST_F(Connection, ThePeersCloseIsEchoedAndEndsTheConnection) {
  struct Case {
    const char* why;
    Json command;
    int echoed;
  };
  const Case cases[] = {
      {"with a code", {{"cmd", "close"}, {"code", 4001}, {"reason", "bye"}}, 4001},
      {"without a code", {{"cmd", "close"}}, 1005},
      {"with a code a peer may not send", {{"cmd", "raw"}, {"hex", "880203ed"}}, 1002},  // 1005
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Clearing the records keeps the previous case's Close frame from satisfying wait_for below.
    sandbox_->must({{"cmd", "clear"}});
    auto connection = must_open(sandbox_->ws_url());
    ASSERT_NE(connection, nullptr);
    sandbox_->must(c.command);
    auto got = next_message(*rx_);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, Kind::Shutdown);
    Json close = wait_for("frames", {{"type", "close"}});
    // The client's answering Close must carry the code each case expects.
    EXPECT_EQ(close[0]["code"], c.echoed);
    EXPECT_FALSE(send_message(*connection, "after close").ok());
  }
}

TEST_F(Connection, ALostTcpConnectionYieldsShutdown) {
  auto connection = must_open(sandbox_->wss_url());
  ASSERT_NE(connection, nullptr);
  sandbox_->must({{"cmd", "push"}, {"text", "before"}});
  // The sandbox drops the TCP connection without a Close. The text pushed before the drop must
  // still come first, and Shutdown after it.
  sandbox_->must({{"cmd", "terminate"}});
  auto first = next_message(*rx_);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->text, "before");
  auto second = next_message(*rx_);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->kind, Kind::Shutdown);
  EXPECT_FALSE(send_message(*connection, "x").ok());
}

TEST_F(Connection, BadFramesEndTheConnectionWithACloseCode) {
  struct Case {
    const char* why;
    const char* hex;
    int close_code;
  };
  // Each case writes one raw frame that the client must reject with the listed close code.
  const Case cases[] = {
      {"reserved bits", "c10178", 1002},
      {"unknown opcode", "830178", 1002},
      {"masked server frame", "818101020304" "79", 1002},
      {"invalid UTF-8 in a text frame", "8102c328", 1007},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A new connection per case, with cleared records, ties each Close frame to its own case.
    sandbox_->must({{"cmd", "clear"}});
    auto connection = must_open(sandbox_->ws_url());
    ASSERT_NE(connection, nullptr);
    sandbox_->must({{"cmd", "raw"}, {"hex", c.hex}});
    auto got = next_message(*rx_);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, Kind::Shutdown);
    Json close = wait_for("frames", {{"type", "close"}});
    EXPECT_EQ(close[0]["code"], c.close_code);
  }
}

// The gateway stops reading: a writer stuck on the full socket does not stop
// the reader, which keeps delivering what the gateway sends; the frames not
// taken within 10 seconds end the connection.
TEST_F(Connection, AStalledPeerEndsTheConnectionWhileTheReaderKeepsReading) {
  auto connection = must_open(sandbox_->ws_url());
  ASSERT_NE(connection, nullptr);
  sandbox_->must({{"cmd", "stall"}});
  // 256 chunks of 1u << 20 = 1,048,576 bytes each, 256 MiB in all, are meant to fill the socket
  // while the sandbox has stopped reading.
  const std::string chunk(1u << 20, 'z');
  const auto start = std::chrono::steady_clock::now();
  Status sent;
  std::atomic<bool> writer_done{false};
  // The writer stops at the first failing send, and `sent` keeps that failure for the checks after
  // join.
  std::thread writer([&] {
    for (int i = 0; i < 256 && sent.ok(); ++i) sent = send_message(*connection, chunk);
    writer_done = true;
  });
  // The guard joins the writer if an ASSERT below returns early, since destroying a joinable
  // std::thread calls std::terminate.
  struct Joined {
    std::thread& thread;
    ~Joined() {
      if (thread.joinable()) thread.join();
    }
  } joined{writer};
  std::this_thread::sleep_for(500ms);
  // Half a second in, the writer must still be blocked, or the rest of the test proves nothing.
  EXPECT_FALSE(writer_done.load()) << "the socket never filled up";
  // While the writer is blocked, the reader must keep delivering what the sandbox pushes.
  for (int i = 0; i < 3; ++i) {
    const std::string text = "reply " + std::to_string(i);
    sandbox_->must({{"cmd", "push"}, {"text", text}});
    auto got = next_message(*rx_);
    EXPECT_TRUE(got.has_value() && got->kind == Kind::Text && got->text == text) << text;
  }
  writer.join();
  ASSERT_FALSE(sent.ok());
  EXPECT_NE(sent.error().display().find("write stalled"), std::string::npos) << sent.error().display();
  // The stalled write fails only after about the 10-second limit, so at least 9 s have passed
  // since the first send.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 9s);
  auto got = next_message(*rx_);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->kind, Kind::Shutdown);
  EXPECT_FALSE(send_message(*connection, "x").ok());
}

TEST_F(Connection, AnIdleConnectionCostsNextToNoCpu) {
  auto connection = must_open(sandbox_->wss_url());
  ASSERT_NE(connection, nullptr);
  // Sums user and system CPU time of this process in milliseconds. For example, 2 s 600000 µs of
  // user time and 0 s 700000 µs of system time give 2000 + 1300 = 3300.
  auto cpu_ms = [] {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
  };
  const auto before = cpu_ms();
  std::this_thread::sleep_for(1500ms);  // includes the first Ping and its Pong
  // Less than 150 ms of CPU over 1.5 s of idling rules out a loop that polls or spins.
  EXPECT_LT(cpu_ms() - before, 150);
  // Still alive and reading after the idle time.
  sandbox_->must({{"cmd", "push"}, {"text", "awake"}});
  auto got = next_message(*rx_);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->text, "awake");
}

// ---------------------------------------------------------------- heartbeat

std::int64_t epoch_ms() {
  // Wall-clock milliseconds, so that values can be compared with the sandbox's "t" stamps on its
  // records.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST_F(Connection, FirstPingAfterTwoSecondsThenMissesUntilTheLimit) {
  // With Pings unanswered, the only thing that can end the connection is the missed-Pong count.
  sandbox_->must({{"cmd", "set"}, {"answerPings", false}});
  const std::int64_t opened_at = epoch_ms();
  auto connection = must_open(sandbox_->ws_url(), /*ping_interval=*/1, /*missed_pong_limit=*/2);
  ASSERT_NE(connection, nullptr);
  // last_seen is in whole seconds. Allowing 1000 ms before opened_at covers the truncation, so
  // 12,345 ms at opening may show as 12 s, that is 12,000.
  EXPECT_LE(connection->last_seen() * 1000, epoch_ms());
  EXPECT_GE(connection->last_seen() * 1000, opened_at - 1000);

  Json first_ping = wait_for("frames", {{"type", "ping"}})[0];
  EXPECT_EQ(first_ping["data"], "");  // empty payload
  // With an interval of 1, the first Ping comes about two seconds after opening: no earlier than
  // 1800 ms and no later than 2800 ms.
  EXPECT_GE(first_ping["t"].get<std::int64_t>() - opened_at, 1800);
  EXPECT_LE(first_ping["t"].get<std::int64_t>() - opened_at, 2800);

  // A limit of 2 yields two PongMissed messages, then Shutdown.
  const Kind expected[] = {Kind::PongMissed, Kind::PongMissed, Kind::Shutdown};
  std::vector<std::int64_t> at;
  for (Kind kind : expected) {
    auto got = next_message(*rx_, 4s);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, kind);
    at.push_back(epoch_ms() - opened_at);
  }
  // The first miss comes at least one interval after the first Ping, which is at least 1800 + 1000
  // = 2800 ms after opening.
  EXPECT_GE(at[0], 2800);  // one interval after the first Ping
  EXPECT_GE(at[1] - at[0], 800);
  // The heartbeat ended at the limit: no third Ping follows.
  std::this_thread::sleep_for(1500ms);
  // The record still holds two frames after 1.5 s of waiting, so no third Ping went out.
  EXPECT_EQ(sandbox_->must({{"cmd", "records"}})["frames"].size(), 2u);
  // Nothing follows Shutdown on rx_.
  EXPECT_FALSE(next_message(*rx_, 10ms).has_value());
}

TEST_F(Connection, NeverGivesUpWithALimitOfZeroAndTakesAnIntervalOfZeroAsOneSecond) {
  sandbox_->must({{"cmd", "set"}, {"answerPings", false}});
  // An interval of 0 behaves as one second and a limit of 0 means there is no limit, so misses
  // keep coming without a Shutdown.
  auto connection = must_open(sandbox_->ws_url(), /*ping_interval=*/0, /*missed_pong_limit=*/0);
  ASSERT_NE(connection, nullptr);
  for (int i = 0; i < 3; ++i) {
    auto got = next_message(*rx_, 4s);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, Kind::PongMissed);
  }
  // About one Ping a second, not a flood.
  EXPECT_LE(sandbox_->must({{"cmd", "records"}})["frames"].size(), 5u);
}

TEST_F(Connection, PongsAndAnyOtherFrameCountAsAnswers) {
  auto connection = must_open(sandbox_->ws_url(), /*ping_interval=*/1, /*missed_pong_limit=*/3);
  ASSERT_NE(connection, nullptr);
  // Pings answered with Pongs, nothing else: no miss.
  auto pong_missed = [&](std::chrono::milliseconds within) {
    auto got = next_message(*rx_, within);
    while (got && got->kind == Kind::Text) got = next_message(*rx_, within);
    return got.has_value() && got->kind == Kind::PongMissed;
  };
  // 3.5 s at an interval of 1 spans several Pings, all answered, so no miss may appear.
  EXPECT_FALSE(pong_missed(3500ms));
  wait_for("frames", {{"type", "ping"}}, 2);
  // Pings unanswered, but the gateway keeps talking: still no miss.
  sandbox_->must({{"cmd", "set"}, {"answerPings", false}});
  // A text pushed roughly every 200 ms keeps traffic flowing while Pings go unanswered. Any
  // incoming frame counts as an answer, so no PongMissed appears.
  for (int i = 0; i < 8; ++i) {
    sandbox_->must({{"cmd", "push"}, {"text", "tick"}});
    auto got = next_message(*rx_, 250ms);
    if (got) {
      EXPECT_EQ(got->kind, Kind::Text);
    }
    std::this_thread::sleep_for(200ms);
  }
  // Drains the texts still queued so the check below sees only what comes after the traffic stops.
  while (auto got = next_message(*rx_, 10ms)) {
    EXPECT_EQ(got->kind, Kind::Text);
  }
  // Silence: the miss comes.
  EXPECT_TRUE(pong_missed(3s));
}

}  // namespace
}  // namespace zelan::transport
