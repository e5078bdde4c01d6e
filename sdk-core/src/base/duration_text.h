// Elapsed times as the operation log shows them ("[place_order]: 1.2345ms"):
// the largest unit among s, ms, µs and ns in which the value is at least 1,
// with the exact decimal fraction and no trailing zeros ("2s", "1.5ms",
// "12.345µs", "999ns").
//
// Thread rules: pure function.
#pragma once

#include <chrono>
#include <string>

namespace zelan {

std::string duration_text(std::chrono::nanoseconds elapsed);

}  // namespace zelan
