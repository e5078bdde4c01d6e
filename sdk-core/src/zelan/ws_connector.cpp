/*
 * Connects the SDK to the gateway over a WebSocket and carries method calls over that connection.
 * connect opens a link through the opener, routes incoming text inline and through a detached
 * router thread, and gives each connection a new generation number, so the closing steps of an
 * older connection leave the connected flag of a newer one alone. Method calls register an
 * identifier with the shared registry, claim the connection's reading before writing, and wait for
 * the registry to deliver the reply. Every checked reply passes through check_response_status.
 * disconnect and close retire the current link; close also waits for its threads.
 */
#include "zelan/ws_connector.h"

#include <thread>

#include <fmt/format.h>

#include "base/logger.h"
#include "base/stage_clock.h"
#include "base/thread.h"
#include "cert/sign_request.h"
#include "zelan/types.h"

namespace zelan {
namespace {

constexpr std::string_view kTarget = "sdk_core::zelan::ws_connector";

// One call's reading of its reply: the claim on the connection's reading,
// taken when it is made.
class WebSocketCallerReading final : public CallerReading {
 public:
  // connection_ is declared before claim_, so it is set before the claim is built from it;
  // reversing the member order would build the claim from an empty pointer.
  explicit WebSocketCallerReading(std::shared_ptr<transport::WebSocketConnection> connection)
      : connection_(std::move(connection)), claim_(*connection_) {}
  Status send(std::string_view text) override { return transport::send_message(*connection_, text, claim_); }
  // The read result is dropped: the caller's own arrived predicate decides whether the reply came.
  void read_until(const std::function<bool()>& arrived, std::chrono::steady_clock::time_point deadline) override {
    (void)transport::read_while_waiting(*connection_, claim_, arrived, deadline);
  }

 private:
  std::shared_ptr<transport::WebSocketConnection> connection_;
  transport::ReadingClaim claim_;
};

// The live WebSocket connection as the connector sees it; its waiting
// callers read their replies themselves.
class WebSocketLink final : public GatewayLink {
 public:
  explicit WebSocketLink(std::shared_ptr<transport::WebSocketConnection> connection)
      : connection_(std::move(connection)) {}
  Status send_message(std::string_view text) override {
    return transport::send_message(*connection_, text);
  }
  void shutdown() override { transport::shutdown_connection(*connection_); }
  bool wait_closed(std::chrono::steady_clock::time_point deadline) override {
    return transport::wait_threads_ended(*connection_, deadline);
  }
  // Each reading shares the connection, so a pending call keeps it alive even after the connector
  // has let go of the link.
  std::unique_ptr<CallerReading> expect_reply() override {
    return std::make_unique<WebSocketCallerReading>(connection_);
  }
  void replies_handed_on() override { transport::reply_handed_on(*connection_); }

 private:
  std::shared_ptr<transport::WebSocketConnection> connection_;
};

// The first `count` characters (Unicode scalar values) of UTF-8 `text`.
std::string_view first_chars(std::string_view text, std::size_t count) {
  // Counts only bytes that start a character (those that are not 10xxxxxx continuation bytes) and
  // cuts before the character numbered count. For example "héllo" with count 2 cuts at byte 3 and
  // gives "hé". Count 0 gives an empty view, and a text with fewer characters comes back whole.
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0U) == 0x80U) continue;
    if (seen++ == count) return text.substr(0, i);
  }
  return text;
}

}  // namespace

LinkOpener websocket_link_opener() {
  return [](const ConnectorSettings& settings,
            transport::IncomingSender incoming) -> Result<std::shared_ptr<GatewayLink>> {
    // Hands the connection the heartbeat, connect-time limits and inline text handler from the
    // settings the connector prepared.
    auto connection = transport::transport_connect(settings.url, std::nullopt, std::move(incoming),
                                                   settings.ping_interval,
                                                   settings.missed_pong_limit, settings.on_text,
                                                   settings.connect_timeouts);
    if (!connection.ok()) return std::move(connection).error();
    return std::shared_ptr<GatewayLink>(
        std::make_shared<WebSocketLink>(std::move(connection).value()));
  };
}

WsConnector::WsConnector(ConnectorSettings settings, EventSender events, CallbackSender callbacks,
                         LinkOpener opener)
    : settings_(std::move(settings)),
      events_(std::move(events)),
      callbacks_(std::move(callbacks)),
      opener_(std::move(opener)) {}

// Calls disconnect rather than close, so destruction does not wait for the connection's threads to
// end.
WsConnector::~WsConnector() {
  disconnect();
  ZELAN_INFO(kTarget, "dropping zelan websocket connector");
}

Status WsConnector::connect() {
  std::lock_guard lock(mutex_);
  // A fresh channel, stop signal and inline router are made for each connection, so nothing from
  // an earlier connection receives this one's messages.
  auto [incoming_sender, incoming_receiver] = make_channel<transport::TransportMessage>();
  auto stop = std::make_shared<RouterStop>(incoming_sender);
  auto inline_routing = std::make_shared<InlineRouting>(registry_, events_, callbacks_, stop);
  // A copy of the settings carries this connection's text handler; settings_ itself keeps no
  // handler.
  ConnectorSettings opening = settings_;
  opening.on_text = [inline_routing](std::string& text, bool more_follow) {
    return inline_routing->route(text, more_follow);
  };
  auto opened = opener_(opening, std::move(incoming_sender));
  // The opener runs before any state is touched and the generation is bumped only after it
  // succeeds, so a failed open leaves the generation, the flag and the old link as they were.
  if (!opened.ok()) return std::move(opened).error();
  std::shared_ptr<GatewayLink> link = std::move(opened).value();
  const std::uint64_t generation = ++generation_;

  if (!events_.send(SdkEvent::of(SdkEvent::Kind::Connected)))
    ZELAN_ERROR(kTarget, "send ws connected info error");
  connected_->mark_connected(generation);
  // The previous connection's thread ends; as its connection is no longer
  // the current one, its closing steps leave the flag and the new calls be.
  if (router_stop_) router_stop_->request();
  connection_ = link;
  router_stop_ = stop;
  router_ended_.reset();

  // The pause is taken with the mutex held, so other connector calls wait through it.
  std::this_thread::sleep_for(settings_.router_start_delay);
  ZELAN_TRACE(kTarget, "Starting handle_incoming_messages");
  auto inputs = std::make_shared<RouterInputs>(RouterInputs{
      std::move(incoming_receiver), stop, events_, callbacks_, settings_.idle_timeout,
      registry_, link, connected_, generation, std::move(inline_routing)});
  auto ended = std::make_shared<ThreadEnd>();
  Status started = start_detached_thread("zelan_router", [inputs, ended] {
    // The inputs go with the call: every share they hold (the connection
    // among them) is released before the end is marked.
    handle_incoming_messages(std::move(*inputs));
    ended->mark();
  });
  // When the router thread cannot start, this generation is marked not connected and the new link
  // is shut down before the error is returned.
  if (!started.ok()) {
    ZELAN_ERROR(kTarget, "could not start handle_incoming_messages: {}", started.error().display());
    connected_->mark_disconnected(generation);
    link->shutdown();
    return started;
  }
  router_ended_ = ended;
  return ok_status();
}

void WsConnector::disconnect() {
  std::lock_guard lock(mutex_);
  if (!connection_) return;
  // Marks only the current generation not connected, and returns without waiting for the link or
  // the router thread to end.
  connected_->mark_disconnected(generation_);
  connection_->shutdown();
  if (router_stop_) router_stop_->request();
}

bool WsConnector::close() {
  std::lock_guard lock(mutex_);
  if (!connection_) return true;
  connected_->mark_disconnected(generation_);
  connection_->shutdown();
  if (router_stop_) router_stop_->request();
  // Neither thread waited for here takes the connector's mutex.
  const auto deadline = std::chrono::steady_clock::now() + kCloseLimit;
  // Both waits share one deadline, so close blocks for at most kCloseLimit in total.
  const bool link_closed = connection_->wait_closed(deadline);
  // With no router thread recorded (its start failed), the router counts as ended.
  const bool router_ended = !router_ended_ || router_ended_->wait_until(deadline);
  if (!link_closed || !router_ended) {
    ZELAN_WARN(kTarget, "the connection did not end within {} ms", kCloseLimit.count());
  }
  // The connection's last shares here: its socket and wake-up handles are
  // freed with it.
  connection_.reset();
  router_stop_.reset();
  router_ended_.reset();
  return link_closed && router_ended;
}

void WsConnector::set_request_signer(RequestSigner signer) {
  std::lock_guard lock(mutex_);
  signer_ = std::move(signer);
}

void WsConnector::set_signing_certificate(SharedCertificate certificate) {
  // A null certificate removes the signer instead of installing one that signs with nothing.
  if (!certificate) {
    set_request_signer(nullptr);
    return;
  }
  // The lambda keeps its own share of the certificate for as long as the signer is installed.
  set_request_signer([certificate = std::move(certificate)](Json& body) {
    return sign_request(certificate, body);
  });
}

// Must run with mutex_ held: both callers take it first. The request is taken by reference because
// signing can replace its text body with a parsed tree.
Result<PendingReply> WsConnector::send_request(const GatewayMethod& method, MethodRequest& request,
                                               std::string& request_id) {
  // Fails before any identifier is used, so a refused call consumes no counter value.
  if (!connected_->connected() || !connection_) return ConnectionClosed{};
  // The generation is read with the mutex held, so the call is registered against the connection
  // that will carry it.
  const std::uint64_t generation = generation_;
  // The counter gives 0, 1, 2… in the order calls get here. An error after this point (parsing or
  // signing) leaves that number unused.
  request_id = request_id_text(request_counter_.fetch_add(1));
  stages::mark(stages::Stage::BodyMade);
  if (method.is_signed && signer_) {
    // The signer adds to the tree: a body made as text is read back first.
    if (request.body_text) {
      ZELAN_ASSIGN_OR_RETURN(request.body, parse_json(*request.body_text));
      request.body_text.reset();
    }
    ZELAN_RETURN_IF_ERROR(signer_(request.body));
    stages::mark(stages::Stage::Signed);
  }
  const std::string frame = request_frame(method, request_id, request);
  log::write_joined(log::Level::Debug, kTarget, "[method call] = ", frame);
  // The call is registered before the frame is written, so a reply that arrives at once finds its
  // waiter.
  PendingReply pending = registry_->register_call(request_id, generation);
  // The reply is to wake this caller alone, however soon it comes.
  std::unique_ptr<CallerReading> reading = connection_->expect_reply();
  // Without a reading claim, the link's plain send is used. On a failed write the registration is
  // removed, so no waiter is left behind for a frame that never went out.
  if (Status sent = reading ? reading->send(frame) : connection_->send_message(frame); !sent.ok()) {
    registry_->deregister_call(request_id);
    return std::move(sent).error();  // `reading`, dropped, gives the socket back
  }
  pending.read_with(std::move(reading));
  stages::mark(stages::Stage::FrameWritten);
  return pending;
}

Result<Json> WsConnector::call_method(const GatewayMethod& method, MethodRequest request) {
  // The mutex is held through the wait, so calls on one connector run one at a time.
  std::lock_guard lock(mutex_);
  std::string request_id;
  ZELAN_ASSIGN_OR_RETURN(PendingReply pending, send_request(method, request, request_id));
  ZELAN_TRACE(kTarget, "sent method call to browser via websocket");
  ZELAN_TRACE(kTarget, "waiting for response from call registry: {} {}", request_id,
              first_chars(request.printed, 400));
  std::optional<ReplyMessage> message = pending.wait_message(settings_.request_timeout);
  if (!message) return Timeout{};
  ZELAN_TRACE(kTarget, "received response for: {} {}", request_id, request.printed);
  return checked_reply(pending, std::move(*message));
}

Result<PendingReply> WsConnector::start_method_call(const GatewayMethod& method,
                                                    MethodRequest request) {
  std::lock_guard lock(mutex_);
  // The identifier is filled in but not passed back; the pending reply is what the caller waits
  // on.
  std::string request_id;
  return send_request(method, request, request_id);
}

// Takes no lock, so it can be called after the caller's locks are released following
// start_method_call.
Result<Json> await_reply(PendingReply& pending, std::chrono::nanoseconds timeout) {
  std::optional<ReplyMessage> message = pending.wait_message(timeout);
  if (!message) return Timeout{};
  return checked_reply(pending, std::move(*message));
}

Result<Json> checked_reply(const PendingReply& pending, ReplyMessage message) {
  // A delivered error comes back as it is and skips the status check; only a reply body is
  // checked.
  CallReply reply = pending.read_message(std::move(message));
  if (!reply.ok()) return std::move(reply).error();
  return check_response_status(std::move(reply).value());
}

}  // namespace zelan
