// The bench gateway's own reading and writing: frame boundaries in a byte
// stream, an order request's operation and identifier found in its header
// only, and the answer built from the template with the identifier put in,
// byte for byte. A wrong byte here would have the round-trip rows measure a
// client that fails its orders, or time the wrong reply.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../bench/gateway/order_reply.h"

namespace {

using zelan_bench::FrameRead;
using zelan_bench::FrameView;

// A client frame: FIN, `opcode`, masked with `mask`.
std::string masked_frame(std::uint8_t opcode, const std::string& payload, const unsigned char (&mask)[4]) {
  std::string out;
  zelan_bench::append_frame_header(out, opcode, payload.size());
  out[1] = static_cast<char>(out[1] | 0x80);
  out.append(reinterpret_cast<const char*>(mask), 4);
  for (std::size_t i = 0; i < payload.size(); ++i) out += static_cast<char>(payload[i] ^ mask[i & 3]);
  return out;
}

TEST(BenchGatewayFrames, WholeFramesAreFoundAndUnmaskedPartialOnesWait) {
  const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
  const std::string small(5, 'a');
  const std::string medium(300, 'b');  // a 16-bit length
  for (const std::string& payload : {small, medium}) {
    const std::string frame = masked_frame(0x1, payload, mask);
    const std::string stream = frame + "\x81";  // the next frame's first byte
    FrameView f;
    ASSERT_EQ(zelan_bench::read_frame(stream, f), FrameRead::Whole);
    EXPECT_EQ(f.size(), frame.size());
    EXPECT_EQ(f.header_size, payload.size() < 126 ? 6u : 8u);
    EXPECT_TRUE(f.fin);
    EXPECT_TRUE(f.masked);
    EXPECT_EQ(f.opcode, 0x1);
    EXPECT_EQ(zelan_bench::payload_of(stream, f), payload);
    // Every cut short of the whole frame waits for more.
    for (std::size_t cut = 0; cut < frame.size(); ++cut) {
      EXPECT_EQ(zelan_bench::read_frame(std::string_view(frame).substr(0, cut), f), FrameRead::Partial) << cut;
    }
  }
  // A 64-bit length above the limit is refused before its payload comes.
  const std::string huge("\x81\x7f\x00\x00\x00\x00\x04\x00\x00\x01", 10);
  FrameView f;
  EXPECT_EQ(zelan_bench::read_frame(huge, f), FrameRead::TooLarge);
}

TEST(BenchGatewayTexts, HeaderMembersAreFoundInTheHeaderOnly) {
  struct Case {
    std::string text;
    std::optional<std::string> oprn;
    std::optional<std::string> id;
  };
  const std::vector<Case> cases = {
      {R"({"_intf":"ICPXBF","_oprn":"SetXBFTXOrd","_requestID":"17"}{"comp":"6460"})", "SetXBFTXOrd", "17"},
      // Members of the body are not the header's.
      {R"({"_oprn":"AthPWDAUTHN"}{"_requestID":"9"})", "AthPWDAUTHN", std::nullopt},
      // An escaped value is left to the real gateway.
      {R"({"_oprn":"Set\"X","_requestID":"1"}{})", std::nullopt, "1"},
      // Not a string, or no header at all.
      {R"({"_requestID":17}{})", std::nullopt, std::nullopt},
      {R"(no header)", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto oprn = zelan_bench::header_value(c.text, "_oprn");
    const auto id = zelan_bench::header_value(c.text, "_requestID");
    EXPECT_EQ(oprn ? std::optional<std::string>(std::string(*oprn)) : std::nullopt, c.oprn) << c.text;
    EXPECT_EQ(id ? std::optional<std::string>(std::string(*id)) : std::nullopt, c.id) << c.text;
  }
}

TEST(BenchGatewayReplies, TheTemplateAnswersEachOrderWithItsOwnIdentifier) {
  const std::string reply =
      R"({"_oprn":"SetXBFTXOrd","_requestID":"A1","_code":0}{"XBFTXORD":{"ordn":"X0001","_requestID":"A1"}})";
  ASSERT_FALSE(zelan_bench::make_template(reply, "A2").has_value());
  const auto t = zelan_bench::make_template(reply, "A1");
  ASSERT_TRUE(t.has_value());

  // Only the header's identifier is replaced; the body's stays as it came.
  const std::string expected_text =
      R"({"_oprn":"SetXBFTXOrd","_requestID":"F123456","_code":0}{"XBFTXORD":{"ordn":"X0001","_requestID":"A1"}})";
  std::string out = "kept";
  zelan_bench::append_reply_frame(out, *t, "F123456");
  ASSERT_EQ(out.size(), 4 + 2 + expected_text.size());
  EXPECT_EQ(out.substr(0, 4), "kept");
  EXPECT_EQ(static_cast<unsigned char>(out[4]), 0x81);
  EXPECT_EQ(static_cast<unsigned char>(out[5]), expected_text.size());
  EXPECT_EQ(out.substr(6), expected_text);

  // An identifier that takes the text past 125 bytes takes the 16-bit length.
  const std::string long_id(40, '7');
  std::string framed;
  zelan_bench::append_reply_frame(framed, *t, long_id);
  const std::size_t length = t->before.size() + long_id.size() + t->after.size();
  ASSERT_GE(length, 126u);
  EXPECT_EQ(framed.substr(0, 4), std::string("\x81\x7e", 2) + static_cast<char>(length >> 8) +
                                     static_cast<char>(length & 0xFF));
  EXPECT_EQ(framed.substr(4), t->before + long_id + t->after);
  FrameView f;
  ASSERT_EQ(zelan_bench::read_frame(framed, f), FrameRead::Whole);
  EXPECT_FALSE(f.masked);
  EXPECT_EQ(*zelan_bench::header_value(zelan_bench::payload_of(framed, f), "_requestID"), long_id);
}

}  // namespace
