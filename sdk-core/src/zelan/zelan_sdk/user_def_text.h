// The rules of an order's user-defined text ("clor"), stock and futures and
// options alike (user_def_rules.h applies them): only ASCII letters and
// digits, at most 10 bytes.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelan {

// The characters of `text` that are not ASCII letters or digits, in their
// order of appearance, repeats kept; absent when there are none (the empty
// text included). A character is one UTF-8 sequence; a byte that starts no
// valid sequence counts as one character of its own.
std::optional<std::string> invalid_user_def_chars(std::string_view text);

// The longest prefix of whole characters of `text` whose UTF-8 length is at
// most 10 bytes.
std::string truncate_to_10_bytes(std::string_view text);

// Clears an order's user-defined text when it holds characters other than
// ASCII letters and digits (it becomes absent); returns those characters, or
// nothing when the text was left unchanged.
std::optional<std::string> clear_invalid_user_def(std::optional<std::string>& user_def);

// Cuts an order's user-defined text longer than 10 bytes to its longest
// prefix of whole characters within 10 bytes; returns the text before the
// cut, or nothing when it was left unchanged.
std::optional<std::string> truncate_user_def(std::optional<std::string>& user_def);

}  // namespace zelan
