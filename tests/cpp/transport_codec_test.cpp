// The transport's pure pieces: URLs, the handshake texts, frames and UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "transport/url.h"
#include "transport/utf8_text.h"
#include "transport/ws_frame.h"
#include "transport/ws_handshake.h"

namespace zelan::transport {
namespace {

// ---------------------------------------------------------------- URLs

struct UrlCase {
  const char* text;
  bool tls;
  const char* host;
  int port;
  // Host as sent in the handshake: the port appears only when the URL gave one (":8080", ":444"),
  // and an IPv6 host keeps its brackets.
  const char* host_header;
  const char* resource;
};

// Each case shows one rule of parse_ws_url: the scheme is matched in any case and sets the default
// port (443 for wss, 80 for ws), user info is dropped, the fragment is cut from the resource,
// brackets are stripped from an IPv6 host, and an empty path becomes "/".
TEST(WsUrl, ParsesSchemeHostPortAndResource) {
  const UrlCase cases[] = {
      {"wss://gw.example.com/TASP/XCPXWS", true, "gw.example.com", 443, "gw.example.com", "/TASP/XCPXWS"},
      {"ws://gw.example.com:8080", false, "gw.example.com", 8080, "gw.example.com:8080", "/"},
      {"WSS://h:444/p?q=1#frag", true, "h", 444, "h:444", "/p?q=1"},
      {"ws://user:secret@h:81/x", false, "h", 81, "h:81", "/x"},
      {"wss://user@h/x", true, "h", 443, "h", "/x"},
      {"wss://[::1]:9000/a", true, "::1", 9000, "[::1]:9000", "/a"},
      {"ws://h?x=1", false, "h", 80, "h", "/?x=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = parse_ws_url(c.text);
    ASSERT_TRUE(url.ok()) << url.error().debug();
    EXPECT_EQ(url->tls, c.tls);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->host_header, c.host_header);
    EXPECT_EQ(url->resource, c.resource);
  }
}

// Refused, in order: another scheme, no scheme, no host, an empty host before a port, a port above
// 65535, a port with a non-digit, an unclosed IPv6 bracket, and empty text.
TEST(WsUrl, RefusesWhatIsNotAWebSocketUrl) {
  // ("wss:/h" and "ws://h/a b" do parse, as in a browser: see the URL tests.)
  for (const char* text : {"https://h/", "h:80/x", "ws://", "ws://:80/", "wss://h:99999/",
                           "wss://h:8a/", "ws://[::1/", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_ws_url(text).ok());
  }
}

// ---------------------------------------------------------------- handshake

TEST(Handshake, RequestHasExactlyTheHeadersInOrder) {
  // The key is copied unchanged, the resource keeps its query, and the four headers follow the
  // request line in this fixed order before the blank line.
  EXPECT_EQ(build_handshake_request("/TASP/XCPXWS?a=1", "gw:8443", "dGhlIHNhbXBsZSBub25jZQ=="),
            "GET /TASP/XCPXWS?a=1 HTTP/1.1\r\n"
            "Host: gw:8443\r\n"
            "Connection: Upgrade\r\n"
            "Upgrade: websocket\r\n"
            "Sec-WebSocket-Version: 13\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            "\r\n");
}

// Sixteen bytes in Base64 take 24 characters, and 16 mod 3 = 1 leaves two padding characters. Two
// keys in a row differing shows that each call draws new bytes.
TEST(Handshake, KeysAreFreshBase64OfSixteenBytes) {
  auto a = make_handshake_key();
  auto b = make_handshake_key();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->size(), 24u);
  EXPECT_EQ(a->substr(22), "==");
  EXPECT_NE(*a, *b);
}

TEST(Handshake, ChecksTheUpgradeAnswer) {
  const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
  // The example of RFC 6455 section 1.3.
  EXPECT_EQ(accept_value_for(key), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  // Header names and the Upgrade value are matched in any case, and Connection may list other
  // tokens beside Upgrade.
  const std::string good =
      "HTTP/1.1 101 Switching Protocols\r\nupgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\n"
      "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
  auto answer = parse_http_head(good);
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(check_upgrade(*answer, key).ok());

  struct Bad {
    const char* why;
    std::string head;
  };
  // Each head parses as HTTP, so the refusal comes from check_upgrade alone: a status other than
  // 101, no Upgrade, no Connection, a wrong accept value, or an extension the request never asked
  // for.
  const Bad bad[] = {
      {"status", "HTTP/1.1 200 OK\r\n\r\n"},
      {"no upgrade", "HTTP/1.1 101 X\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n"},
      {"no connection", "HTTP/1.1 101 X\r\nUpgrade: websocket\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n"},
      {"wrong accept", "HTTP/1.1 101 X\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: AAAA\r\n\r\n"},
      {"extension", "HTTP/1.1 101 X\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\nSec-WebSocket-Extensions: permessage-deflate\r\n\r\n"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.why);
    auto parsed = parse_http_head(b.head);
    ASSERT_TRUE(parsed.ok());
    EXPECT_FALSE(check_upgrade(*parsed, key).ok());
  }
  // parse_http_head itself refuses a first line that is not an HTTP status line, and a status code
  // with a non-digit.
  EXPECT_FALSE(parse_http_head("SSH-2.0-OpenSSH\r\n\r\n").ok());
  EXPECT_FALSE(parse_http_head("HTTP/1.1 1x1 X\r\n\r\n").ok());
}

TEST(Handshake, FindsTheEndOfTheHead) {
  // Without the blank line the head is not complete, so the result is empty.
  EXPECT_FALSE(find_head_end("HTTP/1.1 101 X\r\nA: b\r\n").has_value());
  // "HTTP/1.1 101 X\r\n" is 16 bytes and the blank line adds 2, so 18 is the offset of the first
  // byte after the head, where the frame bytes begin.
  EXPECT_EQ(find_head_end("HTTP/1.1 101 X\r\n\r\n\x81\x00"), 18u);
}

// ---------------------------------------------------------------- frames

std::string bytes(std::initializer_list<int> list) {
  // Taking ints lets a case write zero bytes and bytes above 0x7F without escapes. Each value is
  // narrowed to char.
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

// Builds an unmasked frame as a server sends it. The first byte carries FIN, the reserved bits and
// the opcode exactly as given, and the length uses the 7-bit, 16-bit or 64-bit big-endian form by
// size.
std::string server_frame(int first_byte, const std::string& payload) {
  std::string frame(1, static_cast<char>(first_byte));
  if (payload.size() < 126) {
    frame.push_back(static_cast<char>(payload.size()));
  } else if (payload.size() <= 0xFFFF) {
    frame += bytes({126, static_cast<int>(payload.size() >> 8), static_cast<int>(payload.size() & 0xFF)});
  } else {
    frame.push_back(127);
    // Eight bytes, most significant first: 70000 gives 0, 0, 0, 0, 0, 0x01, 0x11, 0x70.
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((payload.size() >> shift) & 0xFF));
  }
  return frame + payload;
}

TEST(Frames, ClientFramesAreMaskedWithTheGivenMask) {
  // A fixed mask makes the encoded bytes exact.
  const std::array<unsigned char, 4> mask{0x37, 0xfa, 0x21, 0x3d};
  // RFC 6455 section 5.7: a masked "Hello".
  EXPECT_EQ(encode_client_frame(Opcode::Text, "Hello", mask),
            bytes({0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58}));
  // 0x89 is FIN with opcode 9, and 0x80 is the mask bit with length 0. The mask is still sent
  // although no payload follows.
  EXPECT_EQ(encode_client_frame(Opcode::Ping, "", mask), bytes({0x89, 0x80, 0x37, 0xfa, 0x21, 0x3d}));
  // 126 bytes no longer fit the 7-bit form: 0xFE is the mask bit with 126, then the length 0, 126.
  EXPECT_EQ(encode_client_frame(Opcode::Text, std::string(126, 'a'), mask).substr(0, 4), bytes({0x81, 0xFE, 0, 126}));
  // 70000 is 0x11170, so the length takes the 64-bit form: 0xFF is the mask bit with 127, then
  // eight length bytes.
  EXPECT_EQ(encode_client_frame(Opcode::Binary, std::string(70000, 'a'), mask).substr(0, 10),
            bytes({0x82, 0xFF, 0, 0, 0, 0, 0, 1, 0x11, 0x70}));
  // The code goes first in big-endian order (1000 = 0x03E8), then the reason.
  EXPECT_EQ(close_payload(1000, "bye"), bytes({0x03, 0xE8, 'b', 'y', 'e'}));
  // Without a code the payload is empty, and the reason is dropped with it.
  EXPECT_EQ(close_payload(std::nullopt, "ignored"), "");
}

TEST(Frames, ReadsMessagesAcrossFragmentsAndSplitDelivery) {
  // A text fragment "Hel" without FIN, a Ping between the fragments, the final continuation "lo",
  // a binary message long enough for the 16-bit length, an empty Pong, and a Close with code 1001
  // (0x03E9) and reason "away".
  std::string stream = server_frame(0x01, "Hel") + server_frame(0x89, "p") + server_frame(0x80, "lo") +
                       server_frame(0x82, std::string(300, 'b')) + server_frame(0x8A, "") +
                       server_frame(0x88, bytes({0x03, 0xE9}) + "away");
  MessageReader reader;
  std::vector<WsMessage> got;
  for (char c : stream) {  // one byte at a time: every header and length split
    reader.feed(&c, 1);
    // Every message ready after each byte is drained; any other step kind ends the inner loop.
    for (ReadStep step = reader.next(); step.kind == ReadStep::Kind::Message; step = reader.next()) {
      got.push_back(step.message);
    }
  }
  ASSERT_EQ(got.size(), 5u);
  // The Ping comes out first because the text message is only complete at its continuation.
  EXPECT_EQ(got[0].opcode, Opcode::Ping);  // a control frame between fragments
  EXPECT_EQ(got[0].payload, "p");
  EXPECT_EQ(got[1].opcode, Opcode::Text);
  EXPECT_EQ(got[1].payload, "Hello");
  EXPECT_EQ(got[2].opcode, Opcode::Binary);
  EXPECT_EQ(got[2].payload, std::string(300, 'b'));
  EXPECT_EQ(got[3].opcode, Opcode::Pong);
  EXPECT_EQ(got[4].opcode, Opcode::Close);
  EXPECT_EQ(got[4].close.code, 1001);
  EXPECT_EQ(got[4].close.reason, "away");
}

TEST(Frames, RefusesViolationsWithTheirCloseCode) {
  struct Case {
    const char* why;
    std::string data;
    std::uint16_t code;
  };
  // Cases in order: RSV1 set (0x40 in 0xC1), reserved opcode 3, a masked server frame, a Ping
  // without FIN, a control payload over 125 bytes, a continuation with nothing begun, a new text
  // during a fragmented one, a 64-bit length with its top bit set, text that is not UTF-8, a
  // one-byte Close that cannot hold a code, and a Close reason that is not UTF-8.
  const Case cases[] = {
      {"reserved bit", server_frame(0xC1, "x"), kCloseProtocolError},
      {"unknown opcode", server_frame(0x83, "x"), kCloseProtocolError},
      {"masked", bytes({0x81, 0x81, 1, 2, 3, 4, 'x'}), kCloseProtocolError},
      {"fragmented ping", server_frame(0x09, "x"), kCloseProtocolError},
      {"long ping", server_frame(0x89, std::string(126, 'x')), kCloseProtocolError},
      {"lone continuation", server_frame(0x80, "x"), kCloseProtocolError},
      {"new message mid-fragment", server_frame(0x01, "a") + server_frame(0x81, "b"), kCloseProtocolError},
      {"length with top bit", bytes({0x82, 127, 0x80, 0, 0, 0, 0, 0, 0, 1}), kCloseProtocolError},
      {"invalid UTF-8 text", server_frame(0x81, "\xC3\x28"), kCloseInvalidPayload},
      {"one-byte close", server_frame(0x88, "\x03"), kCloseProtocolError},
      {"invalid UTF-8 close reason", server_frame(0x88, bytes({0x03, 0xE8, 0xFF})), kCloseInvalidPayload},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    MessageReader reader;
    reader.feed(c.data.data(), c.data.size());
    ReadStep step = reader.next();
    ASSERT_EQ(step.kind, ReadStep::Kind::Violation);
    EXPECT_EQ(step.violation.close_code, c.code);
    EXPECT_FALSE(step.violation.text.empty());
    // The reader stays failed whatever comes next.
    std::string more = server_frame(0x81, "ok");
    reader.feed(more.data(), more.size());
    EXPECT_EQ(reader.next().kind, ReadStep::Kind::Violation);
  }
}

// A message over the limit, in one frame or in fragments (the limit passed
// by the fragments together, a Ping between them), is read through and
// dropped as it arrives: the reader keeps its head and its size, never more
// than one read's bytes besides, and reads the next message as usual.
TEST(Frames, AMessageOverTheLimitIsReadThroughKeepingItsHeadAndSize) {
  // Data is fed at most 1 MiB per call, so buffered() after each call shows what the reader keeps
  // besides one read.
  const std::size_t chunk = 1u << 20;
  struct Case {
    const char* why;
    std::vector<std::size_t> fragments;
    // When true, the peak-buffer check is skipped.
    bool held_at_first;  // the fragments under the limit are held until it is passed
  };
  // The fragments case sends 75 MiB in all, as five 15 MiB fragments.
  const Case cases[] = {
      {"one frame", {kMaxMessagePayload + 1}, false},
      {"fragments", {15u << 20, 15u << 20, 15u << 20, 15u << 20, 15u << 20}, true},
      {"over the limit in the first fragment", {kMaxMessagePayload + 7, 3}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    MessageReader reader;
    std::uint64_t total = 0;
    std::size_t most_buffered = 0;
    std::vector<WsMessage> got;
    const auto feed = [&](std::string_view data) {
      for (std::size_t at = 0; at < data.size(); at += chunk) {
        const std::string_view part = data.substr(at, chunk);
        reader.feed(part.data(), part.size());
        most_buffered = std::max(most_buffered, reader.buffered());
        for (ReadStep step = reader.next(); step.kind == ReadStep::Kind::Message; step = reader.next())
          got.push_back(std::move(step.message));
      }
    };
    for (std::size_t i = 0; i < c.fragments.size(); ++i) {
      const bool last = i + 1 == c.fragments.size();
      std::string payload(c.fragments[i], 'a');
      // The first eight bytes become `{"head":` so that the kept head can be checked.
      if (i == 0) payload.replace(0, 8, "{\"head\":");
      // The first frame is Text (0x01) and later ones are continuations (0x00); FIN (0x80) is set
      // only on the last. With one fragment this gives 0x81.
      const unsigned char opcode = (last ? 0x80 : 0x00) | (i == 0 ? 0x01 : 0x00);
      const std::string frame = server_frame(opcode, payload);
      // The header alone first: the reader decides before any payload.
      const std::size_t cut = std::min<std::size_t>(10, frame.size());
      feed(std::string_view(frame).substr(0, cut));
      feed(std::string_view(frame).substr(cut));
      if (!last) feed(server_frame(0x89, "ping"));  // between fragments
      total += c.fragments[i];
    }
    feed(server_frame(0x81, "next"));
    // Expected messages: one Ping per gap between fragments, the dropped message, then "next".
    const std::size_t pings = c.fragments.size() - 1;
    ASSERT_EQ(got.size(), pings + 2);
    for (std::size_t i = 0; i < pings; ++i) EXPECT_EQ(got[i].opcode, Opcode::Ping);
    const WsMessage& dropped = got[pings];
    EXPECT_EQ(dropped.opcode, Opcode::Text);
    // The size counts every fragment, including any sent after the limit was passed: in the third
    // case kMaxMessagePayload + 7 + 3.
    EXPECT_EQ(dropped.oversized_size, total);
    EXPECT_EQ(dropped.payload.size(), kOversizedHead);
    EXPECT_EQ(dropped.payload.substr(0, 8), "{\"head\":");
    EXPECT_EQ(got.back().payload, "next");
    EXPECT_EQ(got.back().oversized_size, 0u);
    // In the fragments case, fragments under the limit are kept until the total passes it, so only
    // the other cases bound the buffer.
    if (!c.held_at_first) {
      EXPECT_LE(most_buffered, 2 * chunk) << "the message was held";
    }
  }
}

TEST(Frames, CloseCodesAPeerMaySend) {
  // Sendable: 1000 to 1003, 1007 to 1014, and 3000 to 4999. Refused: 0, 999, 1004 to 1006, 1015,
  // 1016 to 2999, and 5000.
  for (int code : {1000, 1001, 1003, 1007, 1011, 1014, 3000, 4999}) EXPECT_TRUE(is_sendable_close_code(code)) << code;
  for (int code : {0, 999, 1004, 1005, 1006, 1015, 1016, 2999, 5000}) EXPECT_FALSE(is_sendable_close_code(code)) << code;
}

// ---------------------------------------------------------------- UTF-8

TEST(Utf8, ChecksAndReplacesIllFormedSequences) {
  struct Case {
    std::string in;
    bool valid;
    std::string lossy;
  };
  // The UTF-8 bytes of U+FFFD, the replacement character.
  const std::string r = "\xEF\xBF\xBD";
  // A byte that can never start a sequence, or a sequence that turns out overlong, a surrogate or
  // above U+10FFFF, gets one replacement per byte. A valid start cut short gets a single
  // replacement for the whole subpart, and the byte after it is kept.
  const Case cases[] = {
      {"plain ascii", true, "plain ascii"},
      {"\xE4\xB8\xAD\xE6\x96\x87", true, "\xE4\xB8\xAD\xE6\x96\x87"},
      {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
      {"a\xFF" "b", false, "a" + r + "b"},
      {"\xC0\xAF", false, r + r},                 // overlong
      {"\xED\xA0\x80", false, r + r + r},          // surrogate
      {"\xF4\x90\x80\x80", false, r + r + r + r},  // above U+10FFFF
      {"\xE4\xB8", false, r},                      // cut short: one maximal subpart
      {"\xE4\xB8x", false, r + "x"},
      {"\xF0\x9F\x98", false, r},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(is_valid_utf8(c.in), c.valid);
    EXPECT_EQ(utf8_lossy(c.in), c.lossy);
  }
}

}  // namespace
}  // namespace zelan::transport
