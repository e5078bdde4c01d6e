// WaitingCallRegistry: matches each gateway reply to the call that waits for
// it, by request identifier.
//
// A caller about to send a request registers its identifier and gets the
// receiving end of a fresh reply channel (a PendingReply); the
// incoming-message thread resolves the identifier when the reply arrives and
// hands the reply to exactly that caller; when a connection ends, every call
// made on it is answered with ConnectionClosed. One registry belongs to one
// connector and outlives its connections: each entry is tagged with the
// generation of the connection it was sent on, so the end of one connection
// never answers the calls of a newer one.
//
// Thread rules: every member takes the registry's one mutex, never another
// lock while holding it, and never blocks while holding it (sending on a
// reply channel does not wait). Lock order: SdkClient, connector, then this.
// The incoming-message thread calls `resolve_call` and `cancel_all`; the
// calling thread calls `register_call` and `deregister_call`.
#pragma once

#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "base/channel.h"
#include "base/json.h"
#include "base/result.h"

namespace zelan {

// What a waiting caller gets: the reply's body, or the error that ends the
// call (ConnectionClosed, a reply that could not be read, ...).
using CallReply = Result<Json>;

// A reply whose body the waiting caller reads itself: the thread that
// routes replies finds the caller by the header alone, and the body's value
// is then built in the memory of the thread that uses it.
struct UnreadReply {
  std::string text;         // the whole reply: header, then body
  std::size_t body_at = 0;  // where the body starts
};

// Reads the body of an unread reply to the call `request_id`. With
// `log_failure`, a body that cannot be read is logged as the routing thread
// logs a reply it could not read; without, nothing is logged.
using ReplyBodyReader = CallReply (*)(const UnreadReply& reply, std::string_view request_id,
                                      bool log_failure);

// What a reply channel carries.
using ReplyMessage = std::variant<CallReply, UnreadReply>;

// Now plus `timeout` on the monotonic clock; no deadline at all
// (time_point::max()) when the sum does not fit.
std::chrono::steady_clock::time_point deadline_after(std::chrono::nanoseconds timeout);

// One call's reading of its reply off the connection, on the caller's own
// thread (see transport::ReadingClaim and read_while_waiting). Made just
// before the request goes out, so that the reply wakes the caller alone;
// the connection's own thread reads again once the reading is done, and at
// the latest when it is dropped, whatever way the call ends.
class CallerReading {
 public:
  // Gives the connection back to its own thread, if the reading has not.
  virtual ~CallerReading() = default;
  // Writes the request's frame (as the link's send_message does).
  virtual Status send(std::string_view text) = 0;
  // Reads, handing every text on as the connection's own thread would,
  // until `arrived()` (the caller's reply has been handed to it), `deadline`,
  // or the moment it leaves the reading to another thread (another caller
  // reads, or the connection ended); the caller then waits as usual. Gives
  // the connection back before it returns.
  virtual void read_until(const std::function<bool()>& arrived, std::chrono::steady_clock::time_point deadline) = 0;
};

// The receiving end of one call's reply channel.
class PendingReply {
 public:
  PendingReply(std::string request_id, Receiver<ReplyMessage> receiver, ReplyBodyReader reader = nullptr);
  PendingReply(PendingReply&&) noexcept = default;
  PendingReply& operator=(PendingReply&&) noexcept = default;
  // A reply that was to be read by this caller and never was is left to the
  // connection's own thread (the reading, dropped, gives it back).
  ~PendingReply() = default;

  const std::string& request_id() const { return request_id_; }

  // The wait reads the connection itself, through `reading`, before it
  // sleeps on the channel (nullptr: it only sleeps). The reading was made
  // before the request went out (GatewayLink::expect_reply).
  void read_with(std::unique_ptr<CallerReading> reading) { reading_ = std::move(reading); }

  // Waits until the reply arrives or `timeout` has passed; absent on timeout.
  // A channel closed without a reply (its registration was replaced or
  // removed) ends the wait at once with ConnectionClosed. With a reader (see
  // read_with) the caller reads its reply off the connection itself; else,
  // or once the reader leaves the reading to the connection's own thread, it
  // sleeps until the reply is handed to it. An unread reply's body is read
  // here, on the caller's thread.
  std::optional<CallReply> wait_for(std::chrono::nanoseconds timeout);

  // The same wait, with an unread reply handed over unread: the caller reads
  // what it needs of its text, or passes it to `read_message`.
  std::optional<ReplyMessage> wait_message(std::chrono::nanoseconds timeout);

  // The reply of a message from `wait_message`: an unread reply's body is
  // read here (a body that cannot be read is logged, as `wait_for` logs it).
  CallReply read_message(ReplyMessage message) const;

  // Takes the reply without waiting: absent while none has come; a channel
  // closed without a reply gives ConnectionClosed.
  std::optional<CallReply> try_recv();

 private:
  static std::optional<ReplyMessage> message_of(Received<ReplyMessage> received);
  std::optional<CallReply> read_if(std::optional<ReplyMessage> message) const;

  std::string request_id_;
  Receiver<ReplyMessage> receiver_;
  ReplyBodyReader reader_;
  std::unique_ptr<CallerReading> reading_;
};

// The body of an unread reply read by `reader`; without one, an error (a
// registry that is handed unread replies is given their reader).
CallReply read_unread_reply(ReplyBodyReader reader, const UnreadReply& reply,
                            std::string_view request_id, bool log_failure);

class WaitingCallRegistry {
 public:
  // `reader` reads the bodies of unread replies; a registry that is never
  // handed one (a test's) needs none.
  explicit WaitingCallRegistry(ReplyBodyReader reader = nullptr) : reader_(reader) {}

  // Registers `request_id` for a call sent on connection `generation` and
  // returns its reply channel. An identifier that is still registered starts
  // afresh: the older caller's channel closes without a reply. A call made on
  // a connection that has already ended is answered with ConnectionClosed at
  // once and not registered.
  PendingReply register_call(std::string request_id, std::uint64_t generation);

  // Removes the entry of `request_id`, if any (after a failed write).
  void deregister_call(std::string_view request_id);

  // Removes the entry of `request_id` and sends `reply` on it. Fails with
  // "sending on a closed channel" when the caller has stopped waiting. An
  // identifier that is not registered is logged ("duplicate requestID, {} {}")
  // and the reply dropped; that is not a failure. An unread reply that
  // reaches no caller has its body read here, so that a body that cannot
  // be read is still logged.
  Status resolve_call(std::string_view request_id, ReplyMessage reply);

  // The end of connection `generation`: answers every call registered on it
  // (or on an older one) with ConnectionClosed and removes them; later
  // registrations for these generations are answered at once.
  void cancel_all(std::uint64_t generation);

  // Number of registered calls.
  std::size_t size() const;

 private:
  struct Entry {
    Sender<ReplyMessage> sender;
    std::uint64_t generation = 0;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> calls_;
  std::uint64_t closed_through_ = 0;
  ReplyBodyReader reader_ = nullptr;
};

}  // namespace zelan
