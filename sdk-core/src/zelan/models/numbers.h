// Number field kinds that take any JSON number.
//
// The double kind (a required field taking any JSON number, integers
// converted to the nearest double) is wire::read_f64 of wire_reader.h; this
// file adds the rounded optional integer. Both refuse every other JSON value
// with "invalid type: {found}, expected f64".
//
// Thread rules: pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "base/json.h"
#include "base/result.h"

namespace zelan::wire {

// The value as a signed 64-bit integer rounded to the nearest, halves away
// from zero (2.5 -> 3, -2.5 -> -3, 0.49999999999999994 -> 0), saturated to
// the signed 64-bit range (1e19 -> 9223372036854775807). Never fails on a
// number.
std::int64_t round_saturating(double value);

// Rounded optional integer: JSON null gives absent; any JSON number is
// taken as a double and rounded by round_saturating.
Result<std::optional<std::int64_t>> read_rounded_opt_i64(const Json& value);

}  // namespace zelan::wire
