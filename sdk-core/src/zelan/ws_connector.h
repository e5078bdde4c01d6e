// WsConnector: the SDK's connector to the trading gateway.
//
// It holds the gateway URL and heartbeat settings, the event and callback
// channels, the waiting-call registry and, while connected, the live
// connection with its incoming-message thread. `connect` opens a connection;
// `disconnect` ends it; `call_method` frames a request as the gateway's
// envelope, signs it when the method is signed and a certificate is loaded,
// sends it and waits for its reply; `start_method_call` stops after sending
// and hands back the pending reply, so order operations can release their
// locks before waiting.
//
// Thread rules: every member function locks the connector's own mutex for
// its whole run (`call_method` includes its wait). Lock order: the SdkClient
// mutex, then the connector's mutex, then the registry's or the socket's.
// The incoming-message thread never takes the connector's mutex, so a caller
// waiting inside `call_method` cannot block its own reply. `is_connected`
// takes no lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "cert/signing_certificate.h"
#include "transport/waiting_call_registry.h"
#include "transport/websocket_connection.h"
#include "zelan/events.h"
#include "zelan/message_router.h"
#include "zelan/methods.h"

namespace zelan {

struct ConnectorSettings {
  std::string url;                        // "wss://..." or "ws://..."
  std::uint64_t ping_interval = 30;       // seconds
  std::int64_t missed_pong_limit = 2;     // 0 or less: never give up
  // How long a request waits for its reply (queries and order entries alike).
  std::chrono::nanoseconds request_timeout = kReplyTimeout;
  // How long the incoming-message thread waits for a text before it gives
  // the connection up: so long that, in practice, an idle session is ended
  // only by the heartbeat or the loss of the connection (Pings and Pongs
  // never reach that thread, so the reply timeout would end a quiet session).
  std::chrono::nanoseconds idle_timeout = std::chrono::seconds(100'000'000);
  // The limits of the TCP connect, TLS handshake and WebSocket handshake.
  transport::ConnectTimeouts connect_timeouts;
  // Pause between opening a connection and starting its incoming-message
  // thread.
  std::chrono::milliseconds router_start_delay{500};
  // Set by the connector for each connection it opens: an opener that can
  // offer texts on its reading thread passes it on (see TextHandler).
  transport::TextHandler on_text;
};

// Opens a live connection whose incoming frames go to `incoming`.
using LinkOpener = std::function<Result<std::shared_ptr<GatewayLink>>(
    const ConnectorSettings& settings, transport::IncomingSender incoming)>;

// The opener of real WebSocket connections (transport_connect).
LinkOpener websocket_link_opener();

// Adds the signature fields to the body of a signed method. Installed by the
// certificate logins; absent until then.
using RequestSigner = std::function<Status(Json& body)>;

// Set once by a thread as its last act; waited for by others.
class ThreadEnd {
 public:
  void mark() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    cv_.notify_all();
  }
  // True once marked; false when `deadline` came first.
  bool wait_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return cv_.wait_until(lock, deadline, [&] { return ended_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool ended_ = false;
};

// How long `close` waits for a connection to end: the peer's 2 seconds to
// answer the Close frame, and a margin.
inline constexpr std::chrono::milliseconds kCloseLimit{3000};

class WsConnector {
 public:
  WsConnector(ConnectorSettings settings, EventSender events, CallbackSender callbacks,
              LinkOpener opener = websocket_link_opener());
  WsConnector(const WsConnector&) = delete;
  WsConnector& operator=(const WsConnector&) = delete;
  // Runs `disconnect`, then logs "dropping zelan websocket connector".
  ~WsConnector();

  // Opens a new connection (retiring any previous one), posts Connected,
  // marks the connector connected, waits `router_start_delay` and starts the
  // incoming-message thread. On failure nothing changes and nothing is
  // posted. Blocks for the whole opening.
  Status connect();

  // Marks the connector not connected at once, starts closing the live
  // connection and asks its incoming-message thread to end (which answers
  // the waiting calls with ConnectionClosed and posts Disconnected). Does not
  // wait; does nothing without a live connection.
  void disconnect();

  // Ends the live connection before it returns: as `disconnect`, then waits
  // (at most kCloseLimit) until the connection's threads and its
  // incoming-message thread have ended (the waiting calls answered with
  // ConnectionClosed, Disconnected posted) and its socket is closed, and lets
  // go of it. A later `connect` opens a new one. False when something had
  // not ended in time (it still ends by itself). Does nothing without a live
  // connection.
  bool close();

  bool is_connected() const { return connected_->connected(); }

  // Frames, signs (when `method.is_signed` and a signer is installed),
  // registers and sends the request, then waits for its reply and passes it
  // through the reply status check. Fails with ConnectionClosed at once when
  // not connected (no identifier is used), with the write's error, with the
  // error delivered for the call, with Timeout, or with the status check's
  // error.
  Result<Json> call_method(const GatewayMethod& method, MethodRequest request);

  // The certificate phase of a login: "AthMFAAUTHN" without interface,
  // never signed.
  Result<Json> call_method_login(MethodRequest request) {
    return call_method(methods::kAuthenticatePhase2, std::move(request));
  }

  // The same road up to the write; hands back the pending reply for the
  // caller to wait on after releasing its locks (see `await_reply`).
  Result<PendingReply> start_method_call(const GatewayMethod& method, MethodRequest request);

  // Installs (or, with an empty function, removes) the request signer.
  void set_request_signer(RequestSigner signer);
  // Signs the signed methods with `certificate` (sign_request); a null
  // certificate removes the signer.
  void set_signing_certificate(SharedCertificate certificate);

  const ConnectorSettings& settings() const { return settings_; }
  const std::shared_ptr<WaitingCallRegistry>& registry() const { return registry_; }

 private:
  Result<PendingReply> send_request(const GatewayMethod& method, MethodRequest& request,
                                    std::string& request_id);

  mutable std::mutex mutex_;
  ConnectorSettings settings_;
  EventSender events_;
  CallbackSender callbacks_;
  LinkOpener opener_;
  std::shared_ptr<WaitingCallRegistry> registry_ = std::make_shared<WaitingCallRegistry>(&read_reply_body);
  std::shared_ptr<ConnectedFlag> connected_ = std::make_shared<ConnectedFlag>();
  std::atomic<std::uint32_t> request_counter_{0};
  std::uint64_t generation_ = 0;
  RequestSigner signer_;
  std::shared_ptr<GatewayLink> connection_;
  std::shared_ptr<RouterStop> router_stop_;
  std::shared_ptr<ThreadEnd> router_ended_;  // marked when the current router thread ends
};

// Waits for a pending reply (from `start_method_call`) up to `timeout`:
// Timeout when none came, the delivered error, or the reply passed through
// the reply status check. Takes no lock.
Result<Json> await_reply(PendingReply& pending, std::chrono::nanoseconds timeout);

// The reply of a message `pending` gave (PendingReply::wait_message), passed
// through the reply status check as `await_reply` passes it.
Result<Json> checked_reply(const PendingReply& pending, ReplyMessage message);

}  // namespace zelan
