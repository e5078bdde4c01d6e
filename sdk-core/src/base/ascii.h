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

// True when `a` and `b` differ at most in the letter case of A-Z.
inline bool ascii_equal_no_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace zelan
