// The exact hundredths of conditional orders: any text either is refused by
// both forms or gives a plain integer text, and where both forms give a
// value they are at most one hundredth apart (truncation toward zero never
// passes the rounded value's magnitude by more than half).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zelan/zelan_sdk/condition/decimals.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace zelan::condition;
  const auto parsed = parse_decimal(text);
  const auto rounded = hundredths_half_even(text);
  const auto truncated = hundredths_truncated(text);
  if (parsed.has_value() != rounded.has_value()) std::abort();
  if (!parsed) {
    if (truncated) std::abort();
    return 0;
  }
  const std::string& r = *rounded;
  const std::size_t digits_from = !r.empty() && r[0] == '-' ? 1 : 0;
  if (r.size() == digits_from || r == "-0") std::abort();
  for (std::size_t i = digits_from; i < r.size(); ++i) {
    if (r[i] < '0' || r[i] > '9') std::abort();
  }
  if (r.size() - digits_from > 1 && r[digits_from] == '0') std::abort();
  if (truncated && r.size() <= 18) {
    const long long value = std::stoll(r);
    const long long gap = value - *truncated;
    if (gap < -1 || gap > 1) std::abort();
  }
  return 0;
}
