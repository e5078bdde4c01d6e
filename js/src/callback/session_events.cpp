/*
 * Maps each `SdkEvent` kind to the (code, message) pair that the JavaScript event callback
 * receives. Most kinds get a fixed pair. ChangePass passes the event's own text through unchanged.
 * The two user-defined-field kinds quote the offending text, and ApiKeyChanged names the kind of
 * change. LogoutAttempt and Error produce nothing.
 */
#include "callback/session_events.h"

#include <fmt/format.h>

#include "base/error.h"

namespace zelan::js {

std::optional<EventPair> event_pair(const SdkEvent& event) {
  using Kind = SdkEvent::Kind;
  switch (event.kind) {
    case Kind::LoggedIn: return EventPair{"200", "logged in"};
    case Kind::LoginFailed: return EventPair{"303", "login failed"};
    case Kind::Connected: return EventPair{"100", "connected"};
    case Kind::Disconnected: return EventPair{"300", "disconnect"};
    case Kind::ManualDisconnect: return EventPair{"302", "manual disconnect"};
    case Kind::PongMissed: return EventPair{"301", "pong missed"};
    case Kind::ChangePass: return EventPair{"201", event.text};
    case Kind::UserDefTooLong:
      // The user's text is quoted through `bounded_quoted_value` rather than inserted raw into the
      // message.
      return EventPair{"400", fmt::format("[委託單資訊] 自訂欄位長度超過10位元，您的文字[{}]，"
                                          "系統將進行自動截取；請檢視自訂欄位的長度。",
                                          bounded_quoted_value(event.text))};
    case Kind::UserDefInvalid:
      return EventPair{"401", fmt::format("[委託單資訊] 自訂欄位包含無效字元[{}]，已清空該欄位；"
                                          "請使用英數字 (a-z, A-Z, 0-9)。",
                                          bounded_quoted_value(event.text))};
    case Kind::ApiKeyChanged:
      // The message names the change through `api_key_change_kind_name(event.change)`, so it
      // depends on `change` rather than `text`.
      return EventPair{"304", fmt::format("API Key 異動 ({})，已強制登出",
                                          api_key_change_kind_name(event.change))};
    case Kind::LogoutAttempt:
    case Kind::Error: return std::nullopt;
  }
  // This point is reached only for a kind value outside the enumerators listed above, which also
  // produces no pair.
  return std::nullopt;
}

}  // namespace zelan::js
