// The generic wire-record reader: object and array forms, presence rules,
// field kinds and the exact error texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zelan/models/wire_engine.h"
#include "zelan/models/wire_reader.h"
#include "zelan/models/wire_text_reader.h"

namespace {

using zelan::Json;
namespace wire = zelan::wire;

// Both members have keys, so Inner's array form needs exactly two elements even though b is
// optional, as the nested ArrayForm cases show.
struct Inner {
  std::string a;
  std::optional<std::int32_t> b;
  bool operator==(const Inner&) const = default;
};

// Holds one member per reader kind. i32 and i64 default to 0 but must be present. dflt starts at
// 7, so a test can see that an absent Defaulted key keeps its initializer instead of being zeroed.
struct Sample {
  std::string text;
  std::optional<std::string> opt_text;
  std::int32_t i32 = 0;
  std::optional<std::int32_t> opt_i32;
  std::int64_t i64 = 0;
  std::optional<std::int64_t> opt_i64;
  std::optional<double> opt_f64;
  std::optional<Json> raw;
  std::optional<Inner> opt_inner;
  std::optional<std::vector<Inner>> opt_list;
  std::int32_t dflt = 7;
  std::optional<std::string> dflt_opt;
};

// A one-field record, used to check that a length error says "element" rather than "elements" when
// the count is 1.
struct Single {
  std::vector<Inner> list;
};

struct Stream {
  std::optional<std::string> speed;
  std::optional<std::string> normal;
};

// Read through the text reader. Its four fields give the element count in the length error, and
// count is Defaulted, so it stays 0 when the text leaves it out.
struct TokenLike {
  std::string token;
  std::optional<std::string> plan;
  std::optional<Stream> streaming;
  std::int32_t count = 0;
};

// main can arrive under its own key or under either alias in kMainAliases; other is an ordinary
// optional text.
struct Aliased {
  std::optional<Inner> main;
  std::optional<std::string> other;
};

}  // namespace

namespace zelan::wire {
template <>
struct WireRecord<Inner> {
  static constexpr Field<Inner> fields[] = {
      field<&Inner::a, read_text>("a"),
      field<&Inner::b, read_opt_i32>("b"),
  };
  static constexpr RecordSpec<Inner> spec{"Inner", fields};
};
template <>
struct WireRecord<Sample> {
  // Field order fixes the array-form positions, from text at 0 to dfop at 11, and the order in
  // which missing fields are reported. Lookups match the keys, such as "optt" and "oi32", not the
  // member names.
  static constexpr Field<Sample> fields[] = {
      field<&Sample::text, read_text>("text"),
      field<&Sample::opt_text, read_opt_text>("optt"),
      field<&Sample::i32, read_i32>("i32"),
      field<&Sample::opt_i32, read_opt_i32>("oi32"),
      field<&Sample::i64, read_i64>("i64"),
      field<&Sample::opt_i64, read_opt_i64>("oi64"),
      field<&Sample::opt_f64, read_opt_f64>("of64"),
      field<&Sample::raw, read_opt_raw>("raw"),
      field<&Sample::opt_inner, read_opt_record<Inner>>("inner"),
      field<&Sample::opt_list, read_opt_list<Inner>>("list"),
      field<&Sample::dflt, read_i32>("dflt", Presence::Defaulted),
      field<&Sample::dflt_opt, read_opt_text>("dfop", Presence::Defaulted),
  };
  static constexpr RecordSpec<Sample> spec{"Sample", fields};
};
template <>
struct WireRecord<Single> {
  static constexpr Field<Single> fields[] = {field<&Single::list, read_list<Inner>>("list")};
  static constexpr RecordSpec<Single> spec{"Single", fields};
};
template <>
struct WireRecord<Stream> {
  static constexpr Field<Stream> fields[] = {
      field<&Stream::speed, read_opt_text>("speed"),
      field<&Stream::normal, read_opt_text>("normal"),
  };
  static constexpr RecordSpec<Stream> spec{"Stream", fields};
};
template <>
struct WireRecord<TokenLike> {
  static constexpr Field<TokenLike> fields[] = {
      field<&TokenLike::token, read_text>("token"),
      field<&TokenLike::plan, read_opt_text>("plan"),
      text_record_field<&TokenLike::streaming>("streaming"),
      field<&TokenLike::count, read_i32>("count", Presence::Defaulted),
  };
  static constexpr RecordSpec<TokenLike> spec{"TokenLike", fields};
};
// Extra keys for Aliased::main. A duplicate error still names the main key.
constexpr std::string_view kMainAliases[] = {"alt1", "alt2"};
template <>
struct WireRecord<Aliased> {
  static constexpr Field<Aliased> fields[] = {
      field<&Aliased::main, read_opt_record<Inner>>("main", kMainAliases),
      field<&Aliased::other, read_opt_text>("other"),
  };
  static constexpr RecordSpec<Aliased> spec{"Aliased", fields};
};
}  // namespace zelan::wire

namespace {

// "<read>" marks a success, so successes and error texts fit in the same expected-text tables.
template <class T>
std::string error_of(const zelan::Result<T>& r) {
  return r.ok() ? std::string("<read>") : wire::error_text(r.error());
}

Json parse(const char* text) { return zelan::parse_json(text).value(); }

// Holds only the three required fields. Every other Sample field is optional or Defaulted, so this
// object reads on its own and tests add keys to it.
constexpr const char* kMinimal = R"({"text":"t","i32":1,"i64":2})";

// Covers every kind at its range edges: int32 and int64 minimum and maximum, an integer accepted
// as a double, a raw value kept as given, a nested record, and a list mixing the object and array
// forms of Inner. The unknown key holding a nested value is skipped.
TEST(WireReader, ObjectFormReadsEveryKind) {
  auto r = wire::read_wire<Sample>(parse(R"({
    "text":"héllo","optt":"o","i32":-2147483648,"oi32":2147483647,
    "i64":-9223372036854775808,"oi64":9223372036854775807,"of64":25,
    "raw":{"x":[1,2]},"inner":{"a":"x","b":3},"list":[{"a":"p"},["q",null]],
    "dflt":9,"dfop":"d","unknown":{"deep":[null]}})"));
  ASSERT_TRUE(r.ok()) << error_of(r);
  EXPECT_EQ(r->text, "héllo");
  EXPECT_EQ(r->opt_text, "o");
  EXPECT_EQ(r->i32, INT32_MIN);
  EXPECT_EQ(r->opt_i32, INT32_MAX);
  EXPECT_EQ(r->i64, INT64_MIN);
  EXPECT_EQ(r->opt_i64, INT64_MAX);
  EXPECT_EQ(r->opt_f64, 25.0);
  EXPECT_EQ(r->raw, parse(R"({"x":[1,2]})"));
  EXPECT_EQ(r->opt_inner, (Inner{"x", 3}));
  ASSERT_TRUE(r->opt_list.has_value());
  // ["q",null] is Inner's array form: position 0 fills a, and the null at position 1 leaves b
  // absent.
  EXPECT_EQ(*r->opt_list, (std::vector<Inner>{{"p", std::nullopt}, {"q", std::nullopt}}));
  EXPECT_EQ(r->dflt, 9);
  EXPECT_EQ(r->dflt_opt, "d");
}

// An absent key and an explicit null both leave optional fields empty. The Defaulted dflt keeps 7,
// and a null dfop is absent too.
TEST(WireReader, MissingAndNullOptionalsAreAbsentAndDefaultsApply) {
  for (const char* text :
       {kMinimal, R"({"text":"t","i32":1,"i64":2,"optt":null,"oi32":null,"oi64":null,
                   "of64":null,"raw":null,"inner":null,"list":null,"dfop":null})"}) {
    auto r = wire::read_wire<Sample>(parse(text));
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_FALSE(r->opt_text || r->opt_i32 || r->opt_i64 || r->opt_f64 || r->raw ||
                 r->opt_inner || r->opt_list || r->dflt_opt);
    EXPECT_EQ(r->dflt, 7);
  }
}

TEST(WireReader, UnknownKeysAreSkippedWhateverTheirValue) {
  // Key matching is exact: a different case, a prefix or a trailing space makes an unknown key.
  // Such keys are skipped instead of failing the text field with a number.
  for (const char* extra : {R"({"x":1})", R"({"x":null})", R"({"x":{"y":true}})",
                            R"({"TEXT":5})", R"({"tex":5})", R"({"text ":5})"}) {
    Json v = parse(kMinimal);
    // update merges the extra key into the minimal object; a key already present would be
    // replaced.
    v.update(parse(extra));
    EXPECT_EQ(error_of(wire::read_wire<Sample>(v)), "<read>") << extra;
  }
}

struct ErrorCase {
  const char* json;
  const char* error;
};

TEST(WireReader, ErrorTexts) {
  // Take {"i64":false,"i32":null}: keys are checked in byte order, and "i32" sorts before "i64",
  // so the null for i32 is reported although i64 comes first in the text. Integers out of range
  // give "invalid value". 1e3 is reported as a floating point value though it is whole.
  // 18446744073709551616, one past the uint64 maximum, arrives as a double. In the list cases the
  // first failing element in list order is reported.
  const ErrorCase cases[] = {
      // missing fields, first in field order
      {R"({})", "missing field `text`"},
      {R"({"i64":1})", "missing field `text`"},
      {R"({"text":"t","i64":1})", "missing field `i32`"},
      // a failing value wins over a missing field; first failing key in byte order
      {R"({"i32":true})", "invalid type: boolean `true`, expected i32"},
      {R"({"i32":"1","text":5})", "invalid type: string \"1\", expected i32"},
      {R"({"i64":false,"i32":null})", "invalid type: null, expected i32"},
      // text kind
      {R"({"text":null,"i32":1,"i64":1})", "invalid type: null, expected a string"},
      {R"({"text":5,"i32":1,"i64":1})", "invalid type: integer `5`, expected a string"},
      {R"({"text":"t","optt":[],"i32":1,"i64":1})", "invalid type: sequence, expected a string"},
      {R"({"text":{},"i32":1,"i64":1})", "invalid type: map, expected a string"},
      // integers
      {R"({"text":"t","i32":1.0,"i64":1})", "invalid type: floating point `1.0`, expected i32"},
      {R"({"text":"t","i32":1e3,"i64":1})", "invalid type: floating point `1000.0`, expected i32"},
      {R"({"text":"t","i32":2147483648,"i64":1})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"text":"t","i32":-2147483649,"i64":1})",
       "invalid value: integer `-2147483649`, expected i32"},
      {R"({"text":"t","i32":1,"i64":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"text":"t","i32":1,"i64":18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected i64"},
      {R"({"text":"t","i32":1,"i64":1,"oi64":2.5})",
       "invalid type: floating point `2.5`, expected i64"},
      {R"({"text":"t","i32":1,"i64":1,"oi32":"x"})", "invalid type: string \"x\", expected i32"},
      // optional double
      {R"({"text":"t","i32":1,"i64":1,"of64":"1.5"})",
       "invalid type: string \"1.5\", expected f64"},
      {R"({"text":"t","i32":1,"i64":1,"of64":false})",
       "invalid type: boolean `false`, expected f64"},
      // nested record, list
      {R"({"text":"t","i32":1,"i64":1,"inner":5})", "invalid type: integer `5`, expected struct Inner"},
      {R"({"text":"t","i32":1,"i64":1,"inner":{"b":1}})", "missing field `a`"},
      {R"({"text":"t","i32":1,"i64":1,"list":{}})", "invalid type: map, expected a sequence"},
      {R"({"text":"t","i32":1,"i64":1,"list":[{"a":"1"},{"a":"2"},{"b":3},{"a":4}]})",
       "missing field `a`"},
      {R"({"text":"t","i32":1,"i64":1,"list":[{"a":"1"},{"a":2},{"b":3}]})",
       "invalid type: integer `2`, expected a string"},
      // not an object or array
      {R"(null)", "invalid type: null, expected struct Sample"},
      {R"("x")", "invalid type: string \"x\", expected struct Sample"},
      {R"(-1.25)", "invalid type: floating point `-1.25`, expected struct Sample"},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(error_of(wire::read_wire<Sample>(parse(c.json))), c.error) << c.json;
  }
}

// found_words names the kind and, for scalars, the value. Floats always get a decimal point and
// never an exponent, so 1e21 becomes 1000000000000000000000.0. Strings are quoted with their
// escapes written back. Arrays and objects appear only as sequence or map.
TEST(WireReader, FoundValueWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"0", "integer `0`"},
      {"-7", "integer `-7`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"1.0", "floating point `1.0`"},
      {"-0.5", "floating point `-0.5`"},
      {"0.1", "floating point `0.1`"},
      {"1e21", "floating point `1000000000000000000000.0`"},
      {"1.5e-7", "floating point `0.00000015`"},
      {"123456.789", "floating point `123456.789`"},
      {R"("")", "string \"\""},
      {R"("a\"b\\c\nd")", "string \"a\\\"b\\\\c\\nd\""},
      {R"("中文")", "string \"中文\""},
      {"[]", "sequence"},
      {"[1,2]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& [json, words] : cases) {
    EXPECT_EQ(wire::found_words(parse(json)), words) << json;
  }
}

// Sample's array form is read by position in field order, and 10 to 12 elements read. A shorter
// array's error names the full count of 12, and a longer one's says fewer elements. An element
// error is reported before either length check.
TEST(WireReader, ArrayForm) {
  // 12 fields; the last two have defaults.
  const ErrorCase cases[] = {
      {R"(["t","o",1,null,2,null,null,null,null,null,3,"d"])", "<read>"},
      {R"(["t","o",1,null,2,null,null,null,null,null,3])", "<read>"},
      {R"(["t","o",1,null,2,null,null,null,null,null])", "<read>"},
      {R"(["t","o",1,null,2,null,null,null,null])",
       "invalid length 9, expected struct Sample with 12 elements"},
      {R"([])", "invalid length 0, expected struct Sample with 12 elements"},
      {R"(["t","o",1,null,2,null,null,null,null,null,3,"d",null])",
       "invalid length 13, expected fewer elements in array"},
      // a failing element comes before the length
      {R"([5])", "invalid type: integer `5`, expected a string"},
      {R"(["t","o",1.5,null,2,null,null,null,null,null,3,"d",null])",
       "invalid type: floating point `1.5`, expected i32"},
      // nested records in the array form
      {R"(["t",null,1,null,2,null,null,null,["x"],null])",
       "invalid length 1, expected struct Inner with 2 elements"},
      {R"(["t",null,1,null,2,null,null,null,["x",1,2],null])",
       "invalid length 3, expected fewer elements in array"},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(error_of(wire::read_wire<Sample>(parse(c.json))), c.error) << c.json;
  }
  // With 10 elements the two Defaulted positions are left out, so dflt keeps 7 while i64 comes
  // from position 4.
  auto r = wire::read_wire<Sample>(parse(R"(["t","o",1,null,2,null,null,null,null,null])"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->dflt, 7);
  EXPECT_EQ(r->i64, 2);
}

// A count of 1 is written as "element". The object form with an empty list gives an empty vector.
TEST(WireReader, OneFieldRecordSaysElement) {
  EXPECT_EQ(error_of(wire::read_wire<Single>(parse("[]"))),
            "invalid length 0, expected struct Single with 1 element");
  EXPECT_EQ(error_of(wire::read_wire<Single>(parse("[[],[]]"))),
            "invalid length 2, expected fewer elements in array");
  auto r = wire::read_wire<Single>(parse(R"([[{"a":"x"}]])"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->list.size(), 1u);
  auto empty = wire::read_wire<Single>(parse(R"({"list":[]})"));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->list.empty());
}

TEST(WireReader, AlternativeKeysNameOneField) {
  // Whichever of the three keys is used, the value lands in main.
  for (const char* key : {"main", "alt1", "alt2"}) {
    Json v = Json::object();
    v[key] = parse(R"({"a":"x"})");
    auto r = wire::read_wire<Aliased>(v);
    ASSERT_TRUE(r.ok()) << key;
    EXPECT_EQ(r->main, (Inner{"x", std::nullopt}));
  }
  // the second key met in byte order is the duplicate; the main key is named
  EXPECT_EQ(error_of(wire::read_wire<Aliased>(parse(R"({"alt2":{"a":"x"},"main":5})"))),
            "duplicate field `main`");
  // In byte order alt1 comes before alt2. alt1's value is therefore read first, and its missing
  // `a` is reported before alt2 can count as a duplicate.
  EXPECT_EQ(error_of(wire::read_wire<Aliased>(parse(R"({"alt1":{"b":1},"alt2":{}})"))),
            "missing field `a`");
}

// Objects are walked in byte order (trees, flat objects) or in text order
// (the text reader): the walking lookup finds what a lookup of each key on
// its own finds, in every order, alternative and unknown keys included.
TEST(WireReader, KeysAreFoundInAnyOrder) {
  // ops_of builds the lookup data for a spec. For each of the 8! = 40320 orders of the keys, a new
  // FieldFinder must give, key by key, the same index that find_field gives for that key alone.
  const auto aliased = wire::detail::ops_of(wire::WireRecord<Aliased>::spec);
  const auto sample = wire::detail::ops_of(wire::WireRecord<Sample>::spec);
  for (const auto* ops : {&aliased, &sample}) {
    std::vector<std::string> keys = {"", "alt1", "alt2", "i32", "main", "mainx", "other", "text"};
    // next_permutation visits every order only when it starts from the sorted one.
    std::sort(keys.begin(), keys.end());
    std::size_t orders = 0;
    do {
      wire::detail::FieldFinder finder(*ops);
      for (const std::string& key : keys) {
        const std::size_t found = finder.find(key);
        ASSERT_EQ(found, wire::detail::find_field(*ops, key))
            << ops->name << ": `" << key << "` in order number " << orders;
      }
      ++orders;
    } while (std::next_permutation(keys.begin(), keys.end()));
    EXPECT_EQ(orders, 40320U);  // every order of the eight keys
  }
  // alt2 must map to a real field. Otherwise the loop could pass for alias keys by comparing
  // kNoField with kNoField.
  EXPECT_NE(wire::detail::find_field(aliased, "alt2"), wire::detail::kNoField);
}

// Each helper builds an error with a fixed text, and read_error passes its text through unchanged.
TEST(WireReader, ErrorHelpers) {
  EXPECT_EQ(wire::error_text(wire::missing_field("x")), "missing field `x`");
  EXPECT_EQ(wire::error_text(wire::duplicate_field("x")), "duplicate field `x`");
  EXPECT_EQ(wire::error_text(wire::invalid_length(3, "y")), "invalid length 3, expected y");
  EXPECT_EQ(wire::error_text(wire::invalid_value(Json(5), "i8")),
            "invalid value: integer `5`, expected i8");
  EXPECT_EQ(wire::error_text(wire::read_error("3 parse CallPut to Enum error")),
            "3 parse CallPut to Enum error");
}

// Text order, not byte order, decides which key is read first, and errors carry a position. A type
// error points at the value's last character, as in column 10 for the 5 in {"token":5,...}. A
// duplicate points at the closing quote of the repeated key. A missing field or a short array
// points at the closing brace or bracket.
TEST(WireTextReader, ReadsInTextOrderWithPositions) {
  auto r = wire::read_wire_text<TokenLike>(
      R"( {"zzz":[1,{"a":{}}],"streaming":{"speed":"wss://s","normal":null},"token":"t"} )");
  ASSERT_TRUE(r.ok()) << error_of(r);
  EXPECT_EQ(r->token, "t");
  ASSERT_TRUE(r->streaming.has_value());
  EXPECT_EQ(r->streaming->speed, "wss://s");
  EXPECT_FALSE(r->streaming->normal.has_value());
  // count is absent from the text and Defaulted, so it keeps 0.
  EXPECT_EQ(r->count, 0);

  const ErrorCase cases[] = {
      {R"({"token":"a","plan":null,"streaming":null})", "<read>"},
      {R"(["a",null,null])", "<read>"},
      {R"(["a",null])", "invalid length 2, expected struct TokenLike with 4 elements at line 1 column 10"},
      {R"({})", "missing field `token` at line 1 column 2"},
      {"{\n  \"plan\": \"p\"\n}", "missing field `token` at line 3 column 1"},
      // text order, not byte order: "token" is met before "plan"
      {R"({"token":5,"plan":7})", "invalid type: integer `5`, expected a string at line 1 column 10"},
      {R"({"plan":7,"token":5})", "invalid type: integer `7`, expected a string at line 1 column 9"},
      {R"({"token":"a","token":"b"})", "duplicate field `token` at line 1 column 20"},
      {R"({"token":"a","streaming":{"speed":"x","speed":"y"}})",
       "duplicate field `speed` at line 1 column 45"},
      {R"({"token":"a","streaming":{"speed":1}})",
       "invalid type: integer `1`, expected a string at line 1 column 35"},
      {R"({"token":"a","streaming":"s"})",
       "invalid type: string \"s\", expected struct Stream at line 1 column 28"},
      {R"({"token":"a","count":1.5})", "invalid type: floating point `1.5`, expected i32 at line 1 column 24"},
      {R"("x")", "invalid type: string \"x\", expected struct TokenLike at line 1 column 3"},
      // unknown keys are not read, but repeated unknown keys are no error
      {R"({"x":1,"x":{"y":2,"y":3},"token":"a"})", "<read>"},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(error_of(wire::read_wire_text<TokenLike>(c.json)), c.error) << c.json;
  }
  // syntax errors come from the JSON reader, with its position, wherever they are
  for (const char* bad : {R"({"token":"a","x":[1,}})", R"({"token":"a"} x)", "", R"({"token")"}) {
    // A syntax error anywhere must come back identical to parse_json's error, position included.
    // This covers an error after a field was already read, text after the value, and an empty
    // text.
    auto r2 = wire::read_wire_text<TokenLike>(bad);
    ASSERT_FALSE(r2.ok()) << bad;
    auto direct = zelan::parse_json(bad);
    ASSERT_FALSE(direct.ok());
    EXPECT_EQ(r2.error(), direct.error()) << bad;
  }
}

// Non-whole values print without an exponent, as 1e-7 becomes 0.0000001. 9007199254740993 is not
// representable as a double and is stored as 2^53, so 9007199254740992 is printed, while
// 4503599627370497 lies below 2^53 and prints exactly. Negative zero keeps its sign.
TEST(WireReader, PlainDoubleText) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1"},         {0.5, "0.5"},       {12.30, "12.3"},
      {-7.0, "-7"},       {1e21, "1000000000000000000000"},
      {6460.0, "6460"},   {1e-7, "0.0000001"}, {-1.5e-5, "-0.000015"},
      {9007199254740993.0, "9007199254740992"}, {123.456, "123.456"},
      // whole numbers are written as integers up to 2^53 and by their
      // shortest digits beyond; both ways meet at the edge
      {0.0, "0"},         {-0.0, "-0"},       {580.0, "580"},
      {4503599627370497.0, "4503599627370497"},  {-9007199254740992.0, "-9007199254740992"},
      {9007199254740994.0, "9007199254740994"},  {18014398509481984.0, "18014398509481984"},
      {1e16, "10000000000000000"},               {-1e15, "-1000000000000000"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(wire::plain_double_text(value), text);
}

}  // namespace
