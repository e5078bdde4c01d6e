/*
 * Builds a connected SdkClient. It creates the event channel, checks that the gateway URL parses
 * and connects the connector. It then starts the event listener with the channel's receiving end,
 * the callbacks, and the shared logged-in flag and session identifier. The sending end goes to the
 * connector and to the client.
 */
#include "zelan/zelan_sdk/session_factory.h"

#include "transport/web_url.h"
#include "zelan/zelan_sdk/event_listener.h"

namespace zelan {

Result<std::shared_ptr<SdkClient>> create_sdk_client(SessionOptions options, CallbackSender callbacks) {
  auto [event_sender, event_receiver] = make_channel<SdkEvent>();
  // Only a URL that does not parse fails here; one with another scheme fails
  // when the connection is opened.
  auto url = transport::parse_web_url(options.connector.url);
  if (!url.ok()) return SdkError::with_text(SdkError::Kind::ConfigUrlError, url.error().display());

  auto client = std::make_shared<SdkClient>();
  client->connector = std::make_shared<WsConnector>(std::move(options.connector), event_sender,
                                                    callbacks, std::move(options.opener));
  // A failed connect returns before the listener is started, so no listener thread exists on that
  // path.
  ZELAN_RETURN_IF_ERROR(client->connector->connect());

  client->event_listener = EventListener::start(EventListenerState{
      std::move(event_receiver), std::move(callbacks), client->logged_in, client->session_aupt});
  // The sender is moved only after the connector has been given it above.
  client->event_sender = std::move(event_sender);
  client->client_text = std::move(options.client_text);
  client->market_data = std::move(options.market_data);
  client->token_exchange_limits = options.token_exchange_limits;
  return client;
}

}  // namespace zelan
