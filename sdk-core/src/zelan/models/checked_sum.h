// Sums and differences of gateway amounts that refuse to wrap: an amount
// that leaves the signed 64-bit range is a reply that cannot be read, never
// a wrapped number.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"

namespace zelan {

// a + b, a - b and -a; nullopt when the result leaves the signed 64-bit range.
std::optional<std::int64_t> checked_add(std::int64_t a, std::int64_t b);
std::optional<std::int64_t> checked_sub(std::int64_t a, std::int64_t b);

// What overflowed: a whole-number amount (the stock account figures) or a
// figure with a fraction (the futures and options account figures).
enum class Overflowed : std::uint8_t { Integer, Amount };

// The reader error of an amount that does not fit: "integer overflow in
// `{field}`", or "amount overflow in `{field}`" for a figure with a fraction
// (wire::reading_failure makes it the operation's error).
Error amount_overflow(std::string_view field, Overflowed what = Overflowed::Integer);

}  // namespace zelan
