// ASCII-only text helpers (URL schemes, host names, HTTP header names): the
// locale is never consulted.
//
// Thread rules: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace zelan {

// `text` with A-Z turned into a-z; every other byte unchanged.
inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace zelan
