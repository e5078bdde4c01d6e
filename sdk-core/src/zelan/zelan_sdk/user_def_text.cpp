/*
 * Checks and trims an order's user-defined text by UTF-8 characters, not raw bytes. char_length
 * finds each character's byte span. invalid_user_def_chars and truncate_to_10_bytes both walk the
 * text with it. The two functions taking an optional change the order's text in place and return
 * what was removed or replaced.
 */
#include "zelan/zelan_sdk/user_def_text.h"

#include <cstddef>

namespace zelan {
namespace {

constexpr std::size_t kUserDefMaxBytes = 10;

bool is_ascii_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Length of the UTF-8 sequence at `pos`; 1 for a byte that starts none.
std::size_t char_length(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 1;
  // The lead byte's high bits give the expected length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is
  // 4; ASCII and stray continuation bytes stay 1.
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4;
  }
  // A sequence running past the end, or with a following byte that is not 10xxxxxx, counts as one
  // byte, so callers always advance and never read out of range.
  if (pos + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[pos + i]) & 0xC0U) != 0x80U) return 1;
  }
  return length;
}

}  // namespace

std::optional<std::string> invalid_user_def_chars(std::string_view text) {
  std::string invalid;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = char_length(text, pos);
    // Any multi-byte character is invalid, since only a single ASCII byte can be a letter or
    // digit.
    if (length != 1 || !is_ascii_alnum(static_cast<unsigned char>(text[pos]))) {
      invalid.append(text.substr(pos, length));
    }
    pos += length;
  }
  if (invalid.empty()) return std::nullopt;
  return invalid;
}

std::string truncate_to_10_bytes(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length = char_length(text, end);
    // Example: nine ASCII bytes then a 3-byte character: end is 9, 9 + 3 > 10, so 9 bytes are kept
    // rather than splitting the character.
    if (end + length > kUserDefMaxBytes) break;
    end += length;
  }
  return std::string(text.substr(0, end));
}

std::optional<std::string> clear_invalid_user_def(std::optional<std::string>& user_def) {
  if (!user_def) return std::nullopt;
  auto invalid = invalid_user_def_chars(*user_def);
  if (invalid) user_def.reset();
  return invalid;
}

std::optional<std::string> truncate_user_def(std::optional<std::string>& user_def) {
  // Byte size, not character count, decides the cut; a text of exactly 10 bytes is left unchanged.
  if (!user_def || user_def->size() <= kUserDefMaxBytes) return std::nullopt;
  std::string original = *user_def;
  *user_def = truncate_to_10_bytes(original);
  return original;
}

}  // namespace zelan
