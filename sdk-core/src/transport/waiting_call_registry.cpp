/*
 * Pairs each outstanding call, keyed by request id, with the sending end of a one-message channel
 * and the connection generation it was made on. register_call opens the channel and hands the
 * caller a PendingReply. resolve_call moves the sender out under the mutex and sends outside it.
 * cancel_all answers ConnectionClosed to every call of a generation up to the one given, and
 * remembers that generation so later registrations for it are closed at once. PendingReply waits
 * on the receiving end, may first act as the reader until its message could be ready, and turns an
 * UnreadReply into a CallReply through the body reader.
 */
#include "transport/waiting_call_registry.h"

#include <fmt/format.h>

#include "base/logger.h"
#include "base/stage_clock.h"

namespace zelan {
namespace {

constexpr std::string_view kTarget = "sdk_core::transport::waiting_call_registry";

std::string reply_debug(const CallReply& reply) {
  return reply.ok() ? fmt::format("Ok({})", write_json(reply.value()))
                    : fmt::format("Err({})", reply.error().debug());
}

}  // namespace

// A missing reader yields an error reply instead of a call through null.
CallReply read_unread_reply(ReplyBodyReader reader, const UnreadReply& reply,
                            std::string_view request_id, bool log_failure) {
  if (reader != nullptr) return reader(reply, request_id, log_failure);
  return Error::message("no reader for the reply's body");
}

PendingReply::PendingReply(std::string request_id, Receiver<ReplyMessage> receiver, ReplyBodyReader reader)
    : request_id_(std::move(request_id)), receiver_(std::move(receiver)), reader_(reader) {}

// A Disconnected channel means the sender was dropped, as when an entry is replaced, and is
// reported as ConnectionClosed. Any other status gives nullopt: no reply yet.
std::optional<ReplyMessage> PendingReply::message_of(Received<ReplyMessage> received) {
  stages::mark(stages::Stage::CallerAwake);
  switch (received.status) {
    case RecvStatus::Ok:
      return std::move(*received.value);
    case RecvStatus::Disconnected:
      return ReplyMessage(CallReply(ConnectionClosed{}));
    default:
      return std::nullopt;
  }
}

// Reading here passes `log_failure` as true, so a failing body is logged on the caller's side.
CallReply PendingReply::read_message(ReplyMessage message) const {
  if (auto* unread = std::get_if<UnreadReply>(&message))
    return read_unread_reply(reader_, *unread, request_id_, true);
  return std::get<CallReply>(std::move(message));
}

// One deadline serves both steps. reading_ is moved out, so the reading role runs at most once per
// PendingReply, and only until the receiver may be ready.
std::optional<ReplyMessage> PendingReply::wait_message(std::chrono::nanoseconds timeout) {
  const auto deadline = deadline_after(timeout);
  if (auto reading = std::move(reading_)) reading->read_until([this] { return receiver_.maybe_ready(); }, deadline);
  return message_of(receiver_.receive_until(deadline));
}

std::optional<CallReply> PendingReply::read_if(std::optional<ReplyMessage> message) const {
  if (!message) return std::nullopt;
  return read_message(std::move(*message));
}

std::optional<CallReply> PendingReply::wait_for(std::chrono::nanoseconds timeout) {
  return read_if(wait_message(timeout));
}

std::optional<CallReply> PendingReply::try_recv() { return read_if(message_of(receiver_.try_receive())); }

// A zero or negative timeout gives now, a poll. A timeout past what the clock can hold saturates
// to time_point::max() rather than overflowing; nanoseconds::max(), for example, gives max().
std::chrono::steady_clock::time_point deadline_after(std::chrono::nanoseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  if (timeout.count() <= 0) return now;
  const auto room = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::time_point::max() - now);
  if (timeout >= room) return Clock::time_point::max();
  return now + std::chrono::duration_cast<Clock::duration>(timeout);
}

// The channel is made before the mutex is taken. After cancel_all(3), a call of generation 3 gets
// ConnectionClosed at once, while generation 4 is registered.
PendingReply WaitingCallRegistry::register_call(std::string request_id, std::uint64_t generation) {
  auto [sender, receiver] = make_channel<ReplyMessage>();
  std::lock_guard lock(mutex_);
  if (generation <= closed_through_) {
    (void)sender.send(CallReply(ConnectionClosed{}));
    ZELAN_TRACE(kTarget, "call {} made on a closed connection", request_id);
    return PendingReply(std::move(request_id), std::move(receiver), reader_);
  }
  // Replacing an entry releases the older sender: its caller sees a closed
  // channel.
  calls_.insert_or_assign(request_id, Entry{std::move(sender), generation});
  ZELAN_TRACE(kTarget, "registered {}", request_id);
  return PendingReply(std::move(request_id), std::move(receiver), reader_);
}

void WaitingCallRegistry::deregister_call(std::string_view request_id) {
  ZELAN_TRACE(kTarget, "Deregistering call");
  std::lock_guard lock(mutex_);
  if (auto it = calls_.find(std::string(request_id)); it != calls_.end()) calls_.erase(it);
}

// When nobody holds the id, as with a reply for a call already resolved or cancelled, it is logged
// and accepted.
Status WaitingCallRegistry::resolve_call(std::string_view request_id, ReplyMessage reply) {
  auto* unread = std::get_if<UnreadReply>(&reply);
  // The text of the reply for the log: an unread body is read for it (with
  // `log_failure`, its failure is logged as well).
  const auto describe = [&](bool log_failure) {
    return reply_debug(unread != nullptr ? read_unread_reply(reader_, *unread, request_id, log_failure)
                                         : std::get<CallReply>(reply));
  };
  if (log::enabled(log::Level::Trace))
    log::write_joined(log::Level::Trace, kTarget, "Resolving call: ", describe(false));
  std::unique_lock lock(mutex_);
  ZELAN_TRACE(kTarget, "response callid: {}", request_id);
  auto it = calls_.find(std::string(request_id));
  if (it == calls_.end()) {
    lock.unlock();
    ZELAN_WARN(kTarget, "duplicate requestID, {} {}", request_id, describe(true));
    return ok_status();
  }
  // Erasing under the mutex makes only one resolver or canceller reach this sender; the send
  // happens after unlocking.
  Sender<ReplyMessage> sender = std::move(it->second.sender);
  calls_.erase(it);
  lock.unlock();
  if (sender.send_last_kept(reply)) return ok_status();
  // Nobody reads this body any more: read it for its failure's log line.
  if (unread != nullptr) (void)read_unread_reply(reader_, *unread, request_id, true);
  return Error::message("sending on a closed channel");
}

// closed_through_ only grows. With calls of generations 2 and 5, cancel_all(3) answers and erases
// the first and keeps the second.
void WaitingCallRegistry::cancel_all(std::uint64_t generation) {
  ZELAN_TRACE(kTarget, "Cancelling outstanding method calls");
  std::lock_guard lock(mutex_);
  if (generation > closed_through_) closed_through_ = generation;
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (it->second.generation > generation) {
      ++it;
      continue;
    }
    ZELAN_TRACE(kTarget, "Telling waiting method call {} that the connection closed", it->first);
    if (!it->second.sender.send(CallReply(ConnectionClosed{})))
      ZELAN_TRACE(kTarget, "Couldn't send ConnectionClosed to waiting method call: {} because {}",
                  it->first, "sending on a closed channel");
    it = calls_.erase(it);
  }
}

// A snapshot: the count may change as soon as the mutex is released.
std::size_t WaitingCallRegistry::size() const {
  std::lock_guard lock(mutex_);
  return calls_.size();
}

}  // namespace zelan
