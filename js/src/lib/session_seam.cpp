/*
 * Opens the session behind each CoreSdk through a replaceable opener. By default it builds
 * connector options from the settings and any chosen timings, and creates the SDK client with the
 * sending end of a new callback channel. It then returns that client and the channel's receiving
 * end as a Session. The opener and the timings are unlocked statics, so they belong to the
 * JavaScript thread.
 */
#include "lib/session_seam.h"

#include <utility>

#include "base/no_destructor.h"
#include "callback/callback_messages.h"
#include "zelan/endpoints.h"
#include "zelan/zelan_sdk/session_factory.h"

namespace zelan::js {

namespace {

// JavaScript thread only.
ConnectorTimings& timings() {
  // Both timings start absent, so the connector keeps its own figures until set_connector_timings
  // is called.
  static ConnectorTimings chosen;
  return chosen;
}

Result<Session> open_gateway_session(const CoreSdkSettings& settings) {
  auto [callback_sender, callback_receiver] = make_channel<CallbackMessage>();
  SessionOptions options;
  options.client_text = settings.client_text;
  options.connector.url = settings.gateway_url;
  options.connector.ping_interval = static_cast<std::uint64_t>(settings.ping_interval);
  options.connector.missed_pong_limit = settings.missed_pong_limit;
  // Only timings that were chosen override the connector's defaults; a later set_connector_timings
  // affects only sessions opened after it.
  if (timings().reply_timeout) options.connector.request_timeout = *timings().reply_timeout;
  if (timings().settle_pause) options.connector.router_start_delay = *timings().settle_pause;
  options.market_data = {endpoints::realtime_rest_url(), std::string(endpoints::kMarketDataDomain)};
  auto client = create_sdk_client(std::move(options), std::move(callback_sender));
  if (!client.ok()) return std::move(client).error();
  Session session;
  session.client = std::make_shared<ClientBox>();
  session.client->session = std::move(client).value();
  session.callbacks = make_callback_source(std::move(callback_receiver));
  return session;
}

SessionOpener& current_opener() {
  static NoDestructor<SessionOpener> opener(open_gateway_session);
  return opener.get();
}

}  // namespace

Result<Session> open_session(const CoreSdkSettings& settings) {
  return current_opener()(settings);
}

void set_connector_timings(ConnectorTimings chosen) { timings() = chosen; }

SessionOpener replace_session_opener(SessionOpener opener) {
  // Hands back the old opener so a test can restore it, as withTestSession does once its function
  // returns.
  return std::exchange(current_opener(), std::move(opener));
}

}  // namespace zelan::js
