// The connector against a fake gateway link: framing and identifiers,
// refused and failed calls, replies, signing, timeouts, the loss of the
// connection, disconnect and reconnect.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cert/load_certificate.h"
#include "cert_der_builder.h"
#include "support/fake_gateway.h"
#include "support/test_log.h"
#include "zelan/ws_connector.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;
using testing::FakeGateway;
using transport::TransportMessage;

MethodRequest request(Json body) { return MethodRequest{std::move(body), "Request { }"}; }

class ConnectorTest : public ::testing::Test {
 protected:
  // Builds one event channel and one callback channel, keeping the receiving ends for the
  // assertions and the sending ends for the connector; the URL is fixed and router_start_delay is
  // zero, and both are copied into settings_ before any connector exists.
  ConnectorTest() {
    auto [event_sender, event_receiver] = make_channel<SdkEvent>();
    auto [callback_sender, callback_receiver] = make_channel<CallbackMessage>();
    events_ = std::move(event_receiver);
    callbacks_ = std::move(callback_receiver);
    ConnectorSettings settings;
    settings.url = "wss://gateway.test/TASP/XCPXWS";
    settings.router_start_delay = 0ms;
    settings_ = settings;
    event_sender_ = std::move(event_sender);
    callback_sender_ = std::move(callback_sender);
  }

  // Creates the connector on first use and reuses it for the rest of the test, so settings_ and
  // the gateway's opener are read only once; later changes to settings_ reach no connector already
  // built.
  WsConnector& connector() {
    if (!connector_)
      connector_ = std::make_unique<WsConnector>(settings_, event_sender_, callback_sender_,
                                                 gateway_.opener());
    return *connector_;
  }

  // Gives an empty optional when nothing arrives within `wait` (2s by default); tests pass a short
  // wait such as 50ms to assert that no event was posted at all.
  std::optional<SdkEvent> next_event(std::chrono::milliseconds wait = 2s) {
    return events_.receive_until(std::chrono::steady_clock::now() + wait).value;
  }

  // A frame is two JSON values back to back, header then body, as in
  // {"_oprn":"AthMFAAUTHN","_requestID":"1"}{}; this reads the first one and writes it out again,
  // or gives an empty string when the stream fails or yields nothing.
  std::string header_of(const std::string& frame) {
    JsonStream stream(frame);
    auto header = stream.next();
    return header.ok() && *header ? write_json(**header) : std::string();
  }
  // Skips the header value and returns the body as a Json value, or a default Json when the second
  // value is missing or unreadable.
  Json body_of(const std::string& frame) {
    JsonStream stream(frame);
    (void)stream.next();
    auto body = stream.next();
    return body.ok() && *body ? **body : Json();
  }

  // Each test gets its own fake gateway; its opener hands the connector a link whose written
  // frames, pushed messages and counters the tests inspect.
  FakeGateway gateway_;
  ConnectorSettings settings_;
  EventSender event_sender_;
  CallbackSender callback_sender_;
  Receiver<SdkEvent> events_;
  Receiver<CallbackMessage> callbacks_;
  // Declared last so it is destroyed first, before the gateway, senders and receivers it was
  // handed.
  std::unique_ptr<WsConnector> connector_;
};

// With an echoing gateway each call gets a reply whose "echo" member holds the sent body;
// identifiers count up from "0" on this connector, and an answered call leaves the registry.
TEST_F(ConnectorTest, CallsAreFramedWithSequentialIdentifiersAndGetTheirReplies) {
  gateway_.echo();
  ASSERT_TRUE(connector().connect().ok());
  EXPECT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Connected));
  EXPECT_TRUE(connector().is_connected());

  // The body is built as sett, _json, comp, but the frame below shows it written as _json, comp,
  // sett, so the exact-text comparisons depend on write_json's key order.
  auto first = connector().call_method(methods::kOrderResults,
                                       request(Json{{"sett", "1"}, {"_json", 1}, {"comp", "6460"}}));
  ASSERT_TRUE(first.ok()) << first.error().display();
  EXPECT_EQ((*first)["echo"]["comp"], "6460");
  auto second = connector().call_method(methods::kAuthenticatePhase2, request(Json::object()));
  ASSERT_TRUE(second.ok());

  // frames() lists the texts the connector wrote, in the order they were written.
  const auto frames = gateway_.frames();
  ASSERT_EQ(frames.size(), 2U);
  EXPECT_EQ(frames[0],
            R"({"_intf":"ICPXBF","_oprn":"GetXBFTXOrd","_requestID":"0"})"
            R"({"_json":1,"comp":"6460","sett":"1"})");
  // This method's header carries no "_intf", and an empty body is written as {}.
  EXPECT_EQ(frames[1], R"({"_oprn":"AthMFAAUTHN","_requestID":"1"}{})");
  EXPECT_EQ(connector().registry()->size(), 0U);
}

// Calls made before connect fail with ConnectionClosed, write nothing and take no identifier, so
// the first call after connecting still carries "0".
TEST_F(ConnectorTest, CallRefusedWhenNotConnectedUsesNoIdentifier) {
  gateway_.echo();
  auto refused = connector().call_method(methods::kOrderResults, request(Json::object()));
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().holds<ConnectionClosed>());
  EXPECT_EQ(refused.error().display(), "Unable to make method calls because underlying connection is closed");
  auto refused_start = connector().start_method_call(methods::kFutOptPlaceOrder, request(Json::object()));
  ASSERT_FALSE(refused_start.ok());
  EXPECT_TRUE(gateway_.frames().empty());

  ASSERT_TRUE(connector().connect().ok());
  ASSERT_TRUE(connector().call_method(methods::kOrderResults, request(Json::object())).ok());
  EXPECT_EQ(header_of(gateway_.frames().at(0)), R"({"_intf":"ICPXBF","_oprn":"GetXBFTXOrd","_requestID":"0"})");
}

// Every reply here carries a TAStatus with code 3, and its "cause" text becomes the error's
// display text; identifiers are still used up by refused and failed calls: call "0" is refused by
// status, call "1" fails to write, so the next frame carries "2".
TEST_F(ConnectorTest, FailedStatusAndFailedWritesStillUseTheirIdentifier) {
  gateway_.set_responder([](const Json& header, const Json&) -> std::optional<std::string> {
    return FakeGateway::reply_text(
        header["_requestID"].get<std::string>(),
        Json::parse(R"({"TAStatus":{"date":"d","time":"t","code":3,"count":0,"cause":"委託失敗"}})"));
  });
  ASSERT_TRUE(connector().connect().ok());
  auto refused = connector().call_method(methods::kOrderResults, request(Json::object()));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().display(), "委託失敗");

  // with_state runs the lambda on the gateway's state and returns its result, which later tests
  // use to read counters.
  gateway_.with_state([](FakeGateway::State& s) { s.fail_writes = true; });
  auto failed = connector().call_method(methods::kOrderResults, request(Json::object()));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().display(), "Trying to work with closed connection");
  // A call whose write failed is not left in the registry.
  EXPECT_EQ(connector().registry()->size(), 0U);

  gateway_.with_state([](FakeGateway::State& s) { s.fail_writes = false; });
  gateway_.echo();
  ASSERT_TRUE(connector().call_method(methods::kOrderResults, request(Json::object())).ok());
  EXPECT_EQ(header_of(gateway_.frames().back()), R"({"_intf":"ICPXBF","_oprn":"GetXBFTXOrd","_requestID":"2"})");
}

// kConditionSet is signed only once a signer is set (frame 0 goes out plain, frame 1 signed),
// kConditionGet is never signed even with a signer (frame 2), and a signer's error ends
// start_method_call before anything is written, which is why only three frames exist.
TEST_F(ConnectorTest, OnlySignedMethodsAreSignedAndOnlyWithASigner) {
  gateway_.echo();
  ASSERT_TRUE(connector().connect().ok());
  ASSERT_TRUE(connector().call_method(methods::kConditionSet, request(Json{{"a", 1}})).ok());
  connector().set_request_signer([](Json& body) {
    body["_sigs"] = "99";
    body["_sigf"] = "a";
    body["_sign"] = "c2ln";
    return ok_status();
  });
  ASSERT_TRUE(connector().call_method(methods::kConditionSet, request(Json{{"a", 1}})).ok());
  ASSERT_TRUE(connector().call_method(methods::kConditionGet, request(Json{{"a", 1}})).ok());
  connector().set_request_signer([](Json&) -> Status { return Error::message("signing failed"); });
  auto unsigned_call = connector().start_method_call(methods::kFutOptPlaceOrder, request(Json{{"a", 1}}));
  ASSERT_FALSE(unsigned_call.ok());
  EXPECT_EQ(unsigned_call.error().display(), "signing failed");

  const auto frames = gateway_.frames();
  ASSERT_EQ(frames.size(), 3U);
  EXPECT_EQ(body_of(frames[0]), (Json{{"a", 1}}));
  // Takes the text after "}{" so the signed body is compared byte for byte, including the three
  // fields the signer added.
  EXPECT_EQ(frames[1].substr(frames[1].find("}{") + 1), R"({"_sigf":"a","_sign":"c2ln","_sigs":"99","a":1})");
  EXPECT_EQ(body_of(frames[2]), (Json{{"a", 1}}));
  EXPECT_EQ(connector().registry()->size(), 0U);
}

// A loaded certificate adds _sigf, _sigs and _sign to signed bodies; _sigf lists the body's own
// keys joined by commas, and removing the three fields gives back the body unchanged.
TEST_F(ConnectorTest, CertificateSignsTheBodyOfSignedMethodsOnly) {
  auto certificate = load_certificate(certtest::fixture_path("aes256.p12"), certtest::kPassword, certtest::kUserId);
  ASSERT_TRUE(certificate.ok()) << certificate.error().display();
  gateway_.echo();
  ASSERT_TRUE(connector().connect().ok());
  connector().set_signing_certificate(certificate.value());
  const Json body = {{"_json", 1}, {"comp", "6460"}, {"request", "{\"a\":1}"}};
  ASSERT_TRUE(connector().call_method(methods::kConditionSet, request(body)).ok());
  ASSERT_TRUE(connector().call_method(methods::kConditionGet, request(body)).ok());
  // Passing nullptr removes the certificate, so the third kConditionSet frame goes out unsigned.
  connector().set_signing_certificate(nullptr);
  ASSERT_TRUE(connector().call_method(methods::kConditionSet, request(body)).ok());

  const auto frames = gateway_.frames();
  ASSERT_EQ(frames.size(), 3U);
  EXPECT_EQ(header_of(frames[0]), R"({"_intf":"LTWKAVRED","_oprn":"AtxXBFTXORD","_requestID":"0"})");
  const Json signed_body = body_of(frames[0]);
  EXPECT_EQ(signed_body["_sigf"], "_json,comp,request");
  EXPECT_TRUE(signed_body["_sigs"].is_string());
  EXPECT_FALSE(signed_body["_sign"].get<std::string>().empty());
  Json stripped = signed_body;
  for (const char* key : {"_sigf", "_sign", "_sigs"}) stripped.erase(key);
  EXPECT_EQ(stripped, body);
  EXPECT_EQ(body_of(frames[1]), body);
  EXPECT_EQ(body_of(frames[2]), body);
}

// No responder is set, so nothing answers; await_reply gives a Timeout only after the whole 20ms,
// and timing out leaves the call in the registry (size 1).
TEST_F(ConnectorTest, TimedOutCallStaysRegistered) {
  ASSERT_TRUE(connector().connect().ok());
  auto pending = connector().start_method_call(methods::kOrderResults, request(Json::object()));
  ASSERT_TRUE(pending.ok());
  const auto started = std::chrono::steady_clock::now();
  auto timed_out = await_reply(*pending, 20ms);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 20ms);
  ASSERT_FALSE(timed_out.ok());
  EXPECT_TRUE(timed_out.error().holds<Timeout>());
  EXPECT_EQ(timed_out.error().display(), "The event waited for never came");
  EXPECT_EQ(connector().registry()->size(), 1U);
  // Its late reply finds no one waiting; routing goes on.
  gateway_.push(TransportMessage::text_message(FakeGateway::reply_text("0", Json::object())));
}

// The reply is pushed before anyone waits; the loop polls the registry every 1ms, at most 5000
// times, until the router has taken the call out.
TEST_F(ConnectorTest, AReplyAlreadyRoutedIsTakenEvenWithAZeroTimeout) {
  ASSERT_TRUE(connector().connect().ok());
  auto pending = connector().start_method_call(methods::kFutOptPlaceOrder, request(Json{{"o", 1}}));
  ASSERT_TRUE(pending.ok());
  gateway_.push(TransportMessage::text_message(FakeGateway::reply_text("0", Json{{"ordn", "A2"}})));
  // The router takes the call out of the registry as it hands the reply over.
  for (int i = 0; i < 5000 && connector().registry()->size() != 0; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(connector().registry()->size(), 0U);
  // Because the reply was already handed over, a zero timeout still returns it rather than a
  // Timeout.
  auto reply = await_reply(*pending, 0ns);
  ASSERT_TRUE(reply.ok()) << reply.error().display();
  EXPECT_EQ((*reply)["ordn"], "A2");
}

// Another call made while the order is pending gets its own reply, and the order's reply, pushed
// 20ms later from another thread, still reaches its PendingReply.
TEST_F(ConnectorTest, PendingOrderReplyIsAwaitedAfterTheConnectorIsFree) {
  ASSERT_TRUE(connector().connect().ok());
  auto pending = connector().start_method_call(methods::kFutOptPlaceOrder, request(Json{{"o", 1}}));
  ASSERT_TRUE(pending.ok());
  EXPECT_EQ(pending->request_id(), "0");
  // The connector is free for other calls while the order waits.
  gateway_.echo();
  ASSERT_TRUE(connector().call_method(methods::kOrderResults, request(Json::object())).ok());
  std::thread gateway([&] {
    std::this_thread::sleep_for(20ms);
    gateway_.push(TransportMessage::text_message(FakeGateway::reply_text("0", Json{{"ordn", "A1"}})));
  });
  // 100,000,000 seconds is long enough to count as no limit here; join comes before any ASSERT can
  // return, so the pushing thread never outlives the fixture it uses.
  auto reply = await_reply(*pending, std::chrono::seconds(100'000'000));
  gateway.join();
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ((*reply)["ordn"], "A1");
}

// A missed pong followed by shutdown fails both pending calls with ConnectionClosed, posts
// PongMissed and then Disconnected in that order, empties the registry, shuts the link down and
// refuses later calls.
TEST_F(ConnectorTest, LosingTheConnectionFailsWaitingCallsAndPostsDisconnected) {
  ASSERT_TRUE(connector().connect().ok());
  ASSERT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Connected));
  auto a = connector().start_method_call(methods::kFutOptPlaceOrder, request(Json::object()));
  auto b = connector().start_method_call(methods::kFutOptPlaceOrder, request(Json::object()));
  ASSERT_TRUE(a.ok() && b.ok());
  gateway_.push(TransportMessage::pong_missed());
  gateway_.push(TransportMessage::shutdown());
  // Takes the addresses of both pending replies so each one is awaited in place.
  for (auto* pending : {&*a, &*b}) {
    auto reply = await_reply(*pending, 5s);
    ASSERT_FALSE(reply.ok());
    EXPECT_TRUE(reply.error().holds<ConnectionClosed>());
  }
  EXPECT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::PongMissed));
  EXPECT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Disconnected));
  EXPECT_FALSE(connector().is_connected());
  EXPECT_EQ(connector().registry()->size(), 0U);
  EXPECT_GE(gateway_.with_state([](FakeGateway::State& s) { return s.shutdowns; }), 1);
  auto refused = connector().call_method(methods::kOrderResults, request(Json::object()));
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().holds<ConnectionClosed>());
}

// disconnect() clears the connected state at once and fails the pending call; connecting again
// opens a second link (opened is 2).
TEST_F(ConnectorTest, DisconnectIsImmediateAndTheNextConnectStartsAfresh) {
  ASSERT_TRUE(connector().connect().ok());
  ASSERT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Connected));
  auto pending = connector().start_method_call(methods::kFutOptPlaceOrder, request(Json::object()));
  ASSERT_TRUE(pending.ok());
  connector().disconnect();
  EXPECT_FALSE(connector().is_connected());
  auto reply = await_reply(*pending, 5s);
  ASSERT_FALSE(reply.ok());
  EXPECT_TRUE(reply.error().holds<ConnectionClosed>());
  EXPECT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Disconnected));

  gateway_.echo();
  ASSERT_TRUE(connector().connect().ok());
  EXPECT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Connected));
  auto again = connector().call_method(methods::kOrderResults, request(Json::object()));
  ASSERT_TRUE(again.ok()) << again.error().display();
  // The identifier counter survives the reconnect: the pending call took "0", so the first call on
  // the new link carries "1".
  EXPECT_EQ(header_of(gateway_.frames().back()), R"({"_intf":"ICPXBF","_oprn":"GetXBFTXOrd","_requestID":"1"})");
  EXPECT_EQ(gateway_.with_state([](FakeGateway::State& s) { return s.opened; }), 2);
  // After Connected, nothing else arrives within 50ms, so no Disconnected is posted for the old
  // link.
  EXPECT_FALSE(next_event(50ms).has_value());
}

// When the gateway refuses to connect, connect() returns the error text, the connector stays
// disconnected, no event is posted, and disconnect() afterwards has nothing to undo.
TEST_F(ConnectorTest, FailedConnectChangesNothingAndPostsNothing) {
  gateway_.with_state([](FakeGateway::State& s) { s.refuse_connect = true; });
  Status connected = connector().connect();
  ASSERT_FALSE(connected.ok());
  EXPECT_EQ(connected.error().display(), "Connection refused (os error 111)");
  EXPECT_FALSE(connector().is_connected());
  EXPECT_FALSE(next_event(50ms).has_value());
  connector().disconnect();  // nothing to do
}

// A pushed report with topic X.XBFTXORD, domn 2 and _oxtp 15 becomes a FutOptOrderChanged
// callback, and its message "[E]C" is built here from txen "E" and txec "C".
TEST_F(ConnectorTest, ReportsGoToTheCallbackChannel) {
  ASSERT_TRUE(connector().connect().ok());
  gateway_.push(TransportMessage::text_message(
      R"({"_c":"c","_t":"X.XBFTXORD","U":"u"})"
      R"({"domn":2,"_oxtp":15,"txen":"E","txec":"C","date":"20261213","txse":"1","comp":6460,"sett":"1"})"));
  auto message = callbacks_.receive_until(std::chrono::steady_clock::now() + 2s);
  ASSERT_TRUE(message);
  EXPECT_EQ(message.value->kind, CallbackMessage::Kind::FutOptOrderChanged);
  EXPECT_EQ(message.value->message, "[E]C");
}

// The end of an old connection leaves a newer one alone: its flag, its
// calls, and no Disconnected for it.
TEST(IncomingThread, ClosingOfAReplacedConnectionLeavesTheNewerOneAlone) {
  // Runs the router directly on this thread for generation 1 while the flag already says
  // generation 2; the call "9" belongs to generation 2 and "8" to generation 1.
  auto registry = std::make_shared<WaitingCallRegistry>();
  auto flag = std::make_shared<ConnectedFlag>();
  flag->mark_connected(2);
  PendingReply newer = registry->register_call("9", 2);
  PendingReply older = registry->register_call("8", 1);
  auto [incoming_sender, incoming_receiver] = make_channel<TransportMessage>();
  auto [event_sender, event_receiver] = make_channel<SdkEvent>();
  auto [callback_sender, callback_receiver] = make_channel<CallbackMessage>();
  FakeGateway gateway;
  // Calls the gateway's opener by hand with default settings, so the router gets a link without
  // any connector.
  auto link = gateway.opener()(ConnectorSettings{}, incoming_sender);
  ASSERT_TRUE(link.ok());
  // The shutdown is queued before the router starts, so handle_incoming_messages handles it and
  // returns.
  incoming_sender.send(TransportMessage::shutdown());
  handle_incoming_messages(RouterInputs{std::move(incoming_receiver),
                                        std::make_shared<RouterStop>(incoming_sender), event_sender,
                                        callback_sender, std::chrono::seconds(100'000'000),
                                        registry, *link, flag, 1, nullptr});
  EXPECT_TRUE(flag->connected());
  EXPECT_EQ(flag->generation(), 2U);
  EXPECT_EQ(registry->size(), 1U);
  // The generation-2 call is still waiting: only the calls of the ending generation are failed.
  EXPECT_FALSE(newer.wait_for(1ms).has_value());
  auto reply = older.wait_for(1s);
  ASSERT_TRUE(reply && !reply->ok());
  EXPECT_TRUE(reply->error().holds<ConnectionClosed>());
  EXPECT_FALSE(event_receiver.try_receive());
  // The router still shuts down its own link exactly once.
  EXPECT_EQ(gateway.with_state([](FakeGateway::State& s) { return s.shutdowns; }), 1);
}

// The router ends either when no sender of its incoming channel is left or when nothing arrives
// within receive_timeout; both ways clear the flag, post Disconnected and fail the waiting call.
TEST(IncomingThread, EndsWhenEverySenderIsGoneOrOnTimeout) {
  for (bool timeout : {false, true}) {
    auto registry = std::make_shared<WaitingCallRegistry>();
    auto flag = std::make_shared<ConnectedFlag>();
    flag->mark_connected(1);
    PendingReply waiting = registry->register_call("0", 1);
    auto [incoming_sender, incoming_receiver] = make_channel<TransportMessage>();
    auto [event_sender, event_receiver] = make_channel<SdkEvent>();
    auto [callback_sender, callback_receiver] = make_channel<CallbackMessage>();
    FakeGateway gateway;
    // The link and the RouterStop are given empty senders so that, in the first case, releasing
    // incoming_sender leaves no sender at all.
    auto link = gateway.opener()(ConnectorSettings{}, Sender<TransportMessage>());
    ASSERT_TRUE(link.ok());
    std::optional<Sender<TransportMessage>> kept;
    // With timeout set, `kept` holds the sender through the loop, so only the 10ms timeout can end
    // it; otherwise release() gives up the last sender.
    if (timeout) kept = std::move(incoming_sender);
    else incoming_sender.release();
    // 100,000,000 seconds keeps a timeout out of the first case.
    const std::chrono::nanoseconds receive_timeout =
        timeout ? std::chrono::nanoseconds(10ms) : std::chrono::nanoseconds(std::chrono::seconds(100'000'000));
    handle_incoming_messages(RouterInputs{std::move(incoming_receiver),
                                          std::make_shared<RouterStop>(Sender<TransportMessage>()),
                                          event_sender, callback_sender, receive_timeout, registry,
                                          *link, flag, 1, nullptr});
    EXPECT_FALSE(flag->connected()) << timeout;
    EXPECT_EQ(event_receiver.try_receive().value, SdkEvent::of(SdkEvent::Kind::Disconnected)) << timeout;
    auto reply = waiting.wait_for(1s);
    ASSERT_TRUE(reply && !reply->ok());
    EXPECT_TRUE(reply->error().holds<ConnectionClosed>());
  }
}

// The request's "auin" value must not appear in any program log record, while the request text and
// the response body are logged.
TEST(ConnectorLog, RequestTextsAreLoggedWithoutSecrets) {
  ASSERT_TRUE(testing::test_log().installed);
  FakeGateway gateway;
  gateway.echo();
  auto [event_sender, event_receiver] = make_channel<SdkEvent>();
  auto [callback_sender, callback_receiver] = make_channel<CallbackMessage>();
  ConnectorSettings settings;
  settings.router_start_delay = 0ms;
  WsConnector connector(settings, event_sender, callback_sender, gateway.opener());
  ASSERT_TRUE(connector.connect().ok());
  ASSERT_TRUE(connector.call_method(methods::kAuthenticatePhase2,
                                    request(Json{{"auin", "pa55word-XYZ"}, {"ptid", "A123"}}))
                  .ok());
  std::string logged;
  // Joins every program log record so a single find can search them all.
  for (const std::string& record : testing::program_records(testing::test_log().dir)) logged += record + "\n";
  EXPECT_NE(logged.find("[method call] = "), std::string::npos) << logged;
  EXPECT_NE(logged.find("[ws response body]"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("pa55word-XYZ"), std::string::npos) << logged;
}

}  // namespace
}  // namespace zelan
