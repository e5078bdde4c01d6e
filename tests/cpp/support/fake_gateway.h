// A scripted gateway for connector tests: the links it opens keep every
// frame written to them and can answer each request; the test pushes
// further messages on the latest connection's incoming channel.
//
// Thread rules: the state is shared with the links the gateway opened, which
// the connector's detached threads may hold after a test ends; every member
// takes the state's mutex.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::testing {

class FakeGateway {
 public:
  // Answers one request frame; no text means no answer.
  using Responder = std::function<std::optional<std::string>(const Json& header, const Json& body)>;

  struct State {
    std::mutex mutex;
    std::vector<std::string> frames;
    std::optional<transport::IncomingSender> incoming;  // of the latest connection
    Responder responder;
    bool refuse_connect = false;  // opening a link fails
    bool fail_writes = false;     // every write fails
    int opened = 0;
    int shutdowns = 0;
  };

  // A link: a write is refused after `fail_writes` or its shutdown, else
  // kept and passed to the responder.
  class Link final : public GatewayLink {
   public:
    Link(std::shared_ptr<State> state, transport::IncomingSender incoming);
    Status send_message(std::string_view text) override;
    void shutdown() override;

   private:
    std::shared_ptr<State> state_;
    transport::IncomingSender incoming_;
    bool closed_ = false;
  };

  LinkOpener opener();

  void set_responder(Responder responder);
  // Every request is answered with {"echo": body}.
  void echo();
  // Sends `message` on the latest connection's incoming channel.
  void push(transport::TransportMessage message);
  // Sends the reply to the request `request_id` with `body`.
  void reply(const std::string& request_id, const Json& body);
  std::vector<std::string> frames();
  template <class F>
  auto with_state(F f) {
    std::lock_guard lock(state_->mutex);
    return f(*state_);
  }

  // The text of a successful reply to the request `id`.
  static std::string reply_text(const std::string& id, const Json& body);

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The receiving ends of a client's event and callback channels.
struct ClientChannels {
  Receiver<SdkEvent> events;
  Receiver<CallbackMessage> callbacks;
};

// Gives `client` a connector whose links are `gateway`'s (no pause before
// its incoming-message thread) and whose signed requests `signer` signs;
// does not connect.
ClientChannels attach_connector(SdkClient& client, FakeGateway& gateway, RequestSigner signer);

}  // namespace zelan::testing
