// The user-defined-text rules of a new order (stock or futures and options),
// with their log line and session events: a text holding characters other
// than ASCII letters and digits is cleared (WARN "[{tag}] user_def contains
// invalid characters: '{}'" under "client" and a UserDefInvalid event
// carrying them); then a text longer than 10 bytes is cut (a UserDefTooLong
// event carrying the whole text). Neither stops the order; a failed post is
// logged at ERROR and ignored.
//
// Thread rules: JavaScript thread, the SdkClient mutex held.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan {

void apply_user_def_text_rules(SdkClient& client, std::optional<std::string>& user_def,
                               std::string_view tag);

}  // namespace zelan
