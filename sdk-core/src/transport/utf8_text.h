// UTF-8 checks for WebSocket payloads.
//
// Thread rules: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace zelan::transport {

// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates, nothing
// above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` as UTF-8 text with every ill-formed sequence replaced by U+FFFD,
// one replacement per maximal ill-formed subpart.
std::string utf8_lossy(std::string_view bytes);

}  // namespace zelan::transport
