#include "zelan/zelan_sdk/event_listener.h"


#include "base/logger.h"
#include "base/thread.h"

namespace zelan {
namespace {

constexpr const char* kTarget = "sdk_core::zelan::zelan_sdk::event";

std::string debug_optional(const std::optional<std::string>& value) {
  return value ? "Some(" + debug_quote(*value) + ")" : std::string("None");
}

}  // namespace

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
        std::lock_guard lock(session_aupt.mutex);
        mine = session_aupt.value;
      }
      const bool concerns_us = !event.api_key_id || (mine && *mine == *event.api_key_id);
      const char* kind = api_key_change_kind_name(event.change);
      if (concerns_us) {
        ZELAN_INFO("client", "[apikey] API Key revoked ({}), forcing logout", kind);
        logged_in.store(false);
        return event;
      }
      ZELAN_INFO("client",
                 "[apikey] Different API Key changed ({}), revoked_aupt={}, session_aupt={}, ignoring",
                 kind, debug_optional(event.api_key_id), debug_optional(mine));
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void run_event_listener(EventListenerState state) {
  DisconnectCause cause = DisconnectCause::None;
  while (true) {
    auto received = state.events.receive();
    if (!received) {
      ZELAN_INFO(kTarget, "error: {}", "RecvError");
      return;
    }
    auto forward =
        handle_session_event(std::move(*received.value), cause, *state.logged_in, *state.session_aupt);
    if (forward) {
      CallbackMessage message;
      message.kind = CallbackMessage::Kind::Event;
      message.event = std::move(*forward);
      (void)state.callbacks.send(std::move(message));
    }
  }
}

void start_event_listener(EventListenerState state) {
  auto shared = std::make_shared<EventListenerState>(std::move(state));
  Status started = start_detached_thread("zelan_events",
                                         [shared] { run_event_listener(std::move(*shared)); });
  if (!started.ok()) ZELAN_ERROR(kTarget, "event listener did not start: {}", started.error().display());
}

}  // namespace zelan
