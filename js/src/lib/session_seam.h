// The seam between the CoreSdk class and the session layer.
//
// The CoreSdk constructor reads and checks its arguments, installs the
// logger, then calls `open_session` once with the settings. The session layer
// builds the connector, connects, starts its own threads and hands back the
// shared SDK client and the receiving end of the callback channel; the
// binding then starts the callback pump and creates the service objects.
//
// Thread rules: `open_session` runs on the JavaScript thread and may block
// while it connects.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "callback/callback_pump.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::js {

// What the CoreSdk constructor read from JavaScript.
struct CoreSdkSettings {
  std::string client_text;
  std::int64_t ping_interval = 30;     // seconds; negative or absent -> 30
  std::int64_t missed_pong_limit = 2;  // passed on unchanged
  std::string gateway_url;             // the default gateway URL when absent
};

// The SDK client shared by a CoreSdk and its four service objects; it lives
// until the last of the five is released. Every JavaScript method takes the
// client's own mutex (`SdkClient::mutex`) around its SDK operation. Tests may
// build a box without a client.
struct ClientBox {
  std::shared_ptr<SdkClient> session;
};

struct Session {
  std::shared_ptr<ClientBox> client;
  std::shared_ptr<CallbackSource> callbacks;  // receiving end of the callback channel
};

// Opens the session of one CoreSdk (connects to the gateway). The error's
// display text becomes the constructor's thrown message (code
// "GenericFailure").
Result<Session> open_session(const CoreSdkSettings& settings);

// Timings of the sessions opened from now on (tests only; the test hook
// `setConnectorTimings`): how long a call waits for its reply, and the
// settle pause of each connect. Absent ones are the connector's own.
struct ConnectorTimings {
  std::optional<std::chrono::milliseconds> reply_timeout;
  std::optional<std::chrono::milliseconds> settle_pause;
};
void set_connector_timings(ConnectorTimings timings);

// Replaces the session opener (tests only); returns the previous one.
using SessionOpener = std::function<Result<Session>(const CoreSdkSettings&)>;
SessionOpener replace_session_opener(SessionOpener opener);

}  // namespace zelan::js
