// Exact decimal arithmetic for the hundredths that conditional orders send:
// prices travel as whole numbers of hundredths (the fraction beyond them cut
// off toward zero), trigger prices of conditions are written rounded half
// to even. Worked on the decimal digits themselves, never through binary
// floating point, so 12.355 is exactly 1235.5 hundredths and rounds to 1236.
//
// A decimal text: digits with at most one "." among them, at least one
// digit ("12", "12.5", ".5", "5."); no sign (the prices and trigger values
// of conditional orders never change sign), blanks, exponents or
// separators.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelan::condition {

// A decimal text split into its parts; digits as written (leading zeros
// kept).
struct DecimalText {
  std::string whole;     // the digits before the point
  std::string fraction;  // the digits after it
};

// The parts of a decimal text; nullopt when `text` is not one.
std::optional<DecimalText> parse_decimal(std::string_view text);

// The value times 100, the rest of the fraction dropped; nullopt when
// `text` is not a decimal text or the result leaves the signed 64-bit
// range.
std::optional<std::int64_t> hundredths_truncated(std::string_view text);

// The value times 100 rounded to a whole number, ties to the even
// neighbour, written as a plain integer; nullopt when `text` is not a
// decimal text. Exact for any length.
std::optional<std::string> hundredths_half_even(std::string_view text);

}  // namespace zelan::condition
