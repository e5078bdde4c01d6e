// The event listener: one thread per SdkClient that consumes the session's
// event channel, applies the session consequences of each event (clearing
// the logged-in flag on a disconnection or on an API-key change that concerns
// this session) and forwards what JavaScript should see to the callback
// channel as kind-6 messages.
//
// `LoginFailed` and `LogoutAttempt` are never forwarded; they decide how the
// next `Disconnected` is reported (as `LoginFailed` after a failed login, as
// `ManualDisconnect` after a logout, until the next `LoggedIn`).
//
// Thread rules: the state belongs to the listener thread alone; it never
// takes the SdkClient mutex or the connector's. It ends when every sender of
// the event channel is gone.
#pragma once

#include <atomic>
#include <memory>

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

// The thread body: runs until the event channel has no sender left.
void run_event_listener(EventListenerState state);

// Starts the listener on a detached thread named "zelan_events".
void start_event_listener(EventListenerState state);

}  // namespace zelan
