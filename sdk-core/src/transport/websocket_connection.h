// WebSocketConnection: the one live link to the trading gateway.
//
// A WebSocket (RFC 6455 client) over TCP, with TLS for "wss" URLs. Opening it
// (`transport_connect`) starts two background threads that live as long as
// the connection does:
//   - the dispatch thread reads every frame and forwards Text frames (and
//     Binary frames decoded as UTF-8) as TransportMessage::Text on the
//     incoming channel; when its loop ends (the peer's Close, a read error, a
//     protocol violation, a lost TCP connection, a failed forward) it sends
//     TransportMessage::Shutdown. It sleeps in the poll until the socket has
//     data. A caller that waits for its reply may do this reading itself
//     (ReadingClaim, read_while_waiting): it reads its reply on its own
//     thread and hands on whatever else it reads exactly as the dispatch
//     thread would; the dispatch thread reads whenever no caller does;
//   - the heartbeat thread sends a Ping 2 seconds after opening and then one
//     every `ping_interval` seconds; an interval in which no frame at all
//     arrived sends TransportMessage::PongMissed, and `missed_pong_limit`
//     consecutive misses (when above 0) send Shutdown and end it.
// Everything the connection receives reaches the rest of the system only
// through the incoming channel. Both threads are detached and never joined;
// they hold their own shares of the connection's state, so the record may be
// released while they finish.
//
// Whenever data may be waiting on the socket, a thread that is free to read
// it is awake or will be woken by it: the dispatch thread, or a caller that
// claimed the reading and reads (the hand-overs between them are listed in
// the .cpp, at the top of the reading code). No wait of either stands in
// for a wake-up: neither has a limit but its own deadlines.
//
// Thread rules: `send_message`, `read_while_waiting`, `reply_handed_on` and
// `shutdown_connection` may be called from any thread. Reading and handing
// texts on is one role, held by one thread at a time for whole turns (the
// dispatch thread, or a waiting caller), so texts are handed on in frame
// order. The socket state is guarded by one mutex, held for one turn of
// non-blocking reads or one non-blocking frame write at a time, never across
// a wait; callers of `send_message` and `read_while_waiting` may hold the
// connector's mutex (lock order: connector, then the reading role, then
// socket). `last_seen` and the stop flag are atomic.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <functional>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "base/result.h"
#include "transport/io_deadline.h"
#include "transport/socket_platform.h"
#include "transport/tls_stream.h"

namespace zelan::transport {

// The message of a connection's incoming channel.
struct TransportMessage {
  enum class Kind : std::uint8_t {
    Text,        // one received Text frame, or a Binary frame read as UTF-8
    Texts,       // several of them, read in one go, in order (see each_text)
    PongMissed,  // the heartbeat saw no frame at all during one interval
    Shutdown,    // the connection is finished
    Oversized,   // a Text or Binary message over the size limit, dropped
  };
  Kind kind = Kind::Shutdown;
  // Kind::Text: the text; Kind::Texts: the texts, each after its length (4
  // bytes, host order); Kind::Oversized: the message's first bytes
  // (kOversizedHead at most, unchecked).
  std::string text;
  // Kind::Oversized: the message's whole size.
  std::uint64_t size = 0;

  static TransportMessage text_message(std::string text) {
    return TransportMessage{Kind::Text, std::move(text)};
  }
  static TransportMessage texts_message() { return TransportMessage{Kind::Texts, {}}; }
  // Kind::Texts: adds one more text at the end.
  void append_text(std::string_view one) {
    const auto length = static_cast<std::uint32_t>(one.size());
    text.append(reinterpret_cast<const char*>(&length), sizeof length);
    text.append(one);
  }
  // Calls `fn(std::string_view)` for each text in order (the one text of a
  // Text message) until it returns false; false when it did.
  template <class Fn>
  bool each_text(Fn&& fn) const {
    if (kind == Kind::Text) return fn(std::string_view(text));
    if (kind != Kind::Texts) return true;
    std::size_t at = 0;
    while (text.size() - at >= sizeof(std::uint32_t)) {
      std::uint32_t length = 0;
      std::memcpy(&length, text.data() + at, sizeof length);
      at += sizeof length;
      if (length > text.size() - at) break;
      if (!fn(std::string_view(text).substr(at, length))) return false;
      at += length;
    }
    return true;
  }
  static TransportMessage pong_missed() { return TransportMessage{Kind::PongMissed, {}}; }
  static TransportMessage shutdown() { return TransportMessage{Kind::Shutdown, {}}; }
  static TransportMessage oversized(std::string head, std::uint64_t size) {
    return TransportMessage{Kind::Oversized, std::move(head), size};
  }
  bool operator==(const TransportMessage&) const = default;
};

using IncomingSender = Sender<TransportMessage>;
using IncomingReceiver = Receiver<TransportMessage>;

// Offered each received text on the reading thread before it is queued:
// true when the handler routed the text itself (it is then not queued),
// false when it goes on the incoming channel as usual. `more_follow` is true
// when more of a burst is already read behind this text (other frames of the
// same read, or a read cut short to let writers in) and the dispatch thread
// reads; a waiting caller that reads offers every text with false. Called by
// the holder of the reading role only (the dispatch thread or a waiting
// caller: one at a time), in frame order, with no socket lock held; it lives
// as long as the dispatch thread. A message over the size limit always goes
// on the incoming channel, as Kind::Oversized in its place among the texts;
// the handler is offered its head first, with `more_follow` true, and its
// answer is ignored (InlineRouting counts it as queued, which keeps the
// order of what it routes itself).
using TextHandler = std::function<bool(std::string& text, bool more_follow)>;

// State shared by the record and its two threads (socket_platform/tls stream,
// last-seen time, stop flag, wake-up signal). Defined in the .cpp.
struct ConnectionState;

class WebSocketConnection {
 public:
  WebSocketConnection(std::shared_ptr<ConnectionState> state, std::optional<std::uint32_t> sdk_id);
  WebSocketConnection(const WebSocketConnection&) = delete;
  WebSocketConnection& operator=(const WebSocketConnection&) = delete;
  // Logs "dropping websocket connection"; closes nothing and stops nothing:
  // the threads run on until they end by themselves.
  ~WebSocketConnection();

  // Identifier shown only in log texts ("None" when absent).
  std::optional<std::uint32_t> sdk_id() const { return sdk_id_; }
  // UTC Unix time in whole seconds at which the last Text, Binary, Ping or
  // Pong frame arrived (the opening time until the first one).
  std::int64_t last_seen() const;
  // Set by `shutdown_connection`; the heartbeat ends when it sees it.
  bool stop_requested() const;
  // True while the dispatch or the heartbeat thread still runs (tests use it
  // to wait for a finished connection's threads).
  bool threads_running() const;

  ConnectionState& state() const { return *state_; }
  std::shared_ptr<ConnectionState> state_share() const { return state_; }

 private:
  std::shared_ptr<ConnectionState> state_;
  std::optional<std::uint32_t> sdk_id_;
};

// Opens the connection to `url` ("ws://" or "wss://"), following redirects,
// and starts the dispatch and heartbeat threads. `incoming` is the sending
// end of the connection's incoming channel; `ping_interval` is in seconds (0
// is taken as 1); `missed_pong_limit` of 0 or less means never give up.
// `on_text`, when set, is offered every text first (see TextHandler).
// Blocks for the whole opening sequence; the TCP connect, the TLS handshake
// and the WebSocket handshake of each attempt are each bounded by `limits`
// (a step that runs out fails with a text naming the timeout). On failure
// no thread was started and nothing stays open; the error carries the
// WebSocket client's, the TLS library's or the operating system's message.
Result<std::shared_ptr<WebSocketConnection>> transport_connect(
    std::string_view url, std::optional<std::uint32_t> sdk_id, IncomingSender incoming,
    std::uint64_t ping_interval, std::int64_t missed_pong_limit, TextHandler on_text = {},
    const ConnectTimeouts& limits = {});

// Starts the dispatch and heartbeat threads on a stream whose WebSocket
// handshake is done (`leftover`: the bytes read after the handshake answer).
// `transport_connect` ends with it; tests start connections over streams of
// their own.
Result<std::shared_ptr<WebSocketConnection>> start_connection(
    Stream stream, std::string_view leftover, std::optional<std::uint32_t> sdk_id, IncomingSender incoming,
    std::uint64_t ping_interval, std::int64_t missed_pong_limit, TextHandler on_text = {},
    std::chrono::milliseconds frame_write_limit = ConnectTimeouts{}.frame_write);

// Sends one Text frame carrying `text` unchanged (masked with a fresh random
// mask), without ever waiting on the socket: when the socket takes the whole
// frame it goes out at once; otherwise the rest of it is handed to the
// dispatch thread, which writes it as the socket drains and keeps reading
// meanwhile. Frames leave whole and in the order of the calls. Success means
// the frame is out or queued; a frame that is not out within the frame write
// limit (10 s) ends the connection (the dispatch thread sends Shutdown).
// Only when 8 MiB are already queued does the caller wait, without the
// socket's lock, for room or the end of the connection. Fails on a hard
// error and on a connection that is closing or closed.
Status send_message(WebSocketConnection& connection, std::string_view text);

// A caller's claim to read its own reply (see read_while_waiting). While
// any claim is held, the dispatch thread's wait leaves the socket's data to
// the claimants (it still writes queued frames as the socket drains), so
// that a reply wakes its caller alone, however soon it comes. A claim is
// taken just before the request goes out and given back by the reading, by
// `give_back`, or at the latest by the destructor, on every way out of a
// call: the last one given back puts the socket into the dispatch thread's
// wait again, which wakes that thread at once if data waits. A default
// claim holds nothing. Thread rules: one thread uses a claim at a time; any
// thread may take one.
class ReadingClaim {
 public:
  ReadingClaim() = default;
  explicit ReadingClaim(WebSocketConnection& connection);
  ReadingClaim(ReadingClaim&& other) noexcept;
  ReadingClaim& operator=(ReadingClaim&& other) noexcept;
  ReadingClaim(const ReadingClaim&) = delete;
  ReadingClaim& operator=(const ReadingClaim&) = delete;
  ~ReadingClaim() { give_back(); }

  bool held() const { return state_ != nullptr; }
  void give_back();

 private:
  std::shared_ptr<ConnectionState> state_;
};

// Sends as `send_message` does, for the holder of `claim`: a writer that
// has to wait for room in the queue of unwritten frames gives its claim back
// first, so that the dispatch thread reads while it waits.
Status send_message(WebSocketConnection& connection, std::string_view text, ReadingClaim& claim);

// What a caller's reading came to.
enum class ReadOutcome : std::uint8_t {
  Arrived,    // `arrived()` became true
  TimedOut,   // the deadline passed first
  NotRead,    // another caller reads the connection (and hands on this
              // caller's reply too), or the connection has ended: the caller
              // waits for its reply as usual
};

// Lets a caller that waits for a reply read the connection on its own
// thread, saving the hand-off from the dispatch thread. With `claim` (taken
// here if it is not held), it takes the reading role, waiting for a turn of
// the dispatch thread to end; then it reads and hands on every text as the
// dispatch thread would, in frame order, its own reply included, sleeping in
// a poll of the socket and of its own wake-up while there is nothing to
// read, until `arrived()` tells that its reply has been handed to it (by
// this thread, or by another that routes texts queued earlier: that thread
// wakes it, see `reply_handed_on`), or `deadline`. It gives the role and
// the claim back before it returns. `arrived` is called with the role held;
// it must be cheap and take no lock of the connection's.
ReadOutcome read_while_waiting(WebSocketConnection& connection, ReadingClaim& claim,
                               const std::function<bool()>& arrived,
                               std::chrono::steady_clock::time_point deadline);
// The same with a claim of its own.
ReadOutcome read_while_waiting(WebSocketConnection& connection, const std::function<bool()>& arrived,
                               std::chrono::steady_clock::time_point deadline);

// Tells the connection that a thread other than its reader (the thread that
// routes the texts queued on the incoming channel) has handed replies, or
// the end of the connection, to their callers: a caller that reads the
// connection meanwhile is woken to look. Cheap when no caller reads. Any
// thread.
void reply_handed_on(WebSocketConnection& connection);

// Waits until both threads of the connection have ended (after
// `shutdown_connection`: at the peer's Close answer, or at the latest when the
// 2 seconds it has for one are up); false when `deadline` came first.
bool wait_threads_ended(WebSocketConnection& connection, std::chrono::steady_clock::time_point deadline);

// Starts the closing handshake (a Close frame without status code or reason),
// sets the stop flag and wakes both threads. Reports nothing; failures are
// logged. The dispatch thread keeps reading until the peer's Close arrives,
// or closes the TCP connection itself when none arrives within 2 seconds.
void shutdown_connection(WebSocketConnection& connection);

}  // namespace zelan::transport
