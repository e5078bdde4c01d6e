/*
 * Parses decimal texts and scales them by 100 using the digit strings alone. parse_decimal splits
 * a text into whole and fraction digits. shifted_by_two moves two fraction digits into the whole
 * part and keeps the rest. From that split, hundredths_truncated drops the rest and converts to
 * int64 after a range check, while hundredths_half_even rounds on the rest with increment.
 */
#include "zelan/zelan_sdk/condition/decimals.h"

#include <utility>

namespace zelan::condition {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `digits` without its leading zeros ("" for zero).
std::string_view significant(std::string_view digits) {
  // All zeros or no digits give an empty view, which callers treat as zero.
  const auto first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
}

// The whole digits of value × 100 and the fraction digits left over.
std::pair<std::string, std::string> shifted_by_two(const DecimalText& d) {
  // Pads to two fraction digits: "12.5" becomes whole "1250" with rest "", and "1.234" becomes
  // "123" with rest "4".
  std::string fraction = d.fraction;
  while (fraction.size() < 2) fraction.push_back('0');
  return {d.whole + fraction.substr(0, 2), fraction.substr(2)};
}

// Adds one to a digit string.
std::string increment(std::string digits) {
  // Carries right to left: "199" gives "200", and "99" falls out of the loop as "00", which
  // becomes "100".
  for (auto i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

}  // namespace

std::optional<DecimalText> parse_decimal(std::string_view text) {
  DecimalText out;
  bool point = false;
  for (const char c : text) {
    // A second point falls through to the last branch, so "1.2.3" is refused.
    if (c == '.' && !point) {
      point = true;
    } else if (is_digit(c)) {
      (point ? out.fraction : out.whole).push_back(c);
    } else {
      return std::nullopt;
    }
  }
  // "" and "." carry no digit and are refused.
  if (out.whole.empty() && out.fraction.empty()) return std::nullopt;
  return out;
}

std::optional<std::int64_t> hundredths_truncated(std::string_view text) {
  auto decimal = parse_decimal(text);
  if (!decimal) return std::nullopt;
  const auto [whole, rest] = shifted_by_two(*decimal);
  const std::string_view digits = significant(whole);
  constexpr std::string_view limit = "9223372036854775807";
  // Equal-length digit strings order like their values, so "9223372036854775808" compares above
  // the limit and is refused.
  if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  // Cannot overflow, since the digits were bounded by INT64_MAX above.
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

std::optional<std::string> hundredths_half_even(std::string_view text) {
  auto decimal = parse_decimal(text);
  if (!decimal) return std::nullopt;
  auto [whole, rest] = shifted_by_two(*decimal);
  std::string digits(significant(whole));
  if (!rest.empty()) {
    const char first = rest[0];
    // Beyond half: the first rest digit is above 5, or it is 5 with any nonzero digit after it.
    const bool beyond_half =
        first > '5' || (first == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool exactly_half = first == '5' && !beyond_half;
    // "12.345" gives "1234" with rest "5", an exact half on an even digit, so it stays 1234.
    // "12.355" gives "1235", which is odd, so it rounds to 1236.
    const bool odd = !digits.empty() && (digits.back() - '0') % 2 == 1;
    // A zero whole part leaves `digits` empty. "0.009" has rest "9", and increment("0") gives "1".
    if (beyond_half || (exactly_half && odd)) digits = increment(digits.empty() ? "0" : digits);
  }
  // A value that stays zero is written "0", not "".
  if (digits.empty()) return std::string("0");
  return digits;
}

}  // namespace zelan::condition
