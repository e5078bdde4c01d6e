/*
 * Overflow-checked 64-bit sums and differences, and the reader error that reports an amount out of
 * range.
 */
#include "zelan/models/checked_sum.h"

#include <fmt/format.h>

#include <limits>

#include "zelan/models/wire_reader.h"

namespace zelan {
namespace {
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
}  // namespace

std::optional<std::int64_t> checked_add(std::int64_t a, std::int64_t b) {
  // The bound is tested before adding, so the addition itself never overflows; for example, a =
  // kMax - 1 and b = 2 fails because a > kMax - 2.
  if ((b > 0 && a > kMax - b) || (b < 0 && a < kMin - b)) return std::nullopt;
  return a + b;
}

std::optional<std::int64_t> checked_sub(std::int64_t a, std::int64_t b) {
  if ((b < 0 && a > kMax + b) || (b > 0 && a < kMin + b)) return std::nullopt;
  return a - b;
}

Error amount_overflow(std::string_view field, Overflowed what) {
  return wire::read_error(fmt::format("{} overflow in `{}`",
                                      what == Overflowed::Integer ? "integer" : "amount", field));
}

}  // namespace zelan
