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
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/channel.h"
#include "base/json.h"
#include "base/result.h"
#include "transport/reply_spin.h"

namespace zelan {

// What a reply channel carries: the reply as the incoming-message thread
// read it, or the error that ends the call (ConnectionClosed, a reply that
// could not be read, ...).
using CallReply = Result<Json>;

// Now plus `timeout` on the monotonic clock; no deadline at all
// (time_point::max()) when the sum does not fit.
std::chrono::steady_clock::time_point deadline_after(std::chrono::nanoseconds timeout);

// The receiving end of one call's reply channel.
class PendingReply {
 public:
  // `spin`, when set, decides how long `wait_for` busy-waits before it
  // sleeps, and learns from each reply's arrival.
  PendingReply(std::string request_id, Receiver<CallReply> receiver,
               std::shared_ptr<ReplySpinBudget> spin = nullptr);

  const std::string& request_id() const { return request_id_; }

  // Waits until the reply arrives or `timeout` has passed; absent on timeout.
  // A channel closed without a reply (its registration was replaced or
  // removed) ends the wait at once with ConnectionClosed. The wait may begin
  // with a short busy-wait (see ReplySpinBudget).
  std::optional<CallReply> wait_for(std::chrono::nanoseconds timeout);

  // Takes the reply without waiting: absent while none has come; a channel
  // closed without a reply gives ConnectionClosed.
  std::optional<CallReply> try_recv();

 private:
  std::string request_id_;
  Receiver<CallReply> receiver_;
  std::shared_ptr<ReplySpinBudget> spin_;
};

class WaitingCallRegistry {
 public:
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
  // and the reply dropped; that is not a failure.
  Status resolve_call(std::string_view request_id, CallReply reply);

  // The end of connection `generation`: answers every call registered on it
  // (or on an older one) with ConnectionClosed and removes them; later
  // registrations for these generations are answered at once.
  void cancel_all(std::uint64_t generation);

  // Number of registered calls.
  std::size_t size() const;

 private:
  struct Entry {
    Sender<CallReply> sender;
    std::uint64_t generation = 0;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> calls_;
  std::shared_ptr<ReplySpinBudget> spin_ = std::make_shared<ReplySpinBudget>();
  std::uint64_t closed_through_ = 0;
};

}  // namespace zelan
