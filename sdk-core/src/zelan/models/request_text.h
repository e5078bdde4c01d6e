// Text pieces of the printed form of request records.
//
// Thread rules: pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelan::req {

// A text as the printed form shows it: in double quotes; the reverse solidus,
// the double quote, tab, carriage return, line feed and U+0000 as \\ \" \t \r
// \n \0; other control characters, characters that are not printable and
// combining marks as \u{hex} (lower-case digits, no leading zeros); every
// other character unchanged. The single quote is not escaped. A byte that is
// not part of well-formed UTF-8 shows as \u{fffd}.
std::string printed_text(std::string_view text);
// The same, appended to `out`.
void append_printed_text(std::string& out, std::string_view text);

// The first `max_chars` characters (Unicode scalar values) of a UTF-8 text,
// never cut inside a character. A byte that is not part of well-formed UTF-8
// counts as one character.
std::string_view cut_chars(std::string_view text, std::size_t max_chars);

// True for the code points that printed_text writes as \u{hex}: control and
// format characters, separators other than the space, private-use,
// surrogate and unassigned code points, and combining (grapheme-extending)
// marks.
bool needs_escape(char32_t cp);

}  // namespace zelan::req
