// Elapsed times as the operation log shows them ("[place_order]: 1.2345ms"):
// the largest unit among s, ms, µs and ns in which the value is at least 1,
// with the exact decimal fraction and no trailing zeros ("2s", "1.5ms",
// "12.345µs", "999ns").
//
// Thread rules: pure functions.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace zelan {

// The text held in place (no allocation): at most 20 digits, a point, 9
// digits and a unit of 2 bytes.
struct DurationText {
  char text[40];
  std::size_t size = 0;
  std::string_view view() const { return {text, size}; }
};

DurationText duration_text_of(std::chrono::nanoseconds elapsed);
std::string duration_text(std::chrono::nanoseconds elapsed);

}  // namespace zelan
