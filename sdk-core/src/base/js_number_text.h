// A number written as JavaScript writes it (`String(x)`), for the texts
// that show a caller's number back to them: "NaN", "Infinity", "-Infinity",
// "0" for both zeros, the shortest round-trip digits in plain notation from
// 1e-6 up to below 1e21 ("0.000001", "123456789012345680000"), exponent
// notation with a signed exponent beyond ("1e+21", "1.5e-7").
//
// Thread rules: pure function; any thread.
#pragma once

#include <string>

namespace zelan {

std::string js_number_text(double value);

}  // namespace zelan
