// The connection's log lines, as the installed logger files them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/sandbox_process.h"
#include "support/test_log.h"
#include "transport/websocket_connection.h"

namespace zelan::transport {
namespace {

using namespace std::chrono_literals;

bool has_record(const std::vector<std::string>& records, const std::string& level, const std::string& message) {
  return zelan::testing::has_record(records, level, "sdk_core::transport::websocket_connection", message);
}

TEST(ConnectionLog, WritesTheConnectionsLifeToTheProgramLog) {
  ASSERT_TRUE(zelan::testing::test_log().installed);
  auto sandbox = zelan::testing::SandboxProcess::start();
  ASSERT_NE(sandbox, nullptr);

  sandbox->must({{"cmd", "handshake_answer"}, {"status", 302}});
  auto [tx0, rx0] = make_channel<TransportMessage>();
  EXPECT_FALSE(transport_connect(sandbox->ws_url(), std::nullopt, tx0, 30, 2).ok());

  const std::string url = sandbox->ws_url("/TASP/XCPXWS");
  {
    auto [tx, rx] = make_channel<TransportMessage>();
    auto connection = transport_connect(url, std::nullopt, tx, 30, 2);
    ASSERT_TRUE(connection.ok()) << connection.error().display();
    sandbox->must({{"cmd", "terminate"}});
    auto got = rx.receive_until(std::chrono::steady_clock::now() + 5s);
    ASSERT_TRUE(got.value.has_value());
    EXPECT_EQ(got.value->kind, TransportMessage::Kind::Shutdown);
    shutdown_connection(**connection);
    for (int i = 0; i < 300 && (*connection)->threads_running(); ++i) std::this_thread::sleep_for(10ms);
  }

  const auto records = zelan::testing::program_records(zelan::testing::test_log().dir);
  EXPECT_TRUE(has_record(records, "WARN", "No `Location` found in redirect"));
  EXPECT_TRUE(has_record(records, "INFO", "Successfully connected to WebSocket: " + url));
  EXPECT_TRUE(has_record(records, "INFO", "====start ping pong schedule with pong_inteval=30, and 2 ===="));
  EXPECT_TRUE(has_record(records, "DEBUG", "Connection reset without closing handshake"));
  EXPECT_TRUE(has_record(records, "INFO", "Sending shutdown message to message handling loop"));
  EXPECT_TRUE(has_record(records, "DEBUG",
                         "Couldn't shut down WS connection for SDK None: Trying to work with closed connection"));
  EXPECT_TRUE(has_record(records, "INFO", "====stop ping pong schedule===="));
  EXPECT_TRUE(has_record(records, "INFO", "dropping websocket connection"));
}

}  // namespace
}  // namespace zelan::transport
