// The connector over a real TLS WebSocket to the sandbox gateway: request
// frames on the wire, replies as Text and Binary frames, pushed reports and
// notices, the gateway closing, disconnect and reconnect.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/sandbox_process.h"
#include "zelan/ws_connector.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;
using zelan::testing::SandboxProcess;

const Json kOkStatus = Json::parse(R"({"date":"20261213","time":"093000","code":0,"count":1,"erro":"0"})");

class ConnectorSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here ends SetUp, so no later line dereferences a null sandbox, and gtest
    // then skips the test body.
    sandbox_ = SandboxProcess::start();
    ASSERT_NE(sandbox_, nullptr);
    // The connector's URL is wss, so the sandbox's test CA must be trusted before any test calls
    // connect, or the TLS handshake fails.
    sandbox_->trust_test_ca();
    // The senders go into the connector and the receivers stay in the fixture: events_ gets
    // connection events, callbacks_ gets pushed reports.
    auto [event_sender, event_receiver] = make_channel<SdkEvent>();
    auto [callback_sender, callback_receiver] = make_channel<CallbackMessage>();
    events_ = std::move(event_receiver);
    callbacks_ = std::move(callback_receiver);
    ConnectorSettings settings;
    settings.url = sandbox_->wss_url("/TASP/XCPXWS");
    // Nothing connects yet, so each test can script the gateway first and then call connect
    // itself.
    connector_ = std::make_unique<WsConnector>(settings, std::move(event_sender), std::move(callback_sender));
  }

  // The connector goes first, while the sandbox process it talks to is still running.
  void TearDown() override { connector_.reset(); }

  // Tells the sandbox how to answer requests for `oprn`. Keys in `extra` add to or replace the
  // command's top-level keys, so passing "header" replaces the default header entirely, as the
  // HTML case below does.
  void script(const std::string& oprn, Json body, Json extra = Json::object()) {
    Json cmd = {{"cmd", "script"}, {"oprn", oprn}, {"header", {{"Z", 0}, {"_code", 0}}}, {"body", std::move(body)}};
    for (auto& [key, value] : extra.items()) cmd[key] = value;
    sandbox_->must(std::move(cmd));
  }

  std::optional<SdkEvent> next_event(std::chrono::milliseconds wait = 10s) {
    // An empty optional means the wait ran out, which makes an EXPECT_EQ against an event fail
    // instead of blocking the test.
    return events_.receive_until(std::chrono::steady_clock::now() + wait).value;
  }

  // The texts of the request frames the gateway received, in order.
  std::vector<std::string> request_texts(int count) {
    // Blocks in the sandbox until `count` text frames have arrived; the filter counts only text
    // frames, which is how requests travel.
    Json frames = sandbox_->must({{"cmd", "wait"}, {"kind", "frames"}, {"filter", {{"type", "text"}}},
                                  {"count", count}})["records"];
    std::vector<std::string> texts;
    for (const Json& frame : frames) texts.push_back(frame["data"].get<std::string>());
    return texts;
  }

  std::unique_ptr<SandboxProcess> sandbox_;
  Receiver<SdkEvent> events_;
  Receiver<CallbackMessage> callbacks_;
  std::unique_ptr<WsConnector> connector_;
};

// Request IDs go up from "0" in call order, so the four calls below are 0 to 3.
TEST_F(ConnectorSandbox, RequestsAndRepliesOverTheWire) {
  script("GetXBFTXOrd", {{"TAStatus", kOkStatus}, {"XBFTXORDS", {{"XBFTXORDS", Json::array()}}}});
  // The gateway sends this reply as a Binary frame rather than Text.
  script("SetXBFTXOrd", {{"TAStatus", kOkStatus}, {"XBFTXORD", {{"ordn", "A0001"}}}}, {{"binary", true}});
  // The replaced header has no default keys beyond these and adds a text/html Content-Type; the
  // call must then fail.
  script("WktXBFTXAcc", Json::object(), {{"header", {{"Z", 0}, {"_code", 0}, {"Content-Type", "text/html"}}}});
  // bodyText sends this raw text as the body, which is not a complete JSON value.
  script("RepXBIFSINS", Json::object(), {{"bodyText", "{\"broken\":"}});

  ASSERT_TRUE(connector_->connect().ok());
  EXPECT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Connected));

  // The keys are given as sett, _json, clor and the value holds non-ASCII text and a quote;
  // texts[0] expects them on the wire sorted (_json, clor, sett), with the text kept as UTF-8 and
  // the quote escaped.
  auto orders = connector_->call_method(methods::kOrderResults,
                                        MethodRequest{Json{{"sett", "0012345"}, {"_json", 1}, {"clor", "備註\"x"}}, "q"});
  ASSERT_TRUE(orders.ok()) << orders.error().display();
  EXPECT_TRUE((*orders)["XBFTXORDS"]["XBFTXORDS"].is_array());

  // A Binary reply frame is read as text.
  auto pending = connector_->start_method_call(methods::kFutOptPlaceOrder, MethodRequest{Json{{"o", 1}}, "o"});
  ASSERT_TRUE(pending.ok());
  auto placed = await_reply(*pending, 10s);
  ASSERT_TRUE(placed.ok()) << placed.error().display();
  EXPECT_EQ((*placed)["XBFTXORD"]["ordn"], "A0001");

  auto html = connector_->call_method(methods::kEstimateMargin, MethodRequest{Json::object(), "m"});
  ASSERT_FALSE(html.ok());
  EXPECT_EQ(html.error().display(), "call id");

  auto broken = connector_->call_method(methods::kMarginLoanQuota, MethodRequest{Json::object(), "b"});
  ASSERT_FALSE(broken.ok());
  // rfind(prefix, 0) == 0 is a starts-with test, because the rest of the message varies.
  EXPECT_EQ(broken.error().display().rfind("回傳格式解析失敗: 原因 中台回傳 body 錯誤(", 0), 0U)
      << broken.error().display();

  const auto texts = request_texts(4);
  ASSERT_EQ(texts.size(), 4U);
  // A request frame is the header object followed at once by the body object, with no separator.
  EXPECT_EQ(texts[0], "{\"_intf\":\"ICPXBF\",\"_oprn\":\"GetXBFTXOrd\",\"_requestID\":\"0\"}"
                      "{\"_json\":1,\"clor\":\"備註\\\"x\",\"sett\":\"0012345\"}");
  EXPECT_EQ(texts[1], R"({"_intf":"ICPXBF","_oprn":"SetXBFTXOrd","_requestID":"1"}{"o":1})");
  // Cutting at the first '}' keeps just the header, which holds no nested braces; the body after
  // it is not checked, and neither is texts[2].
  EXPECT_EQ(texts[3].substr(0, texts[3].find('}') + 1),
            R"({"_intf":"ICPXBI","_oprn":"RepXBIFSINS","_requestID":"3"})");
}

TEST_F(ConnectorSandbox, PushedReportsAndNoticesReachTheirChannels) {
  ASSERT_TRUE(connector_->connect().ok());
  ASSERT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Connected));
  // The first push goes as a Text frame and the second as a Binary one; each must be routed by its
  // "_t" value.
  sandbox_->must({{"cmd", "push"},
                  {"text", R"({"_c":"c","_t":"P.XBFTXORD","U":"u"})"
                           R"({"domn":1,"date":"20261213","txse":"9","comp":6460,"sett":"0012345","txen":"E"})"}});
  sandbox_->must({{"cmd", "push"}, {"text", R"({"_c":"c","_t":"P.XBSAUTHN","U":"u"}{"_oxtp":58,"aupt":"k1"})"},
                  {"binary", true}});
  auto report = callbacks_.receive_until(std::chrono::steady_clock::now() + 10s);
  ASSERT_TRUE(report);
  EXPECT_EQ(report.value->kind, CallbackMessage::Kind::StockOrder);
  EXPECT_EQ(report.value->message, "[E]");
  // The Connected event was already taken at the start, so the next event must be the key change
  // from the second push.
  EXPECT_EQ(next_event(), SdkEvent::api_key_changed("k1", ApiKeyChangeKind::Modified));
}

TEST_F(ConnectorSandbox, GatewayClosingFailsWaitingCallsAndReconnectWorks) {
  script("GetXBFTXOrd", {{"TAStatus", kOkStatus}});
  // noReply leaves the call below waiting, so the gateway's close is what ends it.
  script("SetXBFTXOrd", Json::object(), {{"noReply", true}});
  ASSERT_TRUE(connector_->connect().ok());
  ASSERT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Connected));
  auto pending = connector_->start_method_call(methods::kFutOptPlaceOrder, MethodRequest{Json::object(), "o"});
  ASSERT_TRUE(pending.ok());
  (void)request_texts(1);
  sandbox_->must({{"cmd", "close"}, {"code", 1000}});
  auto reply = await_reply(*pending, 10s);
  ASSERT_FALSE(reply.ok());
  EXPECT_TRUE(reply.error().holds<ConnectionClosed>()) << reply.error().display();
  EXPECT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Disconnected));
  EXPECT_FALSE(connector_->is_connected());
  // While disconnected, a call fails at once with ConnectionClosed instead of waiting.
  auto refused = connector_->call_method(methods::kOrderResults, MethodRequest{Json::object(), "q"});
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().holds<ConnectionClosed>());

  // The same connector object connects again after the gateway closed it.
  ASSERT_TRUE(connector_->connect().ok());
  EXPECT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Connected));
  auto again = connector_->call_method(methods::kOrderResults, MethodRequest{Json::object(), "q"});
  ASSERT_TRUE(again.ok()) << again.error().display();
  const auto texts = request_texts(2);
  // Only two text frames exist, because the refused call sent none; the one sent after
  // reconnecting must carry request ID "1".
  EXPECT_EQ(texts.back().substr(0, texts.back().find('}') + 1),
            R"({"_intf":"ICPXBF","_oprn":"GetXBFTXOrd","_requestID":"1"})");

  connector_->disconnect();
  EXPECT_FALSE(connector_->is_connected());
  EXPECT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Disconnected));
  // The test ends only once the sandbox has recorded two close frames across the two connections.
  sandbox_->must({{"cmd", "wait"}, {"kind", "frames"}, {"filter", {{"type", "close"}}}, {"count", 2}});
}

TEST_F(ConnectorSandbox, SilentGatewayIsGivenUpAfterTheMissedPongLimit) {
  // The gateway stops answering pings, so every ping counts as a missed pong.
  sandbox_->must({{"cmd", "set"}, {"answerPings", false}});
  script("SetXBFTXOrd", Json::object(), {{"noReply", true}});
  auto [event_sender, event_receiver] = make_channel<SdkEvent>();
  ConnectorSettings settings;
  settings.url = sandbox_->wss_url("/TASP/XCPXWS");
  settings.ping_interval = 1;
  settings.missed_pong_limit = 2;
  // A default CallbackSender is passed because this test reads no pushed reports.
  WsConnector connector(settings, event_sender, CallbackSender());
  ASSERT_TRUE(connector.connect().ok());
  auto pending = connector.start_method_call(methods::kFutOptPlaceOrder, MethodRequest{Json::object(), "o"});
  ASSERT_TRUE(pending.ok());
  std::vector<SdkEvent::Kind> seen;
  // The loop stops at Disconnected or after 15s without any event; with a limit of 2, the expected
  // order is Connected, two PongMissed, then Disconnected.
  while (auto event = event_receiver.receive_until(std::chrono::steady_clock::now() + 15s).value) {
    seen.push_back(event->kind);
    if (event->kind == SdkEvent::Kind::Disconnected) break;
  }
  const std::vector<SdkEvent::Kind> expected = {SdkEvent::Kind::Connected, SdkEvent::Kind::PongMissed,
                                                SdkEvent::Kind::PongMissed, SdkEvent::Kind::Disconnected};
  EXPECT_EQ(seen, expected);
  auto reply = await_reply(*pending, 10s);
  ASSERT_FALSE(reply.ok());
  EXPECT_TRUE(reply.error().holds<ConnectionClosed>());
  EXPECT_FALSE(connector.is_connected());
}

// Port 1 on loopback over plain ws accepts no connection, so connect must fail, and no Connected
// or Disconnected event may be sent.
TEST_F(ConnectorSandbox, UnreachableGatewayFailsConnectWithoutEvents) {
  auto [event_sender, event_receiver] = make_channel<SdkEvent>();
  ConnectorSettings settings;
  settings.url = "ws://127.0.0.1:1/TASP/XCPXWS";
  WsConnector connector(settings, event_sender, CallbackSender());
  EXPECT_FALSE(connector.connect().ok());
  EXPECT_FALSE(connector.is_connected());
  EXPECT_FALSE(event_receiver.try_receive());
}

}  // namespace
}  // namespace zelan
