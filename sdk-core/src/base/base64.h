// Base64 with the standard alphabet (A-Z, a-z, 0-9, "+", "/") and "="
// padding, without line breaks.
//
// Thread rules: pure functions.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace zelan::base64 {

std::string encode(std::string_view bytes);
// The same text, appended to `out`.
void encode_append(std::string& out, std::string_view bytes);

// Refuses (with a plain message error) a length that is not a multiple of 4,
// a byte outside the alphabet, padding anywhere but at the end, and
// non-zero bits left over before the padding.
Result<std::string> decode(std::string_view text);

}  // namespace zelan::base64
