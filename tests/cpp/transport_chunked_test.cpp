// The chunked body decoder: sizes are compared with what is left, never
// added to; a size has at most 16 digits; anything malformed is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "transport/chunked_body.h"

namespace zelan::transport {
namespace {

constexpr std::size_t kMax = 4 * 1024 * 1024;

struct Case {
  const char* name;
  std::string body;
  std::optional<std::string> decoded;  // nullopt: refused
};

std::vector<Case> cases() {
  return {
      {"one chunk", "5\r\nhello\r\n0\r\n\r\n", "hello"},
      {"two chunks, upper-case hex", "5\r\nhello\r\nA\r\n0123456789\r\n0\r\n\r\n", "hello0123456789"},
      {"extension and trailer", "5;name=x\r\nhello\r\n0\r\nExpires: never\r\n\r\n", "hello"},
      {"leading zeros within 16 digits", "0000000000000005\r\nhello\r\n0\r\n\r\n", "hello"},
      {"wrapping size", "fffffffffffffffe\r\nhello\r\n0\r\n\r\n", std::nullopt},
      {"wrapping size, nothing after", "fffffffffffffffe\r\n", std::nullopt},
      {"size of 17 digits", "00000000000000005\r\nhello\r\n0\r\n\r\n", std::nullopt},
      {"size past the limit", "400001\r\nx\r\n0\r\n\r\n", std::nullopt},
      {"no size", "\r\nhello\r\n0\r\n\r\n", std::nullopt},
      {"not hex", "g\r\nhello\r\n0\r\n\r\n", std::nullopt},
      {"bare line feed", "5\nhello\r\n0\r\n\r\n", std::nullopt},
      {"data longer than its size", "3\r\nhello\r\n0\r\n\r\n", std::nullopt},
      {"data cut short", "5\r\nhel", std::nullopt},
      {"no last chunk", "5\r\nhello\r\n", std::nullopt},
      {"no end of the trailer", "5\r\nhello\r\n0\r\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
}

TEST(ChunkedBody, DecodesOrRefusesEachCase) {
  for (const Case& c : cases()) {
    auto whole = decode_chunked(c.body, kMax);
    EXPECT_EQ(whole.ok(), c.decoded.has_value()) << c.name;
    if (whole.ok() && c.decoded) {
      EXPECT_EQ(whole.value(), *c.decoded) << c.name;
    }
    // Fed one byte at a time, as a slow server sends it: the same outcome.
    ChunkedDecoder decoder(kMax);
    bool failed = false;
    for (char byte : c.body) failed = failed || !decoder.feed(std::string_view(&byte, 1)).ok();
    EXPECT_EQ(!failed && decoder.complete(), c.decoded.has_value()) << c.name;
    if (!failed && decoder.complete() && c.decoded) {
      EXPECT_EQ(decoder.body(), *c.decoded) << c.name;
    }
  }
}

// A wrapping size followed by a large body used to be appended and read
// again over and over (time and memory growing with the square of the
// body); it is refused at the size line.
TEST(ChunkedBody, AWrappingSizeBeforeALargeBodyIsRefusedAtOnce) {
  std::string body = "fffffffffffffffe\r\n";
  for (int i = 0; i < 8192; ++i) body += "40\r\n" + std::string(64, 'x') + "\r\n";  // ~560 KiB
  body += "0\r\n\r\n";
  const auto start = std::chrono::steady_clock::now();
  ChunkedDecoder decoder(kMax);
  EXPECT_FALSE(decoder.feed(body).ok());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_LE(decoder.body().capacity(), 64u);
}

}  // namespace
}  // namespace zelan::transport
