// Numbers in messages, written as JavaScript's String(x) writes them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/js_number_text.h"

namespace zelan {
namespace {

// Each case pairs a double with the text JavaScript's String(x) gives. Plain digits are used from
// 1e-6 up to below 1e21. Outside that range the exponent form has an explicit sign. Both zeros
// give "0", and the shortest digits that read back to the same double are used, so 0.1 + 0.2 shows
// seventeen significant digits.
TEST(JsNumberText, AsJavaScriptWritesThem) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* text;
  };
  // 9007199254740993.0 has no exact double: the literal rounds to 2^53, so the expected text is
  // 9007199254740992.
  const Case cases[] = {
      {std::nan(""), "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
      {0.0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {2.9, "2.9"},
      {1000.5, "1000.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {999999999999999900000.0, "999999999999999900000"},
      {1e21, "1e+21"},
      {-1e21, "-1e+21"},
      {1.5e300, "1.5e+300"},
      {0.000001, "0.000001"},
      {0.0000015, "0.0000015"},
      {1e-7, "1e-7"},
      {-1.5e-7, "-1.5e-7"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {9007199254740993.0, "9007199254740992"},
  };
  for (const Case& c : cases) EXPECT_EQ(js_number_text(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace zelan
