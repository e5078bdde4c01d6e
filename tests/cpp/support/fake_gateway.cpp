/*
 * Fakes the gateway a connector talks to: one shared state under its mutex is held by the gateway
 * and by every link its opener creates. The connector's threads write through links, and tests
 * read frames and counters through the gateway. Each open stores the newest connection's incoming
 * sender, which push and reply use, so a link must be opened before either is called. When a
 * responder is set, each kept frame is read as a header and a body, and any answer goes back on
 * that link's own incoming channel.
 */
#include "support/fake_gateway.h"

#include <utility>

namespace zelan::testing {

using transport::TransportMessage;

FakeGateway::Link::Link(std::shared_ptr<State> state, transport::IncomingSender incoming)
    : state_(std::move(state)), incoming_(std::move(incoming)) {}

Status FakeGateway::Link::send_message(std::string_view text) {
  std::lock_guard lock(state_->mutex);
  // A refused write is not kept in frames, and a shutdown closes only this link, not the others.
  if (state_->fail_writes || closed_) return Error::message("Trying to work with closed connection");
  // The frame is kept before any parsing, so frames also holds texts the responder never sees.
  state_->frames.emplace_back(text);
  if (!state_->responder) return ok_status();
  // A request frame is two JSON values back to back, a header then a body; a text with fewer
  // values is kept but gets no answer.
  JsonStream stream(text);
  auto header = stream.next();
  auto body = stream.next();
  if (!header.ok() || !*header || !body.ok() || !*body) return ok_status();
  // The responder runs with the state's std::mutex held, which is not recursive, so it must not
  // call back into the gateway.
  if (auto reply = state_->responder(**header, **body))
    incoming_.send(TransportMessage::text_message(std::move(*reply)));
  return ok_status();
}

void FakeGateway::Link::shutdown() {
  std::lock_guard lock(state_->mutex);
  // Counts every call, repeats included, so one link shut down twice adds two.
  ++state_->shutdowns;
  closed_ = true;
}

LinkOpener FakeGateway::opener() {
  return [state = state_](const ConnectorSettings&,
                          transport::IncomingSender incoming) -> Result<std::shared_ptr<GatewayLink>> {
    std::lock_guard lock(state->mutex);
    // Checked before counting, so opened counts only the links actually handed out.
    if (state->refuse_connect) return Error::message("Connection refused (os error 111)");
    ++state->opened;
    // Overwritten on each open, which is what points push at the newest connection.
    state->incoming = incoming;
    return std::shared_ptr<GatewayLink>(std::make_shared<Link>(state, std::move(incoming)));
  };
}

void FakeGateway::set_responder(Responder responder) {
  std::lock_guard lock(state_->mutex);
  state_->responder = std::move(responder);
}

void FakeGateway::echo() {
  set_responder([](const Json& header, const Json& body) -> std::optional<std::string> {
    return reply_text(header["_requestID"].get<std::string>(), Json{{"echo", body}});
  });
}

void FakeGateway::push(TransportMessage message) {
  std::lock_guard lock(state_->mutex);
  state_->incoming->send(std::move(message));
}

void FakeGateway::reply(const std::string& request_id, const Json& body) {
  push(TransportMessage::text_message(reply_text(request_id, body)));
}

std::vector<std::string> FakeGateway::frames() {
  std::lock_guard lock(state_->mutex);
  return state_->frames;
}

std::string FakeGateway::reply_text(const std::string& id, const Json& body) {
  // The header object and the body are written back to back, matching the two-value framing that
  // send_message reads.
  return write_json(Json{{"_requestID", id}, {"Z", 0}, {"_code", 0}}) + write_json(body);
}

// The fake opener ignores the settings, so the URL is never dialed; a zero delay starts the router
// thread at once.
ClientChannels attach_connector(SdkClient& client, FakeGateway& gateway, RequestSigner signer) {
  auto [event_sender, event_receiver] = make_channel<SdkEvent>();
  auto [callback_sender, callback_receiver] = make_channel<CallbackMessage>();
  ConnectorSettings settings;
  settings.url = "wss://gateway.test/TASP/XCPXWS";
  settings.router_start_delay = std::chrono::milliseconds(0);
  client.event_sender = event_sender;
  client.connector =
      std::make_shared<WsConnector>(settings, event_sender, callback_sender, gateway.opener());
  client.connector->set_request_signer(std::move(signer));
  return ClientChannels{std::move(event_receiver), std::move(callback_receiver)};
}

}  // namespace zelan::testing
