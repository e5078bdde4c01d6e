// Streaming endpoint acceptance, elapsed-time texts and the token reply.
#include <gtest/gtest.h>

#include "base/duration_text.h"
#include "zelan/zelan_sdk/realtime_endpoints.h"
#include "zelan/zelan_sdk/token_reply.h"

namespace zelan {
namespace {

// A version segment is a lowercase "v", one or more digits, and at most one "." followed by one or
// more digits. So "v1.2.3", "V1" and "v1a" are not versions.
TEST(VersionSegment, MatchesVDigitsWithOptionalMinor) {
  const struct {
    const char* segment;
    bool is_version;
  } cases[] = {
      {"v1", true},   {"v10", true},   {"v1.0", true},  {"v", false},      {"v.1", false},
      {"v1.", false}, {"v1.2.3", false}, {"V1", false}, {"v1a", false},    {"version", false},
      {"", false},    {"1", false},    {"v12.34", true}, {"v1.a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_version_segment(c.segment), c.is_version) << c.segment;
}

// An endpoint is kept only with the wss scheme (any case), a host strictly below the domain, a
// valid port and no version segment in its path. The host is compared after percent-decoding and
// lowercasing, and IP literals, IDNA labels and a trailing dot are refused. The path is judged
// after dot segments are resolved, so "/realtime/../v1" is refused while "/v1/.." is accepted.
// Query and fragment are not part of the path.
TEST(EndpointFilter, AcceptsOnlyWssHostsOfTheDomainWithoutVersionSegments) {
  // The domain is a bare host name. A host matches it only as a proper subdomain, so "md.example"
  // itself and "evilmd.example" are both refused.
  const std::string domain = "md.example";
  const struct {
    const char* endpoint;
    bool accepted;
  } cases[] = {
      {"wss://stream.md.example/realtime", true},
      {"WSS://Stream.MD.example/realtime", true},  // scheme and host compared lowercased
      {"wss://a.b.md.example:8443/x?y=v1#v2", true},  // query and fragment are not the path
      {"ws://stream.md.example/realtime", false},
      {"https://stream.md.example/realtime", false},
      {"wss://md.example/realtime", false},          // the bare domain
      {"wss://evilmd.example/realtime", false},      // not a subdomain
      {"wss://stream.md.example.evil/realtime", false},
      {"wss://stream.md.example/v2/stream", false},
      {"wss://stream.md.example/realtime/v1.0", false},
      {"wss://stream.md.example/realtime/version", true},
      {"wss://stream.md.example/realtime/v1.2.3", true},
      {"wss://stream.md.example/realtime/V1", true},
      {"not a url", false},
      {"", false},
      // Hostile texts, judged on what a browser would connect to.
      {" wss://stream.md.example/realtime\n", true},          // blanks stripped
      {"wss://stream.md.ex\tample/realtime", true},           // tabs removed
      {"wss:\\\\stream.md.example\\realtime", true},       // backslashes are slashes
      {"wss:stream.md.example/realtime", true},               // slashes may be missing
      {"wss://stream.md.example:443/realtime", true},
      {"wss://stream.md.example:99999/realtime", false},      // bad port
      {"wss://stream.md.example:44x/realtime", false},
      {"wss://stream.md.example@evil.example/", false},       // the host is after the @
      {"wss://evil.example#@stream.md.example/", false},
      {"wss://evil.example\\@stream.md.example/", false},
      {"wss://evil.example?@stream.md.example/", false},
      {"wss://user:pw@stream.md.example/realtime", true},     // user information is no host
      {"wss://stream.md.example%2eevil.example/", false},     // "." percent-encoded
      {"wss://md%2Eexample/", false},                         // the bare domain, encoded
      {"wss://stream%2Emd%2Eexample/", true},                 // a subdomain, encoded
      {"wss://s%74ream.MD.example/realtime", true},           // percent-decoded, lowercased
      {"wss://stream.md.example%00/", false},
      {"wss://stream.md.example%2f@evil.example/", false},
      {"wss://stream.md.example./realtime", false},           // a trailing dot is another host
      {"wss://[::1]/realtime", false},
      {"wss://127.0.0.1/realtime", false},
      {"wss://xn--strea-1ya.md.example/", false},             // IDNA is not accepted
      {"wss://stream.md.example/realtime/../v1", false},      // dot segments resolved
      {"wss://stream.md.example/v1/..", true},
      {"wss://stream.md.example/realtime/%2e%2e/v2", false},
      {"wss://stream.md.example\\v1", false},
      {"wss://stream.md.example/v%31", false},                // an encoded version
      {"wss://stream.md.example/realtime?v=v1", true},
      {"wss:/\\/stream.md.example/x", true},
      {"wss//stream.md.example/x", false},                    // no scheme
      {"//stream.md.example/x", false},
  };
  // Before judging, surrounding blanks are stripped, inner tabs removed, backslashes read as
  // slashes and missing slashes after "wss:" tolerated. The host judged is then the one after any
  // "@" of user information, ending at the first "#", "?" or backslash.
  for (const auto& c : cases) {
    auto kept = realtime_endpoint_filter(c.endpoint, domain);
    EXPECT_EQ(kept.has_value(), c.accepted) << c.endpoint;
    if (kept) {
      // An accepted endpoint is returned as given, blanks and tabs included, not in its normalised
      // form.
      EXPECT_EQ(*kept, c.endpoint);  // stored letter for letter
    }
  }
}

// Each optional endpoint is filtered on its own: a refused speed endpoint does not drop an
// accepted normal one, and absent inputs stay absent.
TEST(EndpointFilter, JudgesSpeedAndNormalIndependently) {
  auto [speed, normal] = filter_streaming_endpoints(std::string("ws://s.md.example/a"),
                                                    std::string("wss://n.md.example/a"), "md.example");
  EXPECT_FALSE(speed.has_value());
  ASSERT_TRUE(normal.has_value());
  EXPECT_EQ(*normal, "wss://n.md.example/a");
  auto [none1, none2] = filter_streaming_endpoints(std::nullopt, std::nullopt, "md.example");
  EXPECT_FALSE(none1 || none2);
}

// The largest unit whose value is at least one is chosen (nanoseconds, microseconds, milliseconds,
// seconds), and the exact decimal is printed with trailing zeros trimmed. So 1500000 ns becomes
// 1.5 in milliseconds, while 1500000001 ns keeps all nine fraction digits in seconds.
TEST(DurationText, PicksTheLargestUnitAndTrimsZeros) {
  using std::chrono::nanoseconds;
  const struct {
    long long ns;
    const char* text;
  } cases[] = {
      {0, "0ns"},
      {999, "999ns"},
      {1000, "1\xC2\xB5s"},
      {12345, "12.345\xC2\xB5s"},
      {1500000, "1.5ms"},
      {1234567, "1.234567ms"},
      {2000000000, "2s"},
      {1500000001, "1.500000001s"},
  };
  for (const auto& c : cases) EXPECT_EQ(duration_text(nanoseconds(c.ns)), c.text) << c.ns;
}

// An unknown key such as "expiry" is skipped, and a null streaming block or a null endpoint reads
// as absent.
TEST(TokenReply, ReadsTokenPlanAndStreaming) {
  auto reply = read_sdk_token_response(
      R"({"token":"t1","plan":"basic","streaming":{"speed":"wss://a","normal":null},"expiry":5})");
  ASSERT_TRUE(reply.ok()) << reply.error().display();
  EXPECT_EQ(reply.value().token, "t1");
  EXPECT_EQ(reply.value().plan, std::optional<std::string>("basic"));
  ASSERT_TRUE(reply.value().streaming.has_value());
  EXPECT_EQ(reply.value().streaming->speed, std::optional<std::string>("wss://a"));
  EXPECT_FALSE(reply.value().streaming->normal.has_value());

  auto only_token = read_sdk_token_response(R"({"token":"x","streaming":null})");
  ASSERT_TRUE(only_token.ok());
  EXPECT_FALSE(only_token.value().streaming.has_value());
}

// Every failure starts with its fault and carries a position. An empty prefix matches any text,
// since rfind of "" at 0 returns 0, so the trailing-text and empty-text cases check only the
// position.
TEST(TokenReply, FailuresNameTheFaultAndItsPosition) {
  const struct {
    const char* text;
    const char* starts_with;
  } cases[] = {
      {R"({"plan":"p"})", "missing field `token` at line 1 column "},
      {R"({"token":"a","token":"b"})", "duplicate field `token` at line 1 column "},
      {R"({"token":"a","streaming":{"speed":"x","speed":"y"}})", "duplicate field `speed` at line 1 column "},
      {R"({"token":5})", "invalid type: integer `5`, expected a string at line 1 column "},
      {R"({"token":"a","streaming":"s"})", "invalid type: string \"s\", expected struct SdkTokenStreaming"},
      {R"({"token":"a"} x)", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto reply = read_sdk_token_response(c.text);
    ASSERT_FALSE(reply.ok()) << c.text;
    const std::string text = reply.error().display();
    EXPECT_EQ(text.rfind(c.starts_with, 0), 0u) << text;
    EXPECT_NE(text.find(" at line "), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zelan
