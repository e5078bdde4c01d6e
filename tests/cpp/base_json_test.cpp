/*
 * Tests the JSON layer. write_json output sorts keys by byte, keeps UTF-8 raw with few escapes,
 * marks doubles with a fraction or exponent, and writes infinity as null. parse_json picks number
 * kinds and gives error texts with line and byte column. parse_frame and JsonStream read a header
 * value then an optional body, and json_at does pointer lookups. A seeded fuzz loop checks that
 * any mutated text either parses or fails with a JsonError, and that written output reads back to
 * the same text.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/json.h"

namespace zelan {
namespace {

// Records a failure, rather than aborting, when the text does not parse, and returns a default
// Json so later expectations still run; error() is read only when r is not ok.
Json parsed(std::string_view text) {
  Result<Json> r = parse_json(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().display());
  return r.ok() ? std::move(r).value() : Json();
}

// Keys come out in byte order, not insertion order: 'Z' (0x5A) before '_' (0x5F) before lowercase,
// and "lino10" before "lino2" because '1' < '2' at the fifth byte; objects nested inside arrays
// are sorted too.
TEST(JsonWrite, KeysInByteOrderAtEveryDepth) {
  Json v;
  v["lino2"] = 1;
  v["lino10"] = 2;
  v["b"] = 1;
  v["_json"] = 1;
  v["Z"] = 1;
  v["nested"]["small"] = Json::array({Json{{"y", 1}, {"X", 2}, {"_x", 3}}});
  v["nested"]["Big"] = nullptr;
  EXPECT_EQ(write_json(v),
            R"({"Z":1,"_json":1,"b":1,"lino10":2,"lino2":1,)"
            R"("nested":{"Big":null,"small":[{"X":2,"_x":3,"y":1}]}})");
}

TEST(JsonWrite, StringsRawUtf8WithOnlyRequiredEscapes) {
  const Json v = std::string("臺積電 / \"q\" \\ \n\r\t\b\f \x01\x1f\x7f");
  EXPECT_EQ(write_json(v), "\"臺積電 / \\\"q\\\" \\\\ \\n\\r\\t\\b\\f \\u0001\\u001f\x7f\"");
  // A byte that is not UTF-8 cannot reach the wire as is.
  EXPECT_EQ(write_json(Json(std::string("a\xff" "b"))), "\"a\xef\xbf\xbd" "b\"");
}

// Doubles always carry a '.' or an exponent: whole values up to 1e15 get ".0", from 1e16 the
// exponent appears without '+', and -0.0 keeps its sign. Integer kinds keep all 64 bits of digits.
TEST(JsonWrite, NumberKindsAndDoubleTexts) {
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json(1.0), "1.0"},
      {Json(1e3), "1000.0"},
      {Json(0.5), "0.5"},
      {Json(12.30), "12.3"},
      {Json(-7.0), "-7.0"},
      {Json(0.1 + 0.2), "0.30000000000000004"},
      {Json(1e15), "1000000000000000.0"},
      {Json(1e16), "1e16"},
      {Json(1e21), "1e21"},
      {Json(1.5e300), "1.5e300"},
      {Json(0.0001), "0.0001"},
      {Json(1e-7), "1e-7"},
      {Json(1.25e-7), "1.25e-7"},
      {Json(-0.0), "-0.0"},
      {Json(std::numeric_limits<double>::infinity()), "null"},
      {Json(std::uint64_t{18446744073709551615u}), "18446744073709551615"},
      {Json(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
      {Json(-1), "-1"},
      {Json(true), "true"},
      {Json(nullptr), "null"},
      {Json::array(), "[]"},
      {Json::object(), "{}"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(write_json(value), text);
}

// A fraction or exponent makes a float. Other non-negative integers are unsigned and negative ones
// signed, and values past the 64-bit range fall back to float. "-0" is a float, since an integer
// cannot hold a negative zero.
TEST(JsonParse, NumberKindsSurviveParseAndWrite) {
  struct Case {
    std::string text;
    Json::value_t kind;
  };
  const std::vector<Case> cases = {
      {"1.0", Json::value_t::number_float},
      {"1e3", Json::value_t::number_float},
      {"1E+3", Json::value_t::number_float},
      {"18446744073709551615", Json::value_t::number_unsigned},
      {"18446744073709551616", Json::value_t::number_float},
      {"-1", Json::value_t::number_integer},
      {"-9223372036854775808", Json::value_t::number_integer},
      {"-9223372036854775809", Json::value_t::number_float},
      {"0", Json::value_t::number_unsigned},
      {"-0", Json::value_t::number_float},
      {"2.5e-3", Json::value_t::number_float},
  };
  for (const Case& c : cases) {
    const Json v = parsed(c.text);
    EXPECT_EQ(v.type(), c.kind) << c.text;
  }
  EXPECT_EQ(write_json(parsed("1.0")), "1.0");
  EXPECT_EQ(write_json(parsed("1e3")), "1000.0");
  EXPECT_EQ(write_json(parsed("18446744073709551615")), "18446744073709551615");
  // Underflow quietly gives zero, while "1e999" overflows and is rejected as out of range.
  EXPECT_EQ(parsed("1e-400").get<double>(), 0.0);
  EXPECT_EQ(parsed("123.456e1").get<double>(), 1234.56);
}

TEST(JsonParse, RoundTripKeepsTextsAndOrder) {
  const std::string text =
      R"({"_requestID":"12","a":[1,-2,3.5,true,false,null,"臺灣"],"e":"\u81fa\ud83d\ude00\/"})";
  const Json v = parsed(text);
  EXPECT_EQ(v["e"].get<std::string>(), "臺😀/");
  EXPECT_EQ(write_json(v),
            R"({"_requestID":"12","a":[1,-2,3.5,true,false,null,"臺灣"],"e":"臺😀/"})");
}

// The later value replaces the earlier one, but the key still takes its byte-order place on write.
TEST(JsonParse, RepeatedKeyKeepsLastValue) {
  EXPECT_EQ(write_json(parsed(R"({"a":1,"b":2,"a":{"c":3}})")), R"({"a":{"c":3},"b":2})");
}

// Each message ends "at line L column C", with C counting bytes from the start of the line. In the
// last case '{', '"', the three bytes of 名, '"' and ':' make 7, so 'x' is column 8.
TEST(JsonParse, SyntaxErrorsCarryMessageAndPosition) {
  struct Case {
    std::string text;
    std::string display;
  };
  const std::vector<Case> cases = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"x", "expected value at line 1 column 1"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{}x", "trailing characters at line 1 column 3"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"01", "invalid number at line 1 column 2"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1ex", "invalid number at line 1 column 3"},
      {"1e999", "number out of range at line 1 column 5"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
      {"\"\\ud800x\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\udc00\"", "invalid unicode code point at line 1 column 7"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
      {"{\n  \"a\": [1,\n   oops]}", "expected value at line 3 column 4"},
      {"{\"名\":x}", "expected value at line 1 column 8"},  // columns count bytes
  };
  for (const Case& c : cases) {
    Result<Json> r = parse_json(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    // Every syntax failure must carry a JsonError, not another error kind inside the Result.
    ASSERT_TRUE(r.error().holds<JsonError>());
    EXPECT_EQ(r.error().display(), c.display) << c.text;
  }
}

// 127 nested arrays parse. The 128th '[' trips the limit, so a long run of brackets fails there
// instead of recursing on.
TEST(JsonParse, DeepNestingIsRefusedNotACrash) {
  EXPECT_TRUE(parse_json(std::string(127, '[') + std::string(127, ']')).ok());
  Result<Json> r = parse_json(std::string(100000, '['));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonParse, MutatedTextsGiveValueOrErrorAndWrittenValuesReadBack) {
  const std::string seed =
      R"({"_requestID":"12","a":[1,-2,3.5e-3,true,false,null,"臺\u00e9\ud83d\ude00"],"b":{"c":{}}})";
  // A fixed-seed linear congruential generator, wrapping modulo 2^32 through unsigned overflow,
  // makes the 20000 mutations identical on every run.
  std::uint32_t state = 12345;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  // Besides JSON punctuation, digits and letters of true/false/null, the alphabet holds 0x01, 0xff
  // and 0xe8, so edits also produce control bytes and broken UTF-8.
  const std::string alphabet = "{}[],:\"\\-+.eE0123456789tfnu \n\x01\xff\xe8";
  for (int round = 0; round < 20000; ++round) {
    std::string text = seed;
    // Each round makes 1 to 4 edits; at == text.size() only allows an insert, since erase and
    // replace skip that position.
    for (int k = 0, edits = 1 + next() % 4; k < edits; ++k) {
      const std::size_t at = next() % (text.size() + 1);
      const char c = alphabet[next() % alphabet.size()];
      switch (next() % 3) {
        case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        case 1: if (at < text.size()) text.erase(at, 1); break;
        default: if (at < text.size()) text[at] = c; break;
      }
    }
    Result<Json> r = parse_json(text);
    // A rejected text must still give a JsonError with a line of at least 1.
    if (!r.ok()) {
      const JsonError* e = r.error().get<JsonError>();
      ASSERT_NE(e, nullptr);
      EXPECT_GE(e->line, 1u);
      continue;
    }
    // Whatever parses must write, parse again and write to the identical text, so written output
    // is a fixed point.
    const std::string written = write_json(*r);
    Result<Json> again = parse_json(written);
    ASSERT_TRUE(again.ok()) << written;
    EXPECT_EQ(write_json(*again), written);
  }
}

// Whitespace before, between and after the two values is skipped, and text after the body, even an
// unfinished value, is never read.
TEST(JsonFrame, HeaderThenBodyWithOrWithoutWhitespace) {
  const std::vector<std::string> texts = {
      R"({"_requestID":"1"}{"a":[1]})",
      " \n{\"_requestID\":\"1\"} \t\r\n {\"a\":[1]}  \n",
      R"({"_requestID":"1"}{"a":[1]}{"ignored":)",
  };
  for (const std::string& text : texts) {
    Result<JsonFrame> f = parse_frame(text);
    ASSERT_TRUE(f.ok()) << text;
    EXPECT_EQ(write_json(f->header), R"({"_requestID":"1"})");
    EXPECT_TRUE(f->has_body);
    EXPECT_EQ(write_json(f->body), R"({"a":[1]})");
  }
  Result<JsonFrame> header_only = parse_frame(R"({"_t":"A.B"}   )");
  ASSERT_TRUE(header_only.ok());
  EXPECT_FALSE(header_only->has_body);

  // Header and body need not be objects: "[1]" is the header and 2 the body, with no space between
  // them.
  Result<JsonFrame> scalars = parse_frame("[1]2 ");
  ASSERT_TRUE(scalars.ok());
  EXPECT_EQ(scalars->body, Json(2));
}

TEST(JsonFrame, StreamTellsMissingFromBrokenParts) {
  struct Case {
    std::string text;
    std::string header;  // "" = no value, "!" prefix = error display
    std::string body;
  };
  const std::vector<Case> cases = {
      {"", "", ""},
      {"  \n ", "", ""},
      {"{\"a\":", "!EOF while parsing a value at line 1 column 5", ""},
      {"{} ", "{}", ""},
      {"{}{\"b\" 1}", "{}", "!expected `:` at line 1 column 8"},
      {"{}\n[1,]", "{}", "!trailing comma at line 2 column 4"},
      {"1x", "!trailing characters at line 1 column 2", ""},
      {"12 34", "12", "34"},
  };
  // Maps a result to the table's notation: '!' plus the error text, the written value, or "" when
  // there is no value.
  auto show = [](Result<std::optional<Json>> r) -> std::string {
    std::string out;
    if (!r.ok()) {
      out.push_back('!');
      out += r.error().display();
    } else if (r->has_value()) {
      out = write_json(**r);
    }
    return out;
  };
  for (const Case& c : cases) {
    JsonStream s(c.text);
    EXPECT_EQ(show(s.next()), c.header) << c.text;
    EXPECT_EQ(show(s.next()), c.body) << c.text;
    EXPECT_EQ(show(s.next()), "") << c.text;
  }
  // parse_frame fails with the same body error the stream reports. On a blank text it reports
  // column 0, where parse_json on three spaces gives column 3.
  Result<JsonFrame> broken = parse_frame("{}{\"b\" 1}");
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().display(), "expected `:` at line 1 column 8");
  Result<JsonFrame> empty = parse_frame(" ");
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().display(), "EOF while parsing a value at line 1 column 0");
}

// "" names the whole value and "/" the empty key, while "~1" stands for '/' and "~0" for '~'.
// Array indexes must be plain decimal with no leading zero or sign and must be in range, and a
// pointer not starting with '/' finds nothing.
TEST(JsonAt, PointerLookups) {
  const Json v = parsed(R"({"XPSAUTHN":{"auth":"t"},"a/b":1,"m~n":2,"list":[10,{"x":true}],"":3})");
  struct Case {
    std::string pointer;
    const Json* want;
  };
  const std::vector<Case> cases = {
      {"", &v},
      {"/XPSAUTHN/auth", &v["XPSAUTHN"]["auth"]},
      {"/a~1b", &v["a/b"]},
      {"/m~0n", &v["m~n"]},
      {"/list/1/x", &v["list"][1]["x"]},
      {"/list/0", &v["list"][0]},
      {"/", &v[""]},
      {"/list/2", nullptr},
      {"/list/01", nullptr},
      {"/list/-1", nullptr},
      {"/list/+1", nullptr},
      {"/missing", nullptr},
      {"/XPSAUTHN/auth/deeper", nullptr},
      {"XPSAUTHN", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(json_at(v, c.pointer), c.want) << c.pointer;
}

}  // namespace
}  // namespace zelan
