// Building the SdkClient of one CoreSdk: the event channel, the connector
// (connected at once), the event listener and the client record.
//
// Thread rules: JavaScript thread; blocks while it connects.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "zelan/events.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan {

struct SessionOptions {
  std::string client_text;
  ConnectorSettings connector;  // `url` is the gateway URL text
  MarketDataEndpoints market_data;
  transport::HttpsLimits token_exchange_limits;
  LinkOpener opener = websocket_link_opener();
};

// ConfigUrlError when the gateway URL does not parse; the connect error
// (unchanged) when the gateway cannot be reached, in which case no thread is
// left running. On success the event listener forwards to `callbacks`.
Result<std::shared_ptr<SdkClient>> create_sdk_client(SessionOptions options, CallbackSender callbacks);

}  // namespace zelan
