/*
 * Turns each event posted on a session's channel into the session's state changes and, where
 * JavaScript should see it, an Event message on the callback channel. `handle_session_event`
 * decides per event, using a `DisconnectCause` that only `drain` carries from one event to the
 * next. `start` hooks `drain` to the channel's wake-up, so whichever thread posts onto an idle
 * channel drains it. The listener's mutex lets one thread drain at a time, which keeps events in
 * posting order.
 */
#include "zelan/zelan_sdk/event_listener.h"

#include <vector>

#include "base/logger.h"
#include "zelan/models/optional_debug.h"

namespace zelan {
namespace {

constexpr const char* kTarget = "sdk_core::zelan::zelan_sdk::event";

}  // namespace

// Decides in one step per event. `cause` lasts across calls and only `LoggedIn` resets it, so
// after a `LogoutAttempt` every later `Disconnected` is reported as `ManualDisconnect` until the
// next `LoggedIn`.
std::optional<SdkEvent> handle_session_event(SdkEvent event, DisconnectCause& cause,
                                             std::atomic<bool>& logged_in,
                                             const SessionAupt& session_aupt) {
  using K = SdkEvent::Kind;
  switch (event.kind) {
    case K::LoggedIn:
      cause = DisconnectCause::None;
      return event;
    case K::LoginFailed:
      cause = DisconnectCause::LoginFailed;
      return std::nullopt;
    case K::LogoutAttempt:
      cause = DisconnectCause::LogoutAttempted;
      return std::nullopt;
    case K::Disconnected:
      logged_in.store(false);
      switch (cause) {
        case DisconnectCause::None: return SdkEvent::of(K::Disconnected);
        case DisconnectCause::LogoutAttempted: return SdkEvent::of(K::ManualDisconnect);
        case DisconnectCause::LoginFailed: return SdkEvent::of(K::LoginFailed);
      }
      // Reached only if `cause` holds a value outside the three enumerators.
      return std::nullopt;
    case K::ManualDisconnect:
    case K::Error:
      return std::nullopt;
    case K::Connected:
    case K::PongMissed:
    case K::ChangePass:
    case K::UserDefTooLong:
    case K::UserDefInvalid:
      return event;
    case K::ApiKeyChanged: {
      std::optional<std::string> mine;
      {
        // The identifier is copied under its mutex so that the comparison and the log lines below
        // run without holding it.
        std::lock_guard lock(session_aupt.mutex);
        mine = session_aupt.value;
      }
      // An event without an identifier applies to every session. One with an identifier applies
      // only when the session holds the same one. For example, revoked "A" with session "A" forces
      // logout, while revoked "A" with no session identifier is ignored.
      const bool concerns_us = !event.api_key_id || (mine && *mine == *event.api_key_id);
      const char* kind = api_key_change_kind_name(event.change);
      if (concerns_us) {
        ZELAN_INFO("client", "[apikey] API Key revoked ({}), forcing logout", kind);
        logged_in.store(false);
        return event;
      }
      ZELAN_INFO("client",
                 "[apikey] Different API Key changed ({}), revoked_aupt={}, session_aupt={}, ignoring",
                 kind, optional_debug(event.api_key_id), optional_debug(mine));
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::shared_ptr<EventListener> EventListener::start(EventListenerState state) {
  auto listener = std::make_shared<EventListener>(std::move(state));
  // Weak: the channel holds the hook, and the listener holds the channel.
  std::weak_ptr<EventListener> weak = listener;
  // The hook runs on the posting thread. Once the listener is gone, the lock fails and the post
  // does nothing more.
  listener->state_.events.set_wake([weak] {
    if (auto alive = weak.lock()) alive->drain();
  });
  // Handles events queued before the hook existed and arms the wake-up for the next post.
  listener->drain();
  return listener;
}

void EventListener::drain() {
  // Serialises concurrent wake-ups. A thread that posts while another drains waits here, then
  // finds the channel empty or re-armed.
  std::lock_guard lock(mutex_);
  // After the channel lost its senders, later wake-ups return at once.
  if (ended_) return;
  std::vector<SdkEvent> batch;
  for (;;) {
    batch.clear();
    // Takes at most 64 events per pass. With nothing queued, it arms the wake-up instead and
    // returns a status other than Ok.
    const RecvStatus status = state_.events.take_or_arm(batch, 64);
    if (status == RecvStatus::Disconnected) {
      ZELAN_INFO(kTarget, "error: {}", "RecvError");
      ended_ = true;
      // The callback sender is released once, at the end, so the callback channel can see its
      // sender gone.
      state_.callbacks.release();
      return;
    }
    if (status != RecvStatus::Ok) return;  // empty: the next post comes back here
    for (SdkEvent& event : batch) {
      // `cause_` is shared by every event in order, so a `LogoutAttempt` in one batch shapes a
      // `Disconnected` in a later one.
      auto forward = handle_session_event(std::move(event), cause_, *state_.logged_in, *state_.session_aupt);
      if (!forward) continue;
      CallbackMessage message;
      message.kind = CallbackMessage::Kind::Event;
      message.event = std::move(*forward);
      (void)state_.callbacks.send(std::move(message));
    }
  }
}

}  // namespace zelan
