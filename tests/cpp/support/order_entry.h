// Pieces shared by the order-entry tests: the request frames a fake gateway
// kept, read back; the client log; the text events of the user-defined-text
// rules.
//
// Thread rules: any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "zelan/events.h"

namespace zelan::testing {

// A JSON text read; a test failure (and a null value) when it does not read.
Json parse(std::string_view text);

// The header and the body of one request frame; a test failure (and two
// null values) when the text is not one.
std::pair<Json, Json> split_frame(const std::string& frame);

// The client log of the test process written so far (after a flush).
std::string client_log();

// An event carrying a text (UserDefInvalid, UserDefTooLong).
SdkEvent text_event(SdkEvent::Kind kind, std::string text);

}  // namespace zelan::testing
