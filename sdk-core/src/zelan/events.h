// Session events and callback messages.
//
// `SdkEvent` travels on the session's event channel (one receiver: the
// event-listener thread); `CallbackMessage` on the callback channel (one
// receiver: the binding's callback pump on the JavaScript thread). The connection posts `Connected`,
// `PongMissed`, `ApiKeyChanged` and `Disconnected`, and the callback kinds
// 0 to 5 for pushed order, order-change and fill reports.
//
// Thread rules: plain values, moved across threads by the channels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/channel.h"

namespace zelan {

enum class ApiKeyChangeKind : std::uint8_t { Modified, Revoked };

// "Modified" / "Revoked".
inline const char* api_key_change_kind_name(ApiKeyChangeKind kind) {
  return kind == ApiKeyChangeKind::Revoked ? "Revoked" : "Modified";
}

struct SdkEvent {
  enum class Kind : std::uint8_t {
    LoggedIn,
    LoginFailed,
    LogoutAttempt,
    Connected,
    Disconnected,
    ManualDisconnect,
    PongMissed,
    Error,
    ChangePass,      // text
    UserDefTooLong,  // text
    UserDefInvalid,  // text
    ApiKeyChanged,   // api_key_id, change
  };
  Kind kind = Kind::Error;
  std::string text;
  std::optional<std::string> api_key_id;
  ApiKeyChangeKind change = ApiKeyChangeKind::Modified;

  static SdkEvent of(Kind kind) { return SdkEvent{kind, {}, std::nullopt, ApiKeyChangeKind::Modified}; }
  static SdkEvent api_key_changed(std::optional<std::string> id, ApiKeyChangeKind change) {
    return SdkEvent{Kind::ApiKeyChanged, {}, std::move(id), change};
  }
  bool operator==(const SdkEvent&) const = default;
};

using EventSender = Sender<SdkEvent>;

// The records a pushed report carries (defined with the order-result and
// fill records). They are shared read-only between the thread that read
// them and the thread that delivers them.
struct OrderResult;
struct FutOptOrderResult;
struct FilledData;
struct FutOptFilledData;

struct CallbackMessage {
  enum class Kind : std::uint8_t {
    StockOrder = 0,          // OrderResult
    StockOrderChanged = 1,   // OrderResult
    StockFilled = 2,         // FilledData
    FutOptOrder = 3,         // FutOptOrderResult
    FutOptOrderChanged = 4,  // FutOptOrderResult
    FutOptFilled = 5,        // FutOptFilledData
    Event = 6,               // a session event (made by the event listener)
  };
  using Record = std::variant<std::monostate, std::shared_ptr<const OrderResult>,
                              std::shared_ptr<const FutOptOrderResult>,
                              std::shared_ptr<const FilledData>,
                              std::shared_ptr<const FutOptFilledData>>;

  Kind kind = Kind::Event;
  // The report's message ("[txen]txec", or the fixed text of check code
  // "9090"); absent when the report carries none.
  std::optional<std::string> message;
  Record record;
  // The session event of a kind-6 message.
  SdkEvent event = SdkEvent::of(SdkEvent::Kind::Error);
};

using CallbackSender = Sender<CallbackMessage>;

}  // namespace zelan
