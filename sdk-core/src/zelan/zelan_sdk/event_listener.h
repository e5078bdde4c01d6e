// The event listener of one SdkClient: consumes the session's event channel,
// applies the session consequences of each event (clearing the logged-in
// flag on a disconnection or on an API-key change that concerns this
// session) and forwards what JavaScript should see to the callback channel
// as kind-6 messages, in the order the events were posted.
//
// `LoginFailed` and `LogoutAttempt` are never forwarded; they decide how the
// next `Disconnected` is reported (as `LoginFailed` after a failed login, as
// `ManualDisconnect` after a logout, until the next `LoggedIn`).
//
// It has no thread of its own: the thread that posts an event onto an idle
// channel (the JavaScript thread, a connection's incoming-message thread)
// handles it, and whatever is posted meanwhile, before its post returns. A
// session therefore keeps no thread alive for its events, and a logout that
// waits for its connection's threads has also seen their Disconnected
// forwarded.
//
// Thread rules: any posting thread; one at a time handles events (the
// listener's own mutex, taken with no lock of the system's held by the
// listener itself: under it only the API-key identifier's mutex and the
// callback channel's are taken). It never takes the SdkClient mutex or the
// connector's.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "base/channel.h"
#include "zelan/events.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan {

struct EventListenerState {
  Receiver<SdkEvent> events;
  CallbackSender callbacks;
  std::shared_ptr<std::atomic<bool>> logged_in;
  std::shared_ptr<SessionAupt> session_aupt;
};

// Why the next disconnection happens, as far as the listener knows.
enum class DisconnectCause : std::uint8_t { None, LogoutAttempted, LoginFailed };

// Handles one event: updates `cause` and the shared flags and returns the
// event to forward, if any.
std::optional<SdkEvent> handle_session_event(SdkEvent event, DisconnectCause& cause,
                                             std::atomic<bool>& logged_in,
                                             const SessionAupt& session_aupt);

// The listener of one event channel; it lives while the SdkClient holds it
// (and, briefly, while a posting thread handles its events).
class EventListener {
 public:
  // Takes over `state`: events already queued are handled now, later ones
  // by their posting threads.
  static std::shared_ptr<EventListener> start(EventListenerState state);

  explicit EventListener(EventListenerState state) : state_(std::move(state)) {}
  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;

 private:
  // Handles what is queued, until the channel is empty (the wake-up armed
  // again) or has lost every sender.
  void drain();

  std::mutex mutex_;
  EventListenerState state_;
  DisconnectCause cause_ = DisconnectCause::None;
  bool ended_ = false;
};

}  // namespace zelan
