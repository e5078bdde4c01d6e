#include "zelan/models/numbers.h"

#include <cmath>
#include <limits>

#include "zelan/models/wire_reader.h"

namespace zelan::wire {

std::int64_t round_saturating(double value) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);  // halves away from zero
  // -2^63 is a double exactly; 2^63 is the first double above the range.
  if (rounded >= 9223372036854775808.0) return kMax;
  if (rounded < static_cast<double>(kMin)) return kMin;
  return static_cast<std::int64_t>(rounded);
}

Result<std::optional<std::int64_t>> read_rounded_opt_i64(const Json& value) {
  if (value.is_null()) return std::optional<std::int64_t>();
  ZELAN_ASSIGN_OR_RETURN(double number, read_f64(value));
  return std::optional<std::int64_t>(round_saturating(number));
}

}  // namespace zelan::wire
