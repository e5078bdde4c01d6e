/*
 * Formats an elapsed time without allocating: the nanosecond count picks the largest unit in which
 * it reaches 1 and is split into a whole part and a remainder of that unit. with_fraction then
 * writes both through put_digits into the fixed buffer of DurationText. A negative duration is
 * read as zero, and duration_text copies the buffer into a std::string.
 */
#include "base/duration_text.h"

#include <cstdint>

namespace zelan {
namespace {

void put(DurationText& out, std::string_view text) {
  for (const char c : text) out.text[out.size++] = c;
}

// The decimal digits of `value`, at least `width` of them (leading zeros).
void put_digits(DurationText& out, std::uint64_t value, int width) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n < width) digits[n++] = '0';
  while (n > 0) out.text[out.size++] = digits[--n];
}

DurationText with_fraction(std::uint64_t whole, std::uint64_t fraction, int digits,
                           std::string_view unit) {
  DurationText out;
  put_digits(out, whole, 1);
  if (fraction != 0) {
    // Dropping trailing zeros lowers the width in step: 1'005'000 ns gives fraction 5000 over 6
    // digits, then 5 over 3, written "005", so the text is "1.005ms".
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    out.text[out.size++] = '.';
    put_digits(out, fraction, digits);
  }
  put(out, unit);
  return out;
}

}  // namespace

DurationText duration_text_of(std::chrono::nanoseconds elapsed) {
  const std::uint64_t ns = elapsed.count() < 0 ? 0 : static_cast<std::uint64_t>(elapsed.count());
  if (ns >= 1'000'000'000) return with_fraction(ns / 1'000'000'000, ns % 1'000'000'000, 9, "s");
  if (ns >= 1'000'000) return with_fraction(ns / 1'000'000, ns % 1'000'000, 6, "ms");
  if (ns >= 1'000) return with_fraction(ns / 1'000, ns % 1'000, 3, "\xC2\xB5s");
  return with_fraction(ns, 0, 0, "ns");
}

std::string duration_text(std::chrono::nanoseconds elapsed) {
  return std::string(duration_text_of(elapsed).view());
}

}  // namespace zelan
