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
//
// Who reads the socket. Reading and handing texts on is one role, held by
// one thread at a time for whole turns (a read and the handing on of all
// it found), so texts are handed on in frame order whoever reads them: the
// dispatch thread, or a caller that reads its own reply (read_while_waiting).
// No other thread reads; in particular the JavaScript thread's event loop
// does not (it only ever runs the callbacks of what was read).
//
// The one rule every hand-over keeps: whenever data may be waiting on the
// socket, a thread that is free to read it is awake or will be woken by it.
// That thread is the dispatch thread, whose wait watches the socket for data
// whenever no reading claim is held; or, while claims are held, a claimant:
// a caller that is about to take the role or holds it and reads, sleeping
// only in a poll of the socket and its own wake-up. A thread blocked in a
// call that does not read holds no claim.
//
// The hand-overs, and what each wakes:
//   - call begins (ReadingClaim, before the request goes out): the socket's
//     data leaves the dispatch thread's wait; the reply wakes the caller.
//   - the caller takes the role (take_role): a dispatch turn under way ends
//     first and wakes it as it gives the role back; if another caller reads,
//     this one gives its claim back and waits for its reply on its channel,
//     where the reader's routing wakes it.
//   - the call leaves reading (leave_reading, on every way out): the role
//     goes back (waking a dispatch thread that waits for it), then the
//     claim (the last claim puts the socket into the dispatch thread's wait,
//     which wakes it at once if data waits), and the dispatch thread is
//     woken when the caller left it work (frames to write, a deadline, the
//     end, a turn cut short).
//   - a reply routed by another thread (the incoming-message thread, from
//     texts queued before the caller took the role): reply_handed_on wakes
//     the reading caller; a caller waiting on its channel is woken by it.
//   - a writer queues a frame the socket could not take: both the dispatch
//     thread and a reading caller are woken (wake_readers); whoever holds
//     the role writes it in its next turn.
//   - logout (shutdown_connection): our Close goes out and both are woken
//     (wake_readers); the closing thread holds no claim, so the dispatch
//     thread, watching the socket, reads the peer's Close answer at once.
//   - connection end: the turn that meets it marks it (loop_ended) and wakes
//     both; a caller leaves, the dispatch thread takes the role, ends the TCP
//     connection and sends Shutdown, and the incoming-message thread answers
//     every call and wakes a reading caller (reply_handed_on).
//   - the JavaScript thread's event loop going to sleep or waking up: no
//     hand-over at all; the loop never reads, whatever phase it is in.
// No wait of the dispatch thread or of a caller has any limit but its own
// deadlines (a queued frame's, the Close answer's, the call's): a lost
// wake-up would show as a stall, never be covered by a timeout.

// A frame, or the rest of one, that the socket could not take at once.
struct PendingFrame {
  std::string bytes;
  std::size_t written = 0;
  bool is_close = false;
};

// Who holds the reading role.
enum class RoleHolder : std::uint8_t { None, Dispatch, Caller };

struct ConnectionState {
  ConnectionState(Stream s, WakeSignal w, WakeSignal cw, std::optional<std::uint32_t> id,
                  std::chrono::milliseconds write_limit)
      : sdk_id(id), frame_write_limit(write_limit), stream(std::move(s)), wake(std::move(w)),
        caller_wake(std::move(cw)) {}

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
  // Frames the socket could not take at once, in order; the reader writes
  // them as the socket drains. The first may be partly written.
  std::deque<PendingFrame> outbox;
  std::size_t outbox_bytes = 0;                          // unwritten bytes in `outbox`
  std::optional<SteadyClock::time_point> head_deadline;  // the first frame must be out by then
  WaitFor outbox_waits_for = WaitFor::Write;             // what the last attempt needed
  std::condition_variable outbox_drained;                // with socket_mutex: room in the outbox
  std::string frame_buffer;  // the frame being written when nothing is queued; reused
  std::array<unsigned char, kMaskPoolBytes> mask_pool{};  // random bytes, each used for one mask
  std::size_t mask_pool_used = kMaskPoolBytes;           // bytes of mask_pool already taken

  // The reading role (see above): `holder` under `role_mutex`, `role_free`
  // notified whenever it goes back. Lock order: the connector's mutex (a
  // waiting call may hold it), then role_mutex (held only to change
  // `holder`), then socket_mutex.
  std::mutex role_mutex;
  std::condition_variable role_free;
  RoleHolder holder = RoleHolder::None;
  // Guarded by the role (used only by its holder):
  IncomingSender incoming;          // where texts, and at the end Shutdown, go
  TextHandler on_text;              // offered each text first
  std::vector<char> read_buffer = std::vector<char>(kReadBuffer);
  bool loop_ended = false;          // a turn found the end: the dispatch thread ends
  // Set while a caller holds the role (reply_handed_on wakes it then).
  std::atomic<bool> caller_reading{false};

  WakeSignal wake;         // wakes the dispatch thread
  WakeSignal caller_wake;  // wakes the caller that reads
  // The dispatch thread's wait on the socket and `wake`. Set once, at the
  // start; what it watches follows the two reasons below (change_interest).
  std::optional<SocketWatch> watch;
  // Taken last, and only to change what `watch` watches. Guarded by it:
  std::mutex interest_mutex;
  std::optional<WaitFor> dispatch_wants = WaitFor::Read;  // the dispatch thread's last turn's wait
  int claims = 0;                                          // reading claims held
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

// What the dispatch thread's wait watches the socket for: what its last turn
// asked, but while claims are held the data is the claimants' (it still
// waits for room to write queued frames).
std::optional<WaitFor> interest_locked(const ConnectionState& s) {
  if (s.claims == 0) return s.dispatch_wants;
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

// Something for whoever holds the role (a queued frame, a shutdown, the
// end): wakes the dispatch thread, and the caller that reads, if any.
void wake_readers(ConnectionState& s) {
  s.wake.notify();
  if (s.caller_reading.load()) s.caller_wake.notify();
}

// Takes the reading role. The dispatch thread waits for it whatever holds
// it; a caller waits only for a dispatch turn to end and gets false when
// another caller reads.
bool take_role(ConnectionState& s, RoleHolder who) {
  std::unique_lock lock(s.role_mutex);
  if (who == RoleHolder::Dispatch) {
    s.role_free.wait(lock, [&] { return s.holder == RoleHolder::None; });
  } else {
    s.role_free.wait(lock, [&] { return s.holder != RoleHolder::Dispatch; });
    if (s.holder == RoleHolder::Caller) return false;
    s.caller_reading.store(true);
  }
  s.holder = who;
  return true;
}

void give_role_back(ConnectionState& s) {
  {
    std::lock_guard lock(s.role_mutex);
    s.caller_reading.store(false);
    s.holder = RoleHolder::None;
  }
  s.role_free.notify_all();
}

// Holds the role for a scope.
class RoleHeld {
 public:
  explicit RoleHeld(ConnectionState& s) : s_(s) { (void)take_role(s, RoleHolder::Dispatch); }
  RoleHeld(const RoleHeld&) = delete;
  RoleHeld& operator=(const RoleHeld&) = delete;
  ~RoleHeld() { give_role_back(s_); }

 private:
  ConnectionState& s_;
};

}  // namespace

namespace {

// Ends the TCP connection (close_notify first under TLS), drops whatever is
// still queued, and wakes the dispatch thread and every writer waiting for
// room. Caller holds socket_mutex.
void finish_locked(ConnectionState& s, std::string failure = {}) {
  if (s.finished) return;
  s.finished = true;
  s.failure = std::move(failure);
  s.stream.close();
  s.outbox.clear();
  s.outbox_bytes = 0;
  s.head_deadline.reset();
  wake_readers(s);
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
    wake_readers(s);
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
  // The rest goes to the reader, which now also waits for room.
  s.outbox_bytes += s.frame_buffer.size() - written;
  s.outbox.push_back(PendingFrame{std::move(s.frame_buffer), written, is_close});
  s.frame_buffer = std::string();
  s.head_deadline = SteadyClock::now() + s.frame_write_limit;
  wake_readers(s);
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
  // Sends what was added, then `message`, so that it keeps its place among
  // the texts; false when the channel has no receiver left.
  bool send_in_place(IncomingSender& sender, TransportMessage message) {
    if (!flush(sender)) return false;
    return static_cast<bool>(sender.send(std::move(message)));
  }
  // Sends what was added (a single text as a Text message); false when the
  // channel has no receiver left.
  bool flush(IncomingSender& sender) {
    if (count_ == 0) return true;
    const bool sent = count_ == 1 ? static_cast<bool>(sender.send(TransportMessage::text_message(std::move(first_))))
                                  : static_cast<bool>(sender.send(std::move(batch_)));
    count_ = 0;
    first_.clear();
    batch_ = TransportMessage();
    return sent;
  }

 private:
  std::size_t count_ = 0;
  std::string first_;
  TransportMessage batch_;
};

// Acts on one event; false when the loop ends. Caller holds the reading role.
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
  std::optional<WaitFor> wait;         // nothing more to read yet (absent: read on)
  std::optional<SteadyClock::time_point> deadline;  // wait at most until then
};

// One turn of the reading role: reads what there is (pump) and hands every
// text on, in frame order. `for_caller`: a waiting caller reads, and offers
// every text as if it were the last of its read, so that a reply is routed
// on the caller's own thread even when more frames came with it. Caller
// holds the reading role.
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

// The dispatch thread: reads every frame and forwards texts while no caller
// reads them, until the connection ends; then sends Shutdown. It sleeps in
// its watch whenever there is nothing to read; woken while a caller holds
// the reading role, it waits for the role, then reads what the caller left.
void dispatch_loop(std::shared_ptr<ConnectionState> state) {
  ConnectionState& s = *state;
  ZELAN_TRACE(kTarget, "Starting msg dispatching loop");
  TurnResult turn;
  for (;;) {
    {
      RoleHeld role(s);
      if (s.loop_ended) break;
      turn = run_turn_locked(s, false);
      if (turn.wait) change_interest(s, [&] { s.dispatch_wants = turn.wait; });
    }
    if (turn.ended) break;
    if (!turn.wait) continue;
    // A deadline that passes is acted on by the next turn.
    s.stream.note_wait(true);
    const WaitOutcome outcome = s.watch->wait(wait_limit(turn.deadline));
    if (outcome == WaitOutcome::Woken) s.wake.drain();
    if (outcome == WaitOutcome::Failed) {
      ZELAN_DEBUG(kTarget, "WS IO Error for Chrome #{}: {}", debug_id(s.sdk_id), last_socket_error_text());
      break;
    }
  }
  IncomingSender sender;
  {
    RoleHeld role(s);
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

// A caller lets go of the reading role after `turn`, its last turn, and of
// its claim, in that order: a dispatch thread waiting for the role takes it
// at once, and the last claim's return puts the socket into the dispatch
// thread's wait, which wakes it at once if data came meanwhile. The dispatch
// thread sleeps on what its own last turn saw, so it is woken when this one
// left it something else: the end, a turn cut short (more to read), frames
// to write, a deadline.
void leave_reading(ConnectionState& s, ReadingClaim& claim, const TurnResult& turn) {
  bool plain = !turn.ended && turn.wait == WaitFor::Read && !turn.deadline;
  if (plain) {
    std::lock_guard lock(s.socket_mutex);
    plain = !s.finished && s.outbox.empty() && !s.close_deadline && !s.head_deadline;
  }
  give_role_back(s);
  claim.give_back();
  if (!plain) s.wake.notify();
}

// A waiting caller's reading (see read_while_waiting). Runs turns on the
// caller's thread until `arrived()`, the deadline or the end of the
// connection.
ReadOutcome read_for_caller(ConnectionState& s, ReadingClaim& claim, const std::function<bool()>& arrived,
                            SteadyClock::time_point deadline) {
  if (!take_role(s, RoleHolder::Caller)) {
    // Another caller reads, and hands this caller's reply on too; when it
    // leaves, the dispatch thread reads (a caller that only waits holds no
    // claim).
    claim.give_back();
    return ReadOutcome::NotRead;
  }
  ReadOutcome outcome = ReadOutcome::NotRead;
  TurnResult turn;
  turn.wait = WaitFor::Read;
  for (;;) {
    if (s.loop_ended) {
      turn.ended = true;
      break;
    }
    if (arrived()) {
      outcome = ReadOutcome::Arrived;
      break;
    }
    turn = run_turn_locked(s, true);
    if (turn.ended) break;
    if (arrived()) {
      outcome = ReadOutcome::Arrived;
      break;
    }
    if (!turn.wait) continue;
    if (SteadyClock::now() >= deadline) {
      outcome = ReadOutcome::TimedOut;
      break;
    }
    std::optional<SteadyClock::time_point> until = deadline;
    if (turn.deadline && *turn.deadline < deadline) until = turn.deadline;
    s.stream.note_wait(true);
    const WaitOutcome waited = wait_socket(s.stream.socket(), *turn.wait, &s.caller_wake, wait_limit(until));
    // A wake-up asks the next turn to look (a reply handed on elsewhere, a
    // queued frame, the end).
    if (waited == WaitOutcome::Woken) s.caller_wake.drain();
    if (waited == WaitOutcome::Failed) {  // the dispatch thread meets it too, and ends
      turn.ended = true;
      break;
    }
  }
  leave_reading(s, claim, turn);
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
  ZELAN_ASSIGN_OR_RETURN(WakeSignal caller_wake, WakeSignal::create());
  auto state = std::make_shared<ConnectionState>(std::move(stream), std::move(wake), std::move(caller_wake), sdk_id,
                                                 frame_write_limit);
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

namespace {

// Sends one Text frame; see send_message. A writer past the queue's limit
// waits for room, holding nothing the reader needs (and, with `claim`, no
// claim: the dispatch thread reads meanwhile); the queue drains or, within
// the frame write limit, the connection ends.
Status send_text(ConnectionState& s, std::string_view text, ReadingClaim* claim) {
  std::unique_lock lock(s.socket_mutex);
  if (!s.finished && s.outbox_bytes >= kOutboxLimit) {
    if (claim != nullptr) claim->give_back();
    s.outbox_drained.wait(lock, [&] { return s.finished || s.outbox_bytes < kOutboxLimit; });
  }
  return write_frame_locked(s, Opcode::Text, text);
}

}  // namespace

Status send_message(WebSocketConnection& connection, std::string_view text) {
  return send_text(connection.state(), text, nullptr);
}

Status send_message(WebSocketConnection& connection, std::string_view text, ReadingClaim& claim) {
  return send_text(connection.state(), text, &claim);
}

// ---------------------------------------------------------------- a caller's reading

ReadingClaim::ReadingClaim(WebSocketConnection& connection) : state_(connection.state_share()) {
  change_interest(*state_, [&] { ++state_->claims; });
}

ReadingClaim::ReadingClaim(ReadingClaim&& other) noexcept : state_(std::move(other.state_)) {}

ReadingClaim& ReadingClaim::operator=(ReadingClaim&& other) noexcept {
  if (this != &other) {
    give_back();
    state_ = std::move(other.state_);
  }
  return *this;
}

void ReadingClaim::give_back() {
  if (!state_) return;
  ConnectionState& s = *state_;
  change_interest(s, [&] { --s.claims; });
  state_.reset();
}

ReadOutcome read_while_waiting(WebSocketConnection& connection, ReadingClaim& claim,
                               const std::function<bool()>& arrived,
                               std::chrono::steady_clock::time_point deadline) {
  if (!claim.held()) claim = ReadingClaim(connection);
  return read_for_caller(connection.state(), claim, arrived, deadline);
}

ReadOutcome read_while_waiting(WebSocketConnection& connection, const std::function<bool()>& arrived,
                               std::chrono::steady_clock::time_point deadline) {
  ReadingClaim claim(connection);
  return read_for_caller(connection.state(), claim, arrived, deadline);
}

void reply_handed_on(WebSocketConnection& connection) {
  ConnectionState& s = connection.state();
  if (s.caller_reading.load()) s.caller_wake.notify();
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
  wake_readers(s);
}

}  // namespace zelan::transport
