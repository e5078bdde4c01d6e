// Session events as the JavaScript event callback sees them: a pair of a
// three-character code and a message.
//
// Thread rules: pure function; any thread.
#pragma once

#include <optional>
#include <string>

#include "zelan/events.h"

namespace zelan::js {

struct EventPair {
  std::string code;
  std::string message;
  bool operator==(const EventPair&) const = default;
};

// The pair of an event; none for LogoutAttempt and Error, which never reach
// JavaScript. The user-defined text that "400" and "401" quote is quoted as
// every refused value is (bounded_quoted_value, base/error.h).
std::optional<EventPair> event_pair(const SdkEvent& event);

}  // namespace zelan::js
