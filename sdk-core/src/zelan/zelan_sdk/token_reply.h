// The market-data token reply, read straight from the HTTP answer's text.
//
// Unlike the gateway's records, this reply is read from text: a key given
// twice in one object is an error ("duplicate field `k`"), and every error
// ends with " at line {L} column {C}".
//
// Thread rules: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace zelan {

struct SdkTokenStreaming {
  std::optional<std::string> speed;
  std::optional<std::string> normal;
  bool operator==(const SdkTokenStreaming&) const = default;
};

struct SdkTokenResponse {
  std::string token;
  std::optional<std::string> plan;
  std::optional<SdkTokenStreaming> streaming;
  bool operator==(const SdkTokenResponse&) const = default;
};

// Reads the reply; a JsonError (with position) when it does not fit.
Result<SdkTokenResponse> read_sdk_token_response(std::string_view text);

}  // namespace zelan
