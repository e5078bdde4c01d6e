// Deadlines of every blocking step of opening a connection: a peer that
// accepts TCP and then says nothing fails the step within its limit, with a
// text that names the timeout; the session's constructor, a login's
// reconnect and the token exchange come back instead of hanging.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "support/silent_peer.h"
#include "transport/https_post.h"
#include "transport/name_lookup.h"
#include "transport/socket_platform.h"
#include "transport/websocket_connection.h"
#include "zelan/zelan_sdk/auth.h"
#include "zelan/zelan_sdk/session_factory.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;
using testing::SilentPeer;
using Clock = std::chrono::steady_clock;

constexpr auto kShort = 300ms;
// Generous against a loaded machine, far below any default limit.
constexpr auto kWithin = 5s;

template <class F>
auto timed(F&& f) {
  const auto start = Clock::now();
  auto result = f();
  return std::make_pair(std::move(result), Clock::now() - start);
}

template <class R>
Status as_status(R result) {
  if (result.ok()) return ok_status();
  return std::move(result).error();
}

TEST(Deadlines, DefaultsAreThirtySecondsEach) {
  const transport::ConnectTimeouts steps;
  EXPECT_EQ(steps.tcp_connect, 30s);
  EXPECT_EQ(steps.tls_handshake, 30s);
  EXPECT_EQ(steps.http_handshake, 30s);
  EXPECT_EQ(transport::HttpsLimits{}.whole, 30s);
  EXPECT_EQ(ConnectorSettings{}.connect_timeouts.tcp_connect, 30s);
}

TEST(Deadlines, SilentPeerFailsEachHandshakeWithinItsLimit) {
  SilentPeer peer;
  const std::string host = "127.0.0.1:" + std::to_string(peer.port());
  const struct {
    std::string url;
    std::string names;
  } cases[] = {
      {"ws://" + host + "/", "the WebSocket handshake timed out after 300 ms"},
      {"wss://" + host + "/", "the TLS handshake timed out after 300 ms"},
  };
  for (const auto& c : cases) {
    auto [channel_tx, channel_rx] = make_channel<transport::TransportMessage>();
    auto [result, took] = timed([&, &tx = channel_tx] {
      return transport::transport_connect(c.url, std::nullopt, std::move(tx), 30, 2, {},
                                          transport::ConnectTimeouts::all(kShort));
    });
    ASSERT_FALSE(result.ok()) << c.url;
    EXPECT_NE(result.error().display().find(c.names), std::string::npos) << result.error().display();
    EXPECT_GE(took, kShort) << c.url;
    EXPECT_LT(took, kWithin) << c.url;
  }
}

TEST(Deadlines, HttpsPostToASilentServerFailsWithinItsLimit) {
  SilentPeer peer;
  const std::string url = "https://127.0.0.1:" + std::to_string(peer.port()) + "/token";
  // The TLS handshake's own limit, then the whole exchange's when it is the shorter.
  const struct {
    transport::HttpsLimits limits;
    std::string names;
  } cases[] = {
      {{transport::ConnectTimeouts::all(kShort), 30s}, "the TLS handshake timed out after 300 ms"},
      {{transport::ConnectTimeouts::all(30s), kShort}, "the HTTPS exchange timed out after 300 ms"},
  };
  for (const auto& c : cases) {
    auto [result, took] = timed([&] { return transport::https_post_json(url, "{}", c.limits); });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display().rfind(url + ": ", 0), 0u) << result.error().display();
    EXPECT_NE(result.error().display().find(c.names), std::string::npos) << result.error().display();
    EXPECT_LT(took, kWithin);
  }
}

// A listener whose accept queue is full and which never accepts: the
// system drops further connection attempts, so a connect waits.
TEST(Deadlines, TcpConnectToAFullBacklogFailsWithinItsLimit) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
  ASSERT_EQ(::listen(fd, 0), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const auto port = ntohs(addr.sin_port);
  std::vector<transport::Socket> fillers;
  bool stalled = false;
  for (int i = 0; i < 8 && !stalled; ++i) {
    auto [result, took] = timed([&] { return transport::connect_tcp("127.0.0.1", port, kShort); });
    if (result.ok()) {
      fillers.push_back(std::move(result).value());
      continue;
    }
    stalled = true;
    EXPECT_NE(result.error().display().find("connection timed out after 300 ms"), std::string::npos)
        << result.error().display();
    EXPECT_LT(took, kWithin);
  }
  ::close(fd);
  if (!stalled) GTEST_SKIP() << "this system accepts past a full backlog";
}

// A resolver that never answers (until the test lets it go): each way of
// opening a connection by host name fails within its connect limit, naming
// the host; an address literal needs no resolver at all.
TEST(Deadlines, ASilentResolverFailsEveryOpeningWithinItsLimit) {
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto asked = std::make_shared<std::atomic<int>>(0);
  auto previous = transport::replace_resolver([released, asked](const std::string&, const std::string&) {
    ++*asked;
    released.wait();
    return Result<std::vector<transport::ResolvedAddress>>(Error::message("released"));
  });
  const std::string timed_out = "Unable to connect to gw.example.invalid:443: name resolution timed out after 300 ms";
  const struct {
    const char* what;
    std::function<Status()> open;
    std::string prefix;  // the text before the timeout's
  } cases[] = {
      {"a TCP connect", [] { return as_status(transport::connect_tcp("gw.example.invalid", 443, kShort)); }, ""},
      {"the gateway's WebSocket",
       [] {
         auto [tx, rx] = make_channel<transport::TransportMessage>();
         return as_status(transport::transport_connect("wss://gw.example.invalid/TASP/XCPXWS", std::nullopt,
                                                       std::move(tx), 30, 2, {}, transport::ConnectTimeouts::all(kShort)));
       },
       ""},
      {"the HTTPS exchange",
       [] {
         return as_status(transport::https_post_json("https://gw.example.invalid/token", "{}",
                                                     {transport::ConnectTimeouts::all(kShort), 30s}));
       },
       "https://gw.example.invalid/token: "},
  };
  for (const auto& c : cases) {
    auto [status, took] = timed(c.open);
    ASSERT_FALSE(status.ok()) << c.what;
    EXPECT_EQ(status.error().display(), c.prefix + timed_out) << c.what;
    EXPECT_GE(took, kShort) << c.what;
    EXPECT_LT(took, kWithin) << c.what;
  }
  // The three openings name the same host and port: the later two wait for
  // the lookup the first one started.
  EXPECT_EQ(asked->load(), 1);
  // An address literal is read without asking the resolver.
  SilentPeer peer;
  auto literal = transport::connect_tcp("127.0.0.1", peer.port(), kShort);
  EXPECT_TRUE(literal.ok()) << literal.error().display();
  EXPECT_EQ(asked->load(), 1);
  transport::replace_resolver(std::move(previous));
  release->set_value();
}

// A resolver for the lookup tests: counts its calls, holds a socket while
// it works (as the system's resolver holds one towards its name server) and
// answers only when the test lets it, with the address of `port` on the
// loopback interface.
struct HeldResolver {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> asked{0};
  std::uint16_t port = 1;

};

// The resolver of `held`: the lookup thread keeps it alive, as it may still
// wait on it after the test has let go.
transport::Resolver resolver_of(std::shared_ptr<HeldResolver> held) {
  return [held](const std::string&, const std::string&) {
    ++held->asked;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    held->released.wait();
    if (fd >= 0) ::close(fd);
    return Result<std::vector<transport::ResolvedAddress>>(
        *transport::numeric_address("127.0.0.1", std::to_string(held->port)));
  };
}

// The entries of a folder of /proc/self: the process's threads or its open
// descriptors.
std::size_t proc_entries(const char* folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// Reconnecting again and again against a resolver that never answers: the
// one lookup in flight is waited for each time, and no attempt leaves a
// thread or a descriptor of its own behind.
TEST(NameLookups, ASilentResolverHoldsOneThreadHoweverOftenAConnectionIsTried) {
  if (!std::filesystem::exists("/proc/self/task")) GTEST_SKIP() << "no /proc on this system";
  auto held = std::make_shared<HeldResolver>();
  auto previous = transport::replace_resolver(resolver_of(held));
  const auto attempt = [] {
    auto [tx, rx] = make_channel<transport::TransportMessage>();
    return as_status(transport::transport_connect("wss://silent.example.invalid/TASP/XCPXWS", std::nullopt,
                                                  std::move(tx), 30, 2, {},
                                                  transport::ConnectTimeouts::all(20ms)));
  };
  const std::string timed_out =
      "Unable to connect to silent.example.invalid:443: name resolution timed out after 20 ms";
  Status first = attempt();
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error().display(), timed_out);
  const std::size_t threads = proc_entries("/proc/self/task");
  const std::size_t descriptors = proc_entries("/proc/self/fd");
  for (int i = 0; i < 50; ++i) {
    Status again = attempt();
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().display(), timed_out);
  }
  EXPECT_EQ(held->asked.load(), 1);
  EXPECT_LE(proc_entries("/proc/self/task"), threads);
  EXPECT_LE(proc_entries("/proc/self/fd"), descriptors);
  transport::replace_resolver(std::move(previous));
  held->release.set_value();
}

// A connection tried again while the lookup of an earlier, abandoned try is
// still running waits for that lookup within its own deadline and connects
// with its answer; a later try asks the resolver afresh.
TEST(NameLookups, ALaterTryWaitsForTheLookupStillRunning) {
  SilentPeer peer;
  auto held = std::make_shared<HeldResolver>();
  held->port = static_cast<std::uint16_t>(peer.port());
  auto previous = transport::replace_resolver(resolver_of(held));
  auto abandoned = transport::connect_tcp("joined.example.invalid", held->port, 20ms);
  ASSERT_FALSE(abandoned.ok());
  EXPECT_NE(abandoned.error().display().find("name resolution timed out after 20 ms"), std::string::npos);
  // The answer comes while the second try waits (it has long joined by then).
  std::thread answer([held] {
    std::this_thread::sleep_for(kShort);
    held->release.set_value();
  });
  auto joined = transport::connect_tcp("joined.example.invalid", held->port, kWithin);
  answer.join();
  EXPECT_TRUE(joined.ok()) << joined.error().display();
  EXPECT_EQ(held->asked.load(), 1);
  // The lookup leaves the table once answered; a new try starts another.
  const auto until = Clock::now() + kWithin;
  while (held->asked.load() < 2 && Clock::now() < until) {
    auto fresh = transport::connect_tcp("joined.example.invalid", held->port, kWithin);
    EXPECT_TRUE(fresh.ok()) << fresh.error().display();
  }
  EXPECT_EQ(held->asked.load(), 2);
  transport::replace_resolver(std::move(previous));
}

SessionOptions options_for(const std::string& url) {
  SessionOptions options;
  options.client_text = "t";
  options.connector.url = url;
  options.connector.router_start_delay = 0ms;
  options.connector.connect_timeouts = transport::ConnectTimeouts::all(kShort);
  return options;
}

TEST(Deadlines, SessionConstructorFailsAgainstASilentGateway) {
  SilentPeer peer;
  auto [tx, rx] = make_channel<CallbackMessage>();
  auto [result, took] = timed([&, tx = std::move(tx)]() mutable {
    return create_sdk_client(options_for("wss://127.0.0.1:" + std::to_string(peer.port()) + "/ws"), std::move(tx));
  });
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().display().find("timed out after 300 ms"), std::string::npos) << result.error().display();
  EXPECT_LT(took, kWithin);
}

TEST(Deadlines, LoginReconnectFailsAgainstAGatewayGoneSilent) {
  SilentPeer peer(SilentPeer::First::UpgradeWebSocket);
  auto [tx, rx] = make_channel<CallbackMessage>();
  auto client = create_sdk_client(options_for("ws://127.0.0.1:" + std::to_string(peer.port()) + "/ws"), std::move(tx));
  ASSERT_TRUE(client.ok()) << client.error().display();
  client.value()->connector->disconnect();
  const std::string fixtures = std::string(ZELAN_SOURCE_DIR) + "/tests/fixtures/cert/";
  auto [result, took] = timed([&] {
    return login(*client.value(), "A123456789", "pw", fixtures + "aes256.p12", std::string("zelan-pass"));
  });
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().display().find("the WebSocket handshake timed out after 300 ms"), std::string::npos)
      << result.error().display();
  EXPECT_LT(took, kWithin);
  EXPECT_GE(peer.accepted(), 2);
}

}  // namespace
}  // namespace zelan
