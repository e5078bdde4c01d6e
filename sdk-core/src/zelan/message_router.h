// The incoming-message router: what each text from the gateway is, and where
// it goes.
//
// Every incoming text holds a header value and a body value back to back.
// `classify_incoming` turns one text into an IncomingMessage (a reply to a
// waiting call, a pushed report, a notice, a system message, ...) or an
// error; `route_text` acts on it: a reply goes to its waiting call through
// the WaitingCallRegistry, reports go to the callback channel, API-key
// notices to the event channel, the rest to the log.
//
// Thread rules: both functions run on a connection's incoming-message thread
// (or a test's thread). `route_text` takes the registry's mutex inside
// `resolve_call`, and never the SdkClient or connector mutex. Reports reach
// the callback channel in arrival order.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/channel.h"
#include "base/error.h"
#include "base/json.h"
#include "base/result.h"
#include "transport/waiting_call_registry.h"
#include "transport/websocket_connection.h"
#include "zelan/events.h"

namespace zelan {

struct IncomingMessage {
  enum class Kind : std::uint8_t {
    MethodReply,               // request_id, body
    System,
    StockOrderReport,
    StockOrderChangedReport,
    StockFillReport,
    FutOptOrderReport,
    FutOptOrderChangedReport,
    FutOptFillReport,
    CalendarPush,
    ApiKeyChange,
    OtherNotify,
    Other,
  };
  Kind kind = Kind::Other;
  std::string request_id;
  Json body;
};

// A text that cannot be used. `reply_to` names the waiting call that the
// error answers, when the text names one.
struct IncomingError {
  SdkError error;
  std::optional<std::string> reply_to;
};

using Classified = std::variant<IncomingMessage, IncomingError>;

// Classifies one incoming text. Never fails other than by IncomingError.
Classified classify_incoming(std::string_view text);

// Where routed messages go.
struct RouterSinks {
  WaitingCallRegistry& registry;
  EventSender& events;
  CallbackSender& callbacks;
  // When set, reports are gathered here and sent a few dozen at a time (one
  // lock of the callback channel for all of them); the owner sends what is
  // left with `send_held_reports` once its run of texts is routed. Held
  // reports are also sent before any reply is handed to its caller.
  std::vector<CallbackMessage>* held = nullptr;
};

// Sends the reports gathered in `sinks.held`, in order.
void send_held_reports(RouterSinks& sinks);

// Classifies `text` and acts on it. Never ends the connection: every outcome,
// an undeliverable reply included, is handled and logged here. A reply
// whose header reads without a value tree goes to its caller unread (see
// read_reply_body).
void route_text(RouterSinks& sinks, std::string_view text);

// A message over the size limit that the connection dropped (`head`: its
// first bytes, `size`: its whole size). A reply fails its call with a
// ResponseError that gives both sizes; a push is logged (ERROR) and dropped.
// The connection and the session live on.
void route_oversized(RouterSinks& sinks, std::string_view head, std::uint64_t size);

// Reads the body of a reply that route_text handed over unread, as
// classify_incoming would have read it: its value, or the error that
// answers the call; with `log_failure`, that error is logged as route_text
// logs it. The registry's ReplyBodyReader; runs on the waiting caller's
// thread.
CallReply read_reply_body(const UnreadReply& reply, std::string_view request_id, bool log_failure);

// What the connector and the incoming-message thread need of a live
// connection. The WebSocket connection is the real one; tests use fakes.
// Thread rules: every member may be called from any thread.
class GatewayLink {
 public:
  virtual ~GatewayLink() = default;
  // Writes one text frame.
  virtual Status send_message(std::string_view text) = 0;
  // Starts closing the connection; reports nothing. May be called again.
  virtual void shutdown() = 0;
  // After `shutdown`: waits until the connection's own threads have ended
  // and its socket is closed; false when `deadline` came first.
  virtual bool wait_closed(std::chrono::steady_clock::time_point /*deadline*/) { return true; }
  // A request whose reply the caller reads itself is about to go out: the
  // caller's reading (see CallerReading, PendingReply::read_with); nullptr
  // where the connection has none (its callers only wait).
  virtual std::unique_ptr<CallerReading> expect_reply() { return nullptr; }
  // The incoming-message thread has handed replies, or the end of the
  // connection, to their callers: a caller that reads the connection
  // meanwhile is woken to look (see transport::reply_handed_on).
  virtual void replies_handed_on() {}
};

// The connector's connected flag, tagged with the generation of the
// connection it speaks for, so that the end of an old connection cannot
// clear the flag of a newer one. Lock-free; any thread.
class ConnectedFlag {
 public:
  bool connected() const { return (state_.load() & 1U) != 0; }
  std::uint64_t generation() const { return state_.load() >> 1; }
  // Connection `generation` is now the live one.
  void mark_connected(std::uint64_t generation) { state_.store(generation << 1 | 1U); }
  // Clears the flag if connection `generation` is still the current one;
  // returns whether it is (connected or not).
  bool mark_disconnected(std::uint64_t generation);

 private:
  std::atomic<std::uint64_t> state_{0};
};

// Asks one incoming-message thread to end: the connector keeps it while the
// connection is its live one. Thread rules: any thread.
class RouterStop {
 public:
  explicit RouterStop(transport::IncomingSender wake) : wake_(std::move(wake)) {}
  // Sets the stop request and wakes the thread; later calls do nothing.
  void request();
  bool requested() const { return requested_.load(); }

 private:
  std::atomic<bool> requested_{false};
  std::mutex mutex_;
  std::optional<transport::IncomingSender> wake_;
};

// Routing of texts on the thread that reads the connection (the dispatch
// thread, or a caller reading its own reply), which spares each reply one
// thread hand-off. The incoming-message thread keeps everything else (stop,
// PongMissed, Shutdown, the closing steps).
//
// Order: texts are routed in frame order whichever thread routes them. The
// reading thread routes a text itself only once the incoming-message thread
// has started and has routed every text queued before; until then (and
// after a stop request) texts go on the incoming channel as before.
// Thread rules: `route` by the holder of the connection's reading role only
// (one thread at a time); `start`, `routed_queued_texts` on the
// incoming-message thread only; `last_text` any. Routing takes no SdkClient
// or connector lock.
class InlineRouting {
 public:
  InlineRouting(std::shared_ptr<WaitingCallRegistry> registry, EventSender events,
                CallbackSender callbacks, std::shared_ptr<RouterStop> stop);
  // True when `text` was routed here; false: queue it on the incoming channel.
  // Texts of a burst (`more_follow`) are queued, so that the reading thread
  // reads on while the incoming-message thread routes.
  bool route(std::string& text, bool more_follow = false);
  void start() { started_.store(true, std::memory_order_release); }
  // `count` queued texts have been routed by the incoming-message thread.
  void routed_queued_texts(std::uint64_t count) {
    routed_from_queue_.fetch_add(count, std::memory_order_release);
  }
  // When the last text routed here arrived, if any.
  std::optional<std::chrono::steady_clock::time_point> last_text() const;

 private:
  std::shared_ptr<WaitingCallRegistry> registry_;
  EventSender events_;
  CallbackSender callbacks_;
  std::shared_ptr<RouterStop> stop_;
  std::atomic<bool> started_{false};
  std::atomic<std::uint64_t> routed_from_queue_{0};
  std::uint64_t queued_ = 0;  // the reading role's holder only
  std::atomic<std::int64_t> last_text_ns_{-1};
};

// Everything one incoming-message thread owns.
struct RouterInputs {
  transport::IncomingReceiver incoming;
  std::shared_ptr<RouterStop> stop;
  EventSender events;
  CallbackSender callbacks;
  std::chrono::nanoseconds receive_timeout{};
  std::shared_ptr<WaitingCallRegistry> registry;
  std::shared_ptr<GatewayLink> connection;
  std::shared_ptr<ConnectedFlag> connected;
  std::uint64_t generation = 0;
  // Set when the connection's reading thread may route texts itself; the
  // receive timeout then also counts the texts routed there.
  std::shared_ptr<InlineRouting> inline_routing;
};

// The body of a connection's incoming-message thread. Routes every incoming
// text, posts PongMissed for each missed heartbeat, and ends on a stop
// request, a Shutdown from the connection, the loss of every sender, or the
// receive timeout. Its closing steps, run once: shut the connection down;
// then, only while this connection is still the connector's current one,
// clear the connected flag; answer every call made on it with
// ConnectionClosed; post Disconnected (only while still current).
void handle_incoming_messages(RouterInputs inputs);

}  // namespace zelan
