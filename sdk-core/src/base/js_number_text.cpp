/*
 * Writes a double the way JavaScript's String(x) does. NaN, the infinities and both zeros get
 * fixed texts. Any other value takes the shortest round-trip digits from shortest_digits, and the
 * position of the decimal point picks one of four layouts: integer, fraction, leading-zero
 * fraction or exponent.
 */
#include "base/js_number_text.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "base/json.h"

namespace zelan {

std::string js_number_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";
  // value = 0.d1...dk x 10^n, with the shortest digits that read back as it.
  const ShortestDigits shortest = shortest_digits(value);
  const std::string_view digits = shortest.text();
  const int k = static_cast<int>(shortest.length);
  const int n = shortest.point;
  std::string out = shortest.negative ? "-" : "";
  // The digits end at or before the point, so the value is an integer padded with zeros. Example:
  // digits "15" with n = 3 give "150".
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    // n - 1 because the value is d1.d2...dk x 10^(n-1). Example: 1.5e-7 has n = -6, so the
    // exponent is -7.
    const int exponent = n - 1;
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
  }
  return out;
}

}  // namespace zelan
