#include "transport/websocket_connection.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/logger.h"
#include "base/stage_clock.h"
#include "base/thread.h"
#include "transport/socket_platform.h"
#include "transport/socket_watch.h"
#include "transport/stream_io.h"
#include "transport/tls_stream.h"
#include "transport/url.h"
#include "transport/utf8_text.h"
#include "transport/ws_frame.h"
#include "transport/ws_handshake.h"

namespace zelan::transport {
namespace {

constexpr const char* kTarget = "sdk_core::transport::websocket_connection";

// Redirects followed at the most; a redirect answer to the attempt after the
// last one fails the connect.
constexpr int kMaxRedirects = 254;
// Unwritten bytes queued for the dispatch thread beyond which a writer waits
// (without any lock) for the queue to drain.
constexpr std::size_t kOutboxLimit = 8u << 20;
// How long the peer has to answer our Close before its TCP connection is closed.
constexpr std::chrono::seconds kCloseAnswerWait{2};
// The heartbeat's first Ping goes out this long after opening.
constexpr std::chrono::seconds kFirstPingDelay{2};
// The dispatch thread holds the socket mutex for at most this many bytes read
// in a row before letting writers in.
constexpr std::size_t kReadBurst = 1u << 20;
// How long a caller that finds the reading role in a dispatch turn waits for
// the turn to end before it leaves the reading to that thread.
constexpr std::chrono::milliseconds kRoleWait{1};
// How long the dispatch thread sleeps at most while the socket is withdrawn
// from its wait: a caller that announced its reply (expect_reply) and then
// did not read it leaves the socket to it again within this time.
constexpr std::chrono::milliseconds kUnwatchedWait{50};
// How long the dispatch thread sleeps at most while an event loop reads
// (LoopReading): a loop busy in a long callback of its poll phase still
// counts as sleeping, and data it leaves unread that long (a Ping among it)
// is read by the dispatch thread.
constexpr std::chrono::milliseconds kLoopSleepsWait{1000};
// How long the dispatch thread, woken by data that a caller reads, looks for
// the caller to take it (see caller_takes_it).
constexpr std::chrono::microseconds kLookWhileCallerReads{50};
// The buffer of one read.
constexpr std::size_t kReadBuffer = 64 * 1024;
// Random bytes drawn at a time for the masks of our frames (4 per frame).
constexpr std::size_t kMaskPoolBytes = 4096;
// The frame buffer reused from one frame to the next keeps at most this
// capacity (a rare large frame does not pin its memory for ever).
constexpr std::size_t kKeptFrameBuffer = 64 * 1024;

using SteadyClock = std::chrono::steady_clock;

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string debug_id(std::optional<std::uint32_t> id) {
  return id ? fmt::format("Some({})", *id) : std::string("None");
}

std::string debug_close(const CloseFrame& frame) {
  if (!frame.code) return "None";
  return fmt::format("Some(CloseFrame {{ code: {}, reason: {} }})", *frame.code, debug_quote(frame.reason));
}

struct OpenedWebSocket {
  Stream stream;
  std::string leftover;
};

// The opening sequence: TCP, TLS for "wss", the WebSocket handshake and its
// redirects. Every attempt sends the same headers (the first Host value and
// the same key included). Each step of each attempt is bounded by its limit.
Result<OpenedWebSocket> open_websocket(std::string_view url_text, const ConnectTimeouts& limits) {
  ZELAN_ASSIGN_OR_RETURN(WsUrl url, parse_ws_url(url_text));
  ZELAN_ASSIGN_OR_RETURN(std::string key, make_handshake_key());
  const std::string request_host = url.host_header;
  for (int attempt = 1;; ++attempt) {
    ZELAN_ASSIGN_OR_RETURN(Socket socket, connect_tcp(url.host, url.port, limits.tcp_connect));
    ZELAN_RETURN_IF_ERROR(set_tcp_nodelay(socket));
    const auto tls_deadline = IoDeadline::after(
        limits.tls_handshake, "TLS error: the TLS handshake timed out after " + limit_text(limits.tls_handshake));
    ZELAN_ASSIGN_OR_RETURN(Stream stream, url.tls ? Stream::tls(std::move(socket), url.host, tls_deadline)
                                                  : Stream::plain(std::move(socket)));
    const auto handshake_deadline =
        IoDeadline::after(limits.http_handshake, "IO error: the WebSocket handshake timed out after " +
                                                     limit_text(limits.http_handshake));
    ZELAN_RETURN_IF_ERROR(
        write_all(stream, build_handshake_request(url.resource, request_host, key), handshake_deadline));
    ZELAN_ASSIGN_OR_RETURN(HeadAndRest head, read_http_head(stream, handshake_deadline,
                                                            "Connection closed during the WebSocket handshake"));
    ZELAN_ASSIGN_OR_RETURN(HandshakeAnswer answer, parse_http_head(head.head));
    if (answer.status >= 300 && answer.status <= 399) {
      if (attempt > kMaxRedirects) return Error::message("HTTP error: " + std::to_string(answer.status));
      auto location = answer.header("Location");
      if (!location) {
        ZELAN_WARN(kTarget, "No `Location` found in redirect");
        return Error::message("HTTP error: " + std::to_string(answer.status));
      }
      ZELAN_ASSIGN_OR_RETURN(WsUrl next, parse_ws_url(*location));
      if (url.tls && !next.tls) {
        return Error::message("URL error: a redirect may not leave TLS: " + *location);
      }
      url = std::move(next);
      continue;
    }
    ZELAN_RETURN_IF_ERROR(check_upgrade(answer, key));
    return OpenedWebSocket{std::move(stream), std::move(head.rest)};
  }
}

}  // namespace

// ---------------------------------------------------------------- shared state

// A frame, or the rest of one, that the socket could not take at once.
struct PendingFrame {
  std::string bytes;
  std::size_t written = 0;
  bool is_close = false;
};

struct ConnectionState {
  ConnectionState(Stream s, WakeSignal w, std::optional<std::uint32_t> id, std::chrono::milliseconds write_limit)
      : sdk_id(id), frame_write_limit(write_limit), stream(std::move(s)), wake(std::move(w)) {}

  const std::optional<std::uint32_t> sdk_id;
  const std::chrono::milliseconds frame_write_limit;

  std::mutex socket_mutex;
  // Guarded by socket_mutex.
  Stream stream;
  MessageReader reader;
  bool close_sent = false;   // our Close is written or queued: nothing may follow it
  bool finished = false;     // the TCP connection has been ended
  std::string failure;       // why a write ended it, for writers that come later
  std::optional<SteadyClock::time_point> close_deadline;  // the peer's answer to our Close is due
  // Frames the socket could not take at once, in order; the dispatch thread
  // writes them as the socket drains. The first may be partly written.
  std::deque<PendingFrame> outbox;
  std::size_t outbox_bytes = 0;                          // unwritten bytes in `outbox`
  std::optional<SteadyClock::time_point> head_deadline;  // the first frame must be out by then
  WaitFor outbox_waits_for = WaitFor::Write;             // what the last attempt needed
  std::condition_variable outbox_drained;                // with socket_mutex: room in the outbox
  std::string frame_buffer;  // the frame being written when nothing is queued; reused
  std::array<unsigned char, kMaskPoolBytes> mask_pool{};  // random bytes, each used for one mask
  const Socket* loop_readiness = nullptr;  // an event loop's readiness handle (LoopReading), while it lives
  std::size_t mask_pool_used = kMaskPoolBytes;           // bytes of mask_pool already taken

  // The reading role: whoever holds it reads the socket (answering Pings,
  // writing queued frames on the way) and hands on the texts it finds: the
  // dispatch thread, or a caller waiting for its reply (read_while_waiting).
  // It is held for whole turns, a read and the handing on of all it found,
  // so texts are handed on in frame order whoever reads them; the dispatch
  // thread never holds it while it sleeps. Lock order: the connector's mutex
  // (a waiting call may hold it), then this, then socket_mutex.
  std::mutex reading_mutex;
  // Guarded by reading_mutex.
  IncomingSender incoming;          // where texts, and at the end Shutdown, go
  TextHandler on_text;              // offered each text first
  std::vector<char> read_buffer = std::vector<char>(kReadBuffer);
  bool loop_ended = false;          // a turn found the end: the dispatch thread ends
  // Set while a caller holds the reading role (read with or without it: a
  // hint for a second caller, which then waits for its reply instead).
  std::atomic<bool> caller_reading{false};

  WakeSignal wake;                       // wakes the dispatch thread
  // The dispatch thread's wait on the socket and `wake`. Set once, at the
  // start; what it watches follows the reasons below (change_interest).
  std::optional<SocketWatch> watch;
  // Taken last, and only to change what `watch` watches. Guarded by it:
  std::mutex interest_mutex;
  std::optional<WaitFor> dispatch_wants = WaitFor::Read;  // the dispatch thread's last turn's wait
  std::atomic<bool> caller_expects{false};  // a caller reads its own reply (set under the mutex)
  std::atomic<bool> loop_sleeps{false};     // an event loop that reads sleeps (LoopReading; set under the mutex)
  std::atomic<int> loop_reads{0};           // event loops that read this connection (LoopReading)
  std::atomic<std::int64_t> last_seen{0};
  std::atomic<bool> stop{false};
  std::mutex heartbeat_mutex;            // with heartbeat_cv: the heartbeat's waits
  std::condition_variable heartbeat_cv;
  std::atomic<int> threads_running{0};
  std::mutex ended_mutex;                // with threads_ended: the threads' ends
  std::condition_variable threads_ended;
};

namespace {

// Called by each of the two threads as its last act on the state (the
// thread still holds its share, so the state outlives the notification).
void thread_ended(ConnectionState& s) {
  {
    std::lock_guard lock(s.ended_mutex);
    s.threads_running.fetch_sub(1);
  }
  s.threads_ended.notify_all();
}

// What the dispatch thread's wait watches the socket for. A caller reading
// its reply withdraws the socket altogether (the caller also writes queued
// frames); a sleeping event loop that reads withdraws the reading only.
std::optional<WaitFor> interest_locked(const ConnectionState& s) {
  if (s.caller_expects.load(std::memory_order_relaxed)) return std::nullopt;
  if (!s.loop_sleeps.load(std::memory_order_relaxed)) return s.dispatch_wants;
  if (s.dispatch_wants == WaitFor::Write || s.dispatch_wants == WaitFor::ReadOrWrite) return WaitFor::Write;
  return std::nullopt;
}

// Changes one reason for the watch and applies them all, so the watch
// always ends up as the latest reasons say, whichever thread changes last.
template <class Change>
void change_interest(ConnectionState& s, Change&& change) {
  std::lock_guard lock(s.interest_mutex);
  change();
  s.watch->watch(interest_locked(s));
}

void set_caller_expects(ConnectionState& s, bool expects) {
  change_interest(s, [&] { s.caller_expects.store(expects, std::memory_order_relaxed); });
}

}  // namespace

namespace {

// Ends the TCP connection (close_notify first under TLS), drops whatever is
// still queued, and wakes the dispatch thread and every writer waiting for
// room. Caller holds socket_mutex.
void finish_locked(ConnectionState& s, std::string failure = {}) {
  if (s.finished) return;
  s.finished = true;
  s.failure = std::move(failure);
  // A socket shut down stays readable (the end of the stream) until it is
  // freed with the state: an event loop watching it would never sleep again.
  if (s.loop_readiness != nullptr) readiness_forget(*s.loop_readiness, s.stream.socket());
  s.stream.close();
  s.outbox.clear();
  s.outbox_bytes = 0;
  s.head_deadline.reset();
  s.wake.notify();
  s.outbox_drained.notify_all();
}

// A frame has left in full.
void frame_written_locked(ConnectionState& s, bool is_close) {
  if (is_close) s.close_deadline = SteadyClock::now() + kCloseAnswerWait;
}

// What one attempt to write a frame (or its rest) came to.
enum class WriteOutcome : std::uint8_t { Whole, Blocked, Failed };

// Writes `bytes` from `written` on as far as the socket takes them now,
// advancing `written`; never waits. Blocked records what the socket waits
// for; a failed write ends the connection (`error` tells why). Caller holds
// socket_mutex.
WriteOutcome write_now_locked(ConnectionState& s, std::string_view bytes, std::size_t& written,
                              std::string& error) {
  while (written < bytes.size()) {
    StreamIo io = s.stream.write(bytes.data() + written, bytes.size() - written);
    switch (io.kind) {
      case StreamIo::Kind::Done:
        written += io.bytes;
        break;
      case StreamIo::Kind::WantRead:
      case StreamIo::Kind::WantWrite:
        s.outbox_waits_for = io.kind == StreamIo::Kind::WantRead ? WaitFor::Read : WaitFor::Write;
        return WriteOutcome::Blocked;
      case StreamIo::Kind::Closed:
        error = "Trying to work with closed connection";
        finish_locked(s, error);
        return WriteOutcome::Failed;
      case StreamIo::Kind::Failed:
        error = "IO error: " + io.error;
        finish_locked(s, error);
        return WriteOutcome::Failed;
    }
  }
  return WriteOutcome::Whole;
}

// Writes the queued frames, oldest first, as far as the socket takes them
// now; never waits. A failed write ends the connection and returns false.
// Caller holds socket_mutex.
bool flush_outbox_locked(ConnectionState& s, std::string& error) {
  while (!s.outbox.empty()) {
    PendingFrame& frame = s.outbox.front();
    const std::size_t before = frame.written;
    const WriteOutcome outcome = write_now_locked(s, frame.bytes, frame.written, error);
    if (outcome == WriteOutcome::Failed) return false;  // the outbox is gone with the connection
    s.outbox_bytes -= frame.written - before;
    if (outcome == WriteOutcome::Blocked) return true;
    frame_written_locked(s, frame.is_close);
    s.outbox.pop_front();
    s.head_deadline.reset();
    if (!s.outbox.empty()) s.head_deadline = SteadyClock::now() + s.frame_write_limit;
    s.outbox_drained.notify_all();
  }
  return true;
}

// A fresh mask for one frame: four bytes of the connection's pool of
// random bytes, refilled from OpenSSL's generator when used up; no bytes are
// handed out twice. Caller holds socket_mutex.
Result<std::array<unsigned char, 4>> next_mask_locked(ConnectionState& s) {
  if (s.mask_pool_used + 4 > s.mask_pool.size()) {
    if (RAND_bytes(s.mask_pool.data(), static_cast<int>(s.mask_pool.size())) != 1) {
      return Error::message("random generator failed");
    }
    s.mask_pool_used = 0;
  }
  std::array<unsigned char, 4> mask{};
  std::memcpy(mask.data(), s.mask_pool.data() + s.mask_pool_used, mask.size());
  s.mask_pool_used += mask.size();
  return mask;
}

// Sends one whole frame, never waiting: a frame that finds nothing queued
// goes out at once as far as the socket takes it; what is left of it, or a
// frame behind queued ones, is queued for the dispatch thread (frames stay
// whole and in order). A hard error ends the connection. Caller holds
// socket_mutex.
Status write_frame_locked(ConnectionState& s, Opcode opcode, std::string_view payload) {
  if (s.finished) return Error::message(s.failure.empty() ? "Trying to work with closed connection" : s.failure);
  if (s.close_sent) return Error::message("Sending after closing is not allowed");
  ZELAN_ASSIGN_OR_RETURN(auto mask, next_mask_locked(s));
  const bool is_close = opcode == Opcode::Close;
  if (is_close) s.close_sent = true;
  if (!s.outbox.empty()) {
    PendingFrame frame{encode_client_frame(opcode, payload, mask), 0, is_close};
    s.outbox_bytes += frame.bytes.size();
    s.outbox.push_back(std::move(frame));
    s.wake.notify();
    return {};
  }
  // The fast path: the socket may well take the whole frame now, straight
  // from the reused buffer.
  encode_client_frame_into(s.frame_buffer, opcode, payload, mask);
  std::size_t written = 0;
  std::string error;
  switch (write_now_locked(s, s.frame_buffer, written, error)) {
    case WriteOutcome::Whole:
      frame_written_locked(s, is_close);
      if (s.frame_buffer.capacity() > kKeptFrameBuffer) std::string().swap(s.frame_buffer);
      return {};
    case WriteOutcome::Failed:
      return Error::message(error);
    case WriteOutcome::Blocked:
      break;
  }
  // The rest goes to the dispatch thread, which now also waits for room.
  s.outbox_bytes += s.frame_buffer.size() - written;
  s.outbox.push_back(PendingFrame{std::move(s.frame_buffer), written, is_close});
  s.frame_buffer = std::string();
  s.head_deadline = SteadyClock::now() + s.frame_write_limit;
  s.wake.notify();
  return {};
}

// Answers the peer's refused data with a Close carrying `code` and ends the
// connection. Caller holds socket_mutex.
void refuse_locked(ConnectionState& s, std::uint16_t code, std::string_view reason) {
  if (!s.close_sent && !s.finished) (void)write_frame_locked(s, Opcode::Close, close_payload(code, reason));
  finish_locked(s);
}

// What one turn of the dispatch thread found, in arrival order.
struct DispatchEvent {
  enum class Kind : std::uint8_t { Message, Violation, IoError, Ended };
  Kind kind = Kind::Message;
  WsMessage message;
  std::string text;  // Violation, IoError, Ended
};

struct PumpResult {
  std::vector<DispatchEvent> events;
  bool stop = false;                   // the loop ends after these events
  std::optional<WaitFor> wait;         // nothing more to read or write yet
  std::optional<SteadyClock::time_point> deadline;  // wait at most until then
};

// Takes every whole message out of the reader, answering Pings and the
// peer's Close on the way. Returns false when reading must stop. Caller holds
// socket_mutex.
bool drain_reader_locked(ConnectionState& s, PumpResult& out) {
  for (;;) {
    ReadStep step = s.reader.next();
    if (step.kind == ReadStep::Kind::NeedMore) return true;
    if (step.kind == ReadStep::Kind::Violation) {
      refuse_locked(s, step.violation.close_code,
                    step.violation.close_code == kCloseProtocolError ? "Protocol violation" : "");
      out.events.push_back({DispatchEvent::Kind::Violation, {}, step.violation.text});
      return false;
    }
    WsMessage& message = step.message;
    if (message.opcode == Opcode::Ping && !s.close_sent) {
      (void)write_frame_locked(s, Opcode::Pong, message.payload);
    }
    if (message.opcode == Opcode::Close) {
      if (!s.close_sent && !s.finished) {
        bool allowed = !message.close.code || is_sendable_close_code(*message.close.code);
        std::string reply = !message.close.code ? std::string()
                            : allowed           ? close_payload(*message.close.code, "")
                                                : close_payload(kCloseProtocolError, "Protocol violation");
        (void)write_frame_locked(s, Opcode::Close, reply);
      }
      // The closing handshake is complete: end the TCP connection.
      finish_locked(s);
      out.events.push_back({DispatchEvent::Kind::Message, std::move(message), {}});
      return false;
    }
    out.events.push_back({DispatchEvent::Kind::Message, std::move(message), {}});
  }
}

// What the dispatch thread waits for: the socket readable (always), and
// writable while queued frames wait for room.
WaitFor combine(WaitFor reading, const ConnectionState& s) {
  if (s.outbox.empty() || s.outbox_waits_for == reading) return reading;
  return WaitFor::ReadOrWrite;
}

// Ends the turn when a deadline has passed: a queued frame not out in time,
// or no answer to our Close. Caller holds socket_mutex.
bool deadlines_passed_locked(ConnectionState& s, PumpResult& out) {
  const auto now = SteadyClock::now();
  if (s.head_deadline && now >= *s.head_deadline) {
    const std::string text = "write stalled: a frame was not taken within " + limit_text(s.frame_write_limit);
    finish_locked(s, "IO error: " + text);
    out.events.push_back({DispatchEvent::Kind::IoError, {}, text});
    return true;
  }
  if (s.close_deadline && now >= *s.close_deadline) {
    finish_locked(s);
    out.events.push_back({DispatchEvent::Kind::Ended, {},
                          "The peer did not answer the Close frame within 2 seconds; closing the TCP connection"});
    return true;
  }
  return false;
}

// Writes what is queued; false (with the event) when that ended the
// connection. Caller holds socket_mutex.
bool flush_for_pump_locked(ConnectionState& s, PumpResult& out) {
  std::string error;
  if (flush_outbox_locked(s, error)) return true;
  out.events.push_back({DispatchEvent::Kind::IoError, {}, error});
  return false;
}

// Ends a turn that has nothing more to read now: queued frames out as far as
// they go, then the wait for `reading` (and for room, while frames wait).
// Caller holds socket_mutex.
void end_turn_waiting(ConnectionState& s, WaitFor reading, PumpResult& out) {
  if (!flush_for_pump_locked(s, out)) {
    out.stop = true;
    return;
  }
  out.wait = combine(reading, s);
  out.deadline = s.head_deadline;
  if (s.close_deadline && (!out.deadline || *s.close_deadline < *out.deadline)) {
    out.deadline = s.close_deadline;
  }
}

// One turn under socket_mutex: queued frames out as far as they go, then
// reading until nothing more is there (or a long burst), then queued frames
// again (Pongs and Close answers queued meanwhile).
PumpResult pump(ConnectionState& s, std::vector<char>& buffer) {
  PumpResult out;
  std::lock_guard lock(s.socket_mutex);
  if (deadlines_passed_locked(s, out) || !flush_for_pump_locked(s, out) || !drain_reader_locked(s, out)) {
    out.stop = true;
    return out;
  }
  std::size_t read_total = 0;
  bool looked_again = false;
  while (read_total < kReadBurst) {
    if (s.finished) {
      out.events.push_back({DispatchEvent::Kind::Ended, {}, "Trying to work with closed connection"});
      out.stop = true;
      return out;
    }
    StreamIo io = s.stream.read(buffer.data(), buffer.size());
    switch (io.kind) {
      case StreamIo::Kind::Done:
        read_total += io.bytes;
        looked_again = false;
        s.reader.feed(buffer.data(), io.bytes);
        if (!drain_reader_locked(s, out)) {
          out.stop = true;
          return out;
        }
        // A read that took all the socket held ends the turn as a read that
        // found nothing would, one receive sooner (a lone reply then reaches
        // its caller without waiting for that receive).
        if (s.stream.read_drained()) {
          end_turn_waiting(s, WaitFor::Read, out);
          return out;
        }
        break;
      case StreamIo::Kind::WantRead:
      case StreamIo::Kind::WantWrite:
        // Never wait for the socket while bytes already taken from it wait
        // inside the TLS layer: read once more first. (After a read that ran,
        // what stays behind is the start of a record whose rest is still to
        // come, and the wait is right.)
        if (!looked_again && s.stream.has_buffered_input()) {
          looked_again = true;
          break;
        }
        end_turn_waiting(s, io.kind == StreamIo::Kind::WantRead ? WaitFor::Read : WaitFor::Write, out);
        return out;
      case StreamIo::Kind::Closed:
        finish_locked(s);
        out.events.push_back({DispatchEvent::Kind::Ended, {}, "Connection reset without closing handshake"});
        out.stop = true;
        return out;
      case StreamIo::Kind::Failed:
        finish_locked(s, "IO error: " + io.error);
        out.events.push_back({DispatchEvent::Kind::IoError, {}, io.error});
        out.stop = true;
        return out;
    }
  }
  return out;  // a long burst: let writers in, then read on
}

// The texts of one turn that go on the incoming channel, sent together when
// the turn's events are handled: one message, and one buffer freed by the
// receiving thread, per turn rather than per text (a buffer that one thread
// allocates and another frees costs both of them the allocator's lock).
class PendingTexts {
 public:
  void add(std::string text) {
    if (count_ == 0) {
      first_ = std::move(text);
    } else {
      if (count_ == 1) {
        batch_ = TransportMessage::texts_message();
        batch_.append_text(first_);
      }
      batch_.append_text(text);
    }
    ++count_;
  }
  // Messages of this turn for the incoming channel: added, and sent already.
  std::size_t count() const { return count_ + sent_; }
  // Sends what was added, then `message`, so that it keeps its place among
  // the texts; false when the channel has no receiver left.
  bool send_in_place(IncomingSender& sender, TransportMessage message) {
    if (!flush(sender)) return false;
    ++sent_;
    return static_cast<bool>(sender.send(std::move(message)));
  }
  // Sends what was added (a single text as a Text message); false when the
  // channel has no receiver left.
  bool flush(IncomingSender& sender) {
    if (count_ == 0) return true;
    sent_ += count_;
    const bool sent = count_ == 1 ? static_cast<bool>(sender.send(TransportMessage::text_message(std::move(first_))))
                                  : static_cast<bool>(sender.send(std::move(batch_)));
    count_ = 0;
    first_.clear();
    batch_ = TransportMessage();
    return sent;
  }

 private:
  std::size_t count_ = 0;
  std::size_t sent_ = 0;
  std::string first_;
  TransportMessage batch_;
};

// Acts on one event; false when the loop ends. Caller holds reading_mutex.
bool handle_event(ConnectionState& s, PendingTexts& pending, DispatchEvent& event, bool more_follow) {
  switch (event.kind) {
    case DispatchEvent::Kind::Violation:
      ZELAN_ERROR(kTarget, "Unhandled WebSocket error for Chrome #{}: {}", debug_id(s.sdk_id), event.text);
      return false;
    case DispatchEvent::Kind::IoError:
      ZELAN_DEBUG(kTarget, "WS IO Error for Chrome #{}: {}", debug_id(s.sdk_id), event.text);
      return false;
    case DispatchEvent::Kind::Ended:
      ZELAN_DEBUG(kTarget, "{}", event.text);
      return false;
    case DispatchEvent::Kind::Message:
      break;
  }
  WsMessage& message = event.message;
  switch (message.opcode) {
    case Opcode::Text:
    case Opcode::Binary: {
      stages::note_frame_read();
      ZELAN_TRACE(kTarget, "received message = {}({} bytes)",
                  message.opcode == Opcode::Text ? "Text" : "Binary", message.payload.size());
      s.last_seen.store(now_seconds());
      if (message.oversized_size > 0) {
        ZELAN_TRACE(kTarget, "dropped an oversized message ({} bytes)", message.oversized_size);
        if (s.on_text) (void)s.on_text(message.payload, true);
        return pending.send_in_place(
            s.incoming, TransportMessage::oversized(std::move(message.payload), message.oversized_size));
      }
      std::string text = message.opcode == Opcode::Text ? std::move(message.payload)
                                                        : utf8_lossy(message.payload);
      if (s.on_text && s.on_text(text, more_follow)) return true;
      pending.add(std::move(text));
      return true;
    }
    case Opcode::Ping:
      s.last_seen.store(now_seconds());
      ZELAN_TRACE(kTarget, "received ping = {}", debug_quote(message.payload));
      ZELAN_TRACE(kTarget, "done ping");
      return true;
    case Opcode::Pong:
      s.last_seen.store(now_seconds());
      ZELAN_TRACE(kTarget, "received pong = {}", debug_quote(message.payload));
      return true;
    case Opcode::Close:
      ZELAN_TRACE(kTarget, "received close = {}", debug_close(message.close));
      return false;
    case Opcode::Continuation:
      break;
  }
  return true;
}

// What one reading turn came to.
struct TurnResult {
  bool ended = false;                  // the connection is over: the dispatch thread ends
  std::size_t queued = 0;              // texts that went on the incoming channel
  std::optional<WaitFor> wait;         // nothing more to read yet (absent: read on)
  std::optional<SteadyClock::time_point> deadline;  // wait at most until then
};

// One turn of the reading role: reads what there is (pump) and hands every
// text on, in frame order. `for_caller`: a waiting caller reads, and offers
// every text as if it were the last of its read, so that a reply is routed
// on the caller's own thread even when more frames came with it. Caller
// holds reading_mutex.
TurnResult run_turn_locked(ConnectionState& s, bool for_caller) {
  PumpResult turn = pump(s, s.read_buffer);
  PendingTexts pending;
  TurnResult result;
  for (std::size_t k = 0; k < turn.events.size(); ++k) {
    // A turn that ends without a wait was cut short with more to read.
    const bool more_follow = !for_caller && (k + 1 < turn.events.size() || !turn.wait);
    if (!handle_event(s, pending, turn.events[k], more_follow)) {
      result.ended = true;
      break;
    }
  }
  result.queued = pending.count();
  if (!pending.flush(s.incoming)) result.ended = true;
  if (turn.stop) result.ended = true;
  if (result.ended) {
    s.loop_ended = true;
    return result;
  }
  result.wait = turn.wait;
  result.deadline = turn.deadline;
  return result;
}

// The poll's limit for a wait until `deadline` (none: no limit), in whole
// milliseconds rounded up, so that a wait never ends before its deadline.
std::optional<std::chrono::milliseconds> wait_limit(std::optional<SteadyClock::time_point> deadline) {
  if (!deadline) return std::nullopt;
  if (*deadline == SteadyClock::time_point::max()) return std::nullopt;
  const auto left = *deadline - SteadyClock::now();
  if (left <= SteadyClock::duration::zero()) return std::chrono::milliseconds(0);
  return std::chrono::ceil<std::chrono::milliseconds>(left);
}

// While a caller holds the reading role, it reads what woke the dispatch
// thread (a caller reads at once, within microseconds). The dispatch thread
// looks at the socket until the caller has taken what is there, yielding in
// between, rather than queue up on the role: a thread queued there would
// cost the caller a wake-up call as it lets go, in the middle of its call.
// True once the socket has nothing more for it; false when the caller has
// let go, or has not taken it within kLookWhileCallerReads (the thread then
// queues up on the role after all).
bool caller_takes_it(ConnectionState& s) {
  const auto until = SteadyClock::now() + kLookWhileCallerReads;
  while (s.caller_reading.load(std::memory_order_relaxed)) {
    if (wait_socket(s.stream.socket(), WaitFor::Read, nullptr, std::chrono::milliseconds(0)) ==
        WaitOutcome::TimedOut)
      return true;
    if (SteadyClock::now() >= until) return false;
    std::this_thread::yield();
  }
  return false;
}

// The dispatch thread: reads every frame and forwards texts while no caller
// reads them, until the connection ends; then sends Shutdown. It sleeps in
// the poll whenever there is nothing to read; woken while a caller holds the
// reading role, it waits for the role, then reads what the caller left.
void dispatch_loop(std::shared_ptr<ConnectionState> state) {
  ConnectionState& s = *state;
  ZELAN_TRACE(kTarget, "Starting msg dispatching loop");
  TurnResult turn;
  for (;;) {
    {
      std::unique_lock role(s.reading_mutex, std::try_to_lock);
      // What woke this thread may be a caller's to read: it then sleeps
      // again on what its own last turn saw (the caller wakes it when it
      // leaves more).
      const bool left_to_caller = !role.owns_lock() && turn.wait && caller_takes_it(s);
      if (!left_to_caller) {
        if (!role.owns_lock()) role.lock();
        if (s.loop_ended) break;
        turn = run_turn_locked(s, false);
        if (turn.wait) change_interest(s, [&] { s.dispatch_wants = turn.wait; });
      }
    }
    if (turn.ended) break;
    if (!turn.wait) continue;
    // A deadline that passes is acted on by the next turn.
    s.stream.note_wait(true);
    std::optional<std::chrono::milliseconds> limit = wait_limit(turn.deadline);
    if (s.caller_expects.load(std::memory_order_relaxed) && (!limit || *limit > kUnwatchedWait)) {
      limit = kUnwatchedWait;
    } else if (s.loop_reads.load(std::memory_order_relaxed) > 0 && (!limit || *limit > kLoopSleepsWait)) {
      limit = kLoopSleepsWait;
    }
    const WaitOutcome outcome = s.watch->wait(limit);
    if (outcome == WaitOutcome::Woken) s.wake.drain();
    if (outcome == WaitOutcome::Failed) {
      ZELAN_DEBUG(kTarget, "WS IO Error for Chrome #{}: {}", debug_id(s.sdk_id), last_socket_error_text());
      break;
    }
  }
  IncomingSender sender;
  {
    std::lock_guard role(s.reading_mutex);
    s.loop_ended = true;
    {
      // However the loop ended, the TCP connection ends with it.
      std::lock_guard lock(s.socket_mutex);
      finish_locked(s);
    }
    s.on_text = nullptr;  // whatever the handler holds is released before Shutdown
    sender = std::move(s.incoming);
  }
  ZELAN_INFO(kTarget, "Sending shutdown message to message handling loop");
  if (!sender.send(TransportMessage::shutdown())) {
    ZELAN_WARN(kTarget, "Couldn't send message to transport loop telling it to shut down");
  }
  ZELAN_TRACE(kTarget, "Quit loop msg dispatching loop");
  thread_ended(s);
}

// Lets go of the reading role after `turn`, the last turn of a thread other
// than the dispatch thread. The dispatch thread sleeps on what its own last
// turn saw: it must look again when this one left something for it (the
// end, more to read, frames to write, a deadline, a failed wait; frames
// queued since the last turn). A plain wait for data it sees by itself.
// `give_back`: the socket goes back into its wait (a caller's), so that data
// that came meanwhile, and any later, wakes it.
void leave_reading(ConnectionState& s, std::unique_lock<std::mutex>& role, const TurnResult& turn,
                   bool give_back) {
  bool plain = !turn.ended && turn.wait == WaitFor::Read && !turn.deadline;
  if (plain) {
    std::lock_guard lock(s.socket_mutex);
    plain = !s.finished && s.outbox.empty() && !s.close_deadline && !s.head_deadline;
  }
  role.unlock();
  if (give_back) set_caller_expects(s, false);
  if (!plain) s.wake.notify();
}

// A waiting caller's reading (see read_while_waiting). Runs turns on the
// caller's thread until `arrived()`, the deadline, or a turn that leaves
// the rest to the dispatch thread (texts queued for the incoming-message
// thread, which may hold the reply; the end of the connection).
ReadOutcome read_for_caller(ConnectionState& s, const std::function<bool()>& arrived,
                            SteadyClock::time_point deadline) {
  std::unique_lock role(s.reading_mutex, std::try_to_lock);
  if (!role.owns_lock()) {
    // Another caller reads (and routes this reply too): wait for it instead.
    // Else the dispatch thread is in a turn, which ends within moments.
    if (s.caller_reading.load(std::memory_order_relaxed)) return ReadOutcome::HandedBack;
    std::unique_lock<std::mutex> waited(s.reading_mutex, std::defer_lock);
    const auto until = std::min(deadline, SteadyClock::now() + kRoleWait);
    while (!waited.try_lock()) {
      if (SteadyClock::now() >= until || s.caller_reading.load(std::memory_order_relaxed))
        return ReadOutcome::HandedBack;
      std::this_thread::yield();
    }
    role = std::move(waited);
  }
  if (arrived()) return ReadOutcome::Arrived;
  if (s.loop_ended) return ReadOutcome::HandedBack;
  s.caller_reading.store(true, std::memory_order_relaxed);
  // The reply is to wake this thread alone.
  set_caller_expects(s, true);
  ReadOutcome outcome = ReadOutcome::HandedBack;
  TurnResult turn;
  for (;;) {
    turn = run_turn_locked(s, true);
    if (turn.ended) break;
    if (arrived()) {
      outcome = ReadOutcome::Arrived;
      break;
    }
    if (turn.queued > 0) break;
    if (!turn.wait) continue;
    if (SteadyClock::now() >= deadline) {
      outcome = ReadOutcome::TimedOut;
      break;
    }
    std::optional<SteadyClock::time_point> until = deadline;
    if (turn.deadline && *turn.deadline < deadline) until = turn.deadline;
    s.stream.note_wait(true);
    const WaitOutcome waited = wait_socket(s.stream.socket(), *turn.wait, &s.wake, wait_limit(until));
    // A wake-up is for whoever reads: the next turn does what it asked.
    if (waited == WaitOutcome::Woken) s.wake.drain();
    if (waited == WaitOutcome::Failed) break;  // the dispatch thread meets it too, and ends
  }
  s.caller_reading.store(false, std::memory_order_relaxed);
  leave_reading(s, role, turn, /*give_back=*/true);
  return outcome;
}

// Waits `duration` or until the stop flag is set; true when stopped.
bool wait_for_stop(ConnectionState& s, std::chrono::seconds duration) {
  std::unique_lock lock(s.heartbeat_mutex);
  return s.heartbeat_cv.wait_for(lock, duration, [&] { return s.stop.load(); });
}

// The heartbeat thread: a Ping 2 seconds after opening, then one per
// interval; PongMissed for each interval without any frame, Shutdown at the
// miss limit (when above 0).
void ping_pong_schedule(std::shared_ptr<ConnectionState> state, IncomingSender sender,
                        std::uint64_t ping_interval, std::int64_t missed_pong_limit) {
  ConnectionState& s = *state;
  ZELAN_INFO(kTarget, "====start ping pong schedule with pong_inteval={}, and {} ====", ping_interval,
             missed_pong_limit);
  // An interval of 0 is taken as 1 second (no Ping flood); a huge one is capped
  // far beyond any useful value so the clock arithmetic cannot overflow.
  constexpr std::uint64_t kMaxInterval = 100ull * 365 * 24 * 3600;
  const std::chrono::seconds interval(
      static_cast<std::int64_t>(std::clamp<std::uint64_t>(ping_interval, 1, kMaxInterval)));
  std::int64_t misses = 0;
  bool stopped = wait_for_stop(s, kFirstPingDelay);
  for (;;) {
    if (stopped || s.stop.load()) {
      ZELAN_INFO(kTarget, "====stop ping pong schedule====");
      break;
    }
    {
      std::lock_guard lock(s.socket_mutex);
      (void)write_frame_locked(s, Opcode::Ping, "");  // a failure shows as silence
    }
    const std::int64_t t0 = now_seconds();
    stopped = wait_for_stop(s, interval);
    if (stopped) continue;
    if (s.last_seen.load() >= t0) {
      misses = 0;
      continue;
    }
    if (!sender.send(TransportMessage::pong_missed())) {
      ZELAN_WARN(kTarget, "Couldn't send message to transport loop telling it pong missed");
    }
    ++misses;
    if (missed_pong_limit <= 0 || misses < missed_pong_limit) continue;
    ZELAN_WARN(kTarget, "decide to be disconnect");
    if (!sender.send(TransportMessage::shutdown())) {
      ZELAN_WARN(kTarget, "Couldn't send message to transport loop telling it to shut down");
    }
    break;
  }
  thread_ended(s);
}

}  // namespace

// ---------------------------------------------------------------- the record

WebSocketConnection::WebSocketConnection(std::shared_ptr<ConnectionState> state,
                                         std::optional<std::uint32_t> sdk_id)
    : state_(std::move(state)), sdk_id_(sdk_id) {}

WebSocketConnection::~WebSocketConnection() { ZELAN_INFO(kTarget, "dropping websocket connection"); }

std::int64_t WebSocketConnection::last_seen() const { return state_->last_seen.load(); }
bool WebSocketConnection::stop_requested() const { return state_->stop.load(); }
bool WebSocketConnection::threads_running() const { return state_->threads_running.load() > 0; }

Result<std::shared_ptr<WebSocketConnection>> transport_connect(
    std::string_view url, std::optional<std::uint32_t> sdk_id, IncomingSender incoming,
    std::uint64_t ping_interval, std::int64_t missed_pong_limit, TextHandler on_text,
    const ConnectTimeouts& limits) {
  ZELAN_ASSIGN_OR_RETURN(OpenedWebSocket opened, open_websocket(url, limits));
  ZELAN_INFO(kTarget, "Successfully connected to WebSocket: {}", url);
  return start_connection(std::move(opened.stream), opened.leftover, sdk_id, std::move(incoming), ping_interval,
                          missed_pong_limit, std::move(on_text), limits.frame_write);
}

Result<std::shared_ptr<WebSocketConnection>> start_connection(
    Stream stream, std::string_view leftover, std::optional<std::uint32_t> sdk_id, IncomingSender incoming,
    std::uint64_t ping_interval, std::int64_t missed_pong_limit, TextHandler on_text,
    std::chrono::milliseconds frame_write_limit) {
  ZELAN_ASSIGN_OR_RETURN(WakeSignal wake, WakeSignal::create());
  auto state = std::make_shared<ConnectionState>(std::move(stream), std::move(wake), sdk_id, frame_write_limit);
  state->reader.feed(leftover.data(), leftover.size());
  state->last_seen.store(now_seconds());
  state->incoming = incoming;
  state->on_text = std::move(on_text);
  ZELAN_ASSIGN_OR_RETURN(SocketWatch watch, SocketWatch::create(state->stream.socket(), state->wake));
  state->watch.emplace(std::move(watch));

  state->threads_running.store(2);
  Status dispatch_started =
      start_detached_thread("zelan_dispatch", [state]() mutable { dispatch_loop(std::move(state)); });
  if (!dispatch_started) return std::move(dispatch_started).error();
  Status heartbeat_started = start_detached_thread(
      "zelan_heartbeat", [state, sender = std::move(incoming), ping_interval, missed_pong_limit]() mutable {
        ping_pong_schedule(std::move(state), std::move(sender), ping_interval, missed_pong_limit);
      });
  if (!heartbeat_started) {
    thread_ended(*state);
    std::lock_guard lock(state->socket_mutex);
    finish_locked(*state);  // the dispatch thread ends and sends Shutdown
    return std::move(heartbeat_started).error();
  }
  return std::make_shared<WebSocketConnection>(std::move(state), sdk_id);
}

Status send_message(WebSocketConnection& connection, std::string_view text) {
  ConnectionState& s = connection.state();
  std::unique_lock lock(s.socket_mutex);
  // Past the queue's limit a writer waits for room, holding nothing the
  // dispatch thread needs; the queue drains or, within the frame write
  // limit, the connection ends.
  s.outbox_drained.wait(lock, [&] { return s.finished || s.outbox_bytes < kOutboxLimit; });
  return write_frame_locked(s, Opcode::Text, text);
}

void expect_reply(WebSocketConnection& connection) { set_caller_expects(connection.state(), true); }

void reply_not_read(WebSocketConnection& connection) {
  ConnectionState& s = connection.state();
  if (!s.caller_reading.load(std::memory_order_relaxed)) set_caller_expects(s, false);
}

// ---------------------------------------------------------------- an event loop's reading

Result<std::unique_ptr<LoopReading>> LoopReading::start(std::shared_ptr<WebSocketConnection> connection) {
  ConnectionState& s = connection->state();
  std::unique_ptr<LoopReading> reading;
  {
    // Under the socket's lock the socket cannot close (and its descriptor
    // be reused) while the handle takes it in, and finish_locked sees the
    // handle from then on.
    std::lock_guard lock(s.socket_mutex);
    if (s.finished) return Error::message(s.failure.empty() ? "Trying to work with closed connection" : s.failure);
    auto readiness = readiness_handle(s.stream.socket());
    if (!readiness.ok()) return std::move(readiness).error();
    reading.reset(new LoopReading(std::move(connection), std::move(readiness).value()));
    s.loop_readiness = &reading->readiness_;
  }
  // The dispatch thread's waits are bounded from now on (kLoopSleepsWait),
  // the one under way too.
  s.loop_reads.fetch_add(1, std::memory_order_relaxed);
  s.wake.notify();
  return reading;
}

LoopReading::LoopReading(std::shared_ptr<WebSocketConnection> connection, Socket readiness)
    : connection_(std::move(connection)), readiness_(std::move(readiness)) {}

LoopReading::~LoopReading() {
  loop_sleeps(false);
  ConnectionState& s = connection_->state();
  s.loop_reads.fetch_sub(1, std::memory_order_relaxed);
  std::lock_guard lock(s.socket_mutex);
  if (s.loop_readiness == &readiness_) s.loop_readiness = nullptr;
}

void LoopReading::loop_sleeps(bool sleeping) {
  if (sleeping == sleeping_) return;
  sleeping_ = sleeping;
  ConnectionState& s = connection_->state();
  change_interest(s, [&] { s.loop_sleeps.store(sleeping, std::memory_order_relaxed); });
}

void LoopReading::read_ready() {
  ConnectionState& s = connection_->state();
  // A thread in a turn reads what is there; a caller reads on until its
  // reply has come.
  std::unique_lock role(s.reading_mutex, std::try_to_lock);
  if (!role.owns_lock() || s.loop_ended) return;
  // One turn: what the socket holds now. A turn cut short wakes the dispatch
  // thread for the rest (leave_reading).
  const TurnResult turn = run_turn_locked(s, true);
  leave_reading(s, role, turn, /*give_back=*/false);
}

ReadOutcome read_while_waiting(WebSocketConnection& connection, const std::function<bool()>& arrived,
                               std::chrono::steady_clock::time_point deadline) {
  return read_for_caller(connection.state(), arrived, deadline);
}

bool wait_threads_ended(WebSocketConnection& connection, std::chrono::steady_clock::time_point deadline) {
  ConnectionState& s = connection.state();
  std::unique_lock lock(s.ended_mutex);
  return s.threads_ended.wait_until(lock, deadline, [&] { return s.threads_running.load() == 0; });
}

void shutdown_connection(WebSocketConnection& connection) {
  ConnectionState& s = connection.state();
  ZELAN_TRACE(kTarget, "Shutting down WebSocket connection for SDK {}", debug_id(connection.sdk_id()));
  {
    std::lock_guard lock(s.socket_mutex);
    Status sent = write_frame_locked(s, Opcode::Close, "");
    if (!sent) {
      ZELAN_DEBUG(kTarget, "Couldn't shut down WS connection for SDK {}: {}", debug_id(connection.sdk_id()),
                  sent.error().display());
    }
  }
  {
    std::lock_guard lock(s.heartbeat_mutex);
    s.stop.store(true);
  }
  s.heartbeat_cv.notify_all();
  s.wake.notify();
}

}  // namespace zelan::transport
