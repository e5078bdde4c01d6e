/*
 * Checks base64 encode and decode in both directions against the standard's vectors, including the
 * + and / symbols and multi-byte UTF-8 text. It then round-trips every prefix of all 256 byte
 * values, covering each length remainder. Finally it requires malformed input to be rejected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base64.h"

namespace zelan {
namespace {

TEST(Base64, Rfc4648Vectors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff\xfe", "+//+"},
      {"臺", "6Ie6"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64::encode(plain), encoded);
    Result<std::string> back = base64::decode(encoded);
    ASSERT_TRUE(back.ok()) << encoded;
    EXPECT_EQ(*back, plain);
  }
}

TEST(Base64, RoundTripEveryByteAndLength) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (std::size_t len = 0; len <= all.size(); len += 1) {
    const std::string part = all.substr(0, len);
    Result<std::string> back = base64::decode(base64::encode(part));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, part);
  }
}

TEST(Base64, BadInputIsAnError) {
  // Each must fail: short or misplaced padding, text after padding, a newline, the URL-safe - and
  // _ symbols, and Zh==, whose unused bits are not zero.
  for (const char* bad : {"Zg=", "Zm9", "Zg==Zg==", "Z===", "====", "Zm9v\n", "Zm9-", "Zm9_",
                          "Zh==", "Zm9=x==="}) {
    EXPECT_FALSE(base64::decode(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace zelan
