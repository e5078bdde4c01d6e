// The flat-object reader: what it takes reads exactly as the value tree of
// the same text (written text, members, where it ends); what it cannot give
// exactly as the tree it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/flat_json.h"
#include "base/json.h"

namespace zelan {
namespace {

// The tree JsonStream::next gives at the start of `text`.
Json tree_of(std::string_view text) {
  JsonStream stream(text);
  auto value = stream.next();
  EXPECT_TRUE(value.ok() && value->has_value()) << text;
  return value.ok() && value->has_value() ? **value : Json();
}

// Every reading of `flat` equals the same reading of `tree`: the written
// text, each member's value and number kind, the lookups.
void expect_same_as_tree(const FlatObject& flat, const Json& tree, std::string_view text) {
  ASSERT_TRUE(tree.is_object()) << text;
  std::string written = "prefix:";
  flat.append_json(written);
  EXPECT_EQ(written, "prefix:" + write_json(tree)) << text;
  EXPECT_EQ(flat.members().size(), tree.size()) << text;
  for (const auto& [key, value] : tree.items()) {
    const FlatObject::Member* found = flat.find(key);
    ASSERT_NE(found, nullptr) << text << " key " << key;
    // Json's == takes 1 and 1.0 as equal: the kind is compared on its own.
    EXPECT_EQ(found->json().type(), value.type()) << text << " key " << key;
    EXPECT_EQ(found->json(), value) << text << " key " << key;
    EXPECT_EQ(found->is_string, value.is_string()) << text << " key " << key;
    if (value.is_string()) {
      EXPECT_EQ(found->string, value.get<std::string>()) << text << " key " << key;
    }
    EXPECT_TRUE(flat.contains(key));
  }
  EXPECT_EQ(flat.find("absent key"), nullptr);
  EXPECT_FALSE(flat.contains("absent key"));
}

TEST(FlatJson, TakenObjectsReadAsTheirTree) {
  struct Case {
    std::string object;  // where the reading must stop: just past its `}`
    std::string after;   // what follows it in the text
  };
  const Case cases[] = {
      // A fill and an order report as the gateway pushes them.
      {R"({"domn":1,"date":"20261213","comp":6460,"sett":"0012345","comm":"A1","symb":"2330",)"
       R"("losh":1,"txtr":0,"fxse":"F1","agpr":500.5,"agsh":1000,"fxpr":500.5,"fxtm":"093000000",)"
       R"("clor":"台積電 零股"})",
       ""},
      {R"({"domn":2,"_oxtp":15,"txen":"委託成功","txec":"0000","ordn":"x9","prce":"18.5"})",
       R"({"next":1})"},
      // Escapes in values are unescaped as the tree does and written back
      // with only the escapes JSON needs.
      {R"({"nl":"a\nb","q":"say \"hi\"","bs":"\\","sl":"\/x","e":"caf\u00e9","u":"\u4e2d",)"
       R"("pair":"\ud83d\ude00","ctl":"\u0001\t\b\f\r","raw":"é中😀"})",
       " "},
      // Numbers of every kind keep the tree's kind and text.
      {R"({"zero":0,"negzero":-0,"neg":-1,"u64":18446744073709551615,)"
       R"("beyond":18446744073709551616,"i64min":-9223372036854775808,)"
       R"("below":-9223372036854775809,"one":1.0,"k":1e3,"K":1E+3,"tiny":-1.5e-7,)"
       R"("under":1e-400,"frac":0.1,"big":123456789012345678901234567890})",
       "trailing bytes are not looked at"},
      {R"({"t":true,"f":false,"n":null})", "{}"},
      {"{}", ""},
      {"{ \n}", ""},
      {" \n\t\r{ \"b\" :\r 2 ,\n\"a\"\n: \"x\" ,\"c\":true\t}", " \n"},
      // Keys in any order come out in byte order: UTF-8 keys after ASCII,
      // a prefix before its extensions, the empty key first.
      {R"({"中":1,"z":2,"A":3,"a":4,"ab":5,"":6,"é":7,"_":8,"a b":9})", ""},
      {R"({"only":"a string long enough to leave the small-string room of std::string behind"})", ""},
  };
  FlatObject flat;  // one object for every case: no member of one case stays for the next
  for (const Case& c : cases) {
    const std::string text = c.object + c.after;
    std::size_t at = 0;
    ASSERT_TRUE(read_flat_object(text, at, flat)) << text;
    EXPECT_EQ(at, c.object.size()) << text;
    expect_same_as_tree(flat, tree_of(text), text);
  }
}

TEST(FlatJson, MembersComeInTheTreesOrder) {
  const std::string text = R"({"中":1,"z":2,"A":3,"a":4,"ab":5,"":6,"é":7})";
  FlatObject flat;
  std::size_t at = 0;
  ASSERT_TRUE(read_flat_object(text, at, flat));
  const Json tree = tree_of(text);
  std::vector<std::string> flat_keys;
  for (const FlatObject::Member& member : flat.members()) flat_keys.emplace_back(member.key);
  std::vector<std::string> tree_keys;
  for (const auto& [key, value] : tree.items()) tree_keys.push_back(key);
  EXPECT_EQ(flat_keys, tree_keys);
}

// A frame's header and body read one after the other from the offset, as
// JsonStream::next reads them.
TEST(FlatJson, ObjectsReadOneAfterAnotherFromTheOffset) {
  const std::string texts[] = {
      R"({"_c":"c","_t":"A.XBFTXFIL","U":"u"}{"domn":1,"agsh":5})",
      "  {\"_c\":\"c\",\"_t\":\"A.XBFTXORD\",\"U\":\"u\"} \n {\"txen\":\"中\"}  {\"third\":3}",
      R"({"a":1}{})",
  };
  FlatObject header;
  FlatObject body;
  for (const std::string& text : texts) {
    JsonStream stream(text);
    std::size_t at = 0;
    ASSERT_TRUE(read_flat_object(text, at, header)) << text;
    ASSERT_TRUE(read_flat_object(text, at, body)) << text;
    auto first = stream.next();
    auto second = stream.next();
    ASSERT_TRUE(first.ok() && second.ok()) << text;
    expect_same_as_tree(header, **first, text);
    expect_same_as_tree(body, **second, text);
    // What the stream reads next starts where the body ended.
    JsonStream rest(std::string_view(text).substr(at));
    auto after_stream = stream.next();
    auto after_rest = rest.next();
    ASSERT_TRUE(after_stream.ok() && after_rest.ok()) << text;
    EXPECT_EQ(*after_stream, *after_rest) << text;
  }
}

TEST(FlatJson, RefusesWhatItCannotGiveAsTheTree) {
  struct Case {
    std::string what;
    std::string text;
  };
  const Case cases[] = {
      {"nested object", R"({"a":1,"b":{"c":1}})"},
      {"nested array", R"({"a":[1,2]})"},
      {"empty nested object", R"({"a":{}})"},
      {"escaped key", R"({"\u0061":1})"},
      {"key with an escaped quote", R"({"a\"b":1})"},
      {"key with an escaped slash", R"({"a\/b":1})"},
      {"repeated key", R"({"a":1,"b":2,"a":1})"},
      {"repeated key, same value", R"({"a":1,"a":1})"},
      {"trailing comma", R"({"a":1,})"},
      {"leading comma", R"({,"a":1})"},
      {"missing comma", R"({"a":1 "b":2})"},
      {"missing colon", R"({"a" 1})"},
      {"missing value", R"({"a":})"},
      {"key not a string", R"({a:1})"},
      {"invalid UTF-8 in key", "{\"a\xff\":1}"},
      {"overlong UTF-8 in key", "{\"\xc0\x80\":1}"},
      {"encoded surrogate in key", "{\"\xed\xa0\x80\":1}"},
      {"cut UTF-8 in key", "{\"\xe4\xb8\":1}"},
      {"invalid UTF-8 in value", "{\"a\":\"\xff\"}"},
      {"cut UTF-8 in value", "{\"a\":\"\xe4\xb8\"}"},
      {"control character in key", "{\"a\x01\":1}"},
      {"control character in value", "{\"a\":\"x\ny\"}"},
      {"bad escape in value", R"({"a":"\x"})"},
      {"lone surrogate in value", R"({"a":"\ud800"})"},
      {"low surrogate alone in value", R"({"a":"\udc00"})"},
      {"leading zero", R"({"a":01})"},
      {"dot without digits", R"({"a":1.})"},
      {"minus alone", R"({"a":-})"},
      {"number beyond double", R"({"a":1e400})"},
      {"bad literal", R"({"a":tru})"},
      {"literal run on", R"({"a":truex})"},
      {"unterminated object", R"({"a":1)"},
      {"unterminated value string", R"({"a":"x)"},
      {"unterminated key", R"({"a)"},
      {"opening brace only", "{"},
      {"array", "[1,2]"},
      {"string", R"("x")"},
      {"number", "1"},
      {"null", "null"},
      {"empty input", ""},
      {"whitespace only", " \n\t"},
      {"closing brace only", "}"},
  };
  FlatObject flat;
  for (const Case& c : cases) {
    std::size_t at = 0;
    EXPECT_FALSE(read_flat_object(c.text, at, flat)) << c.what << ": " << c.text;
  }
}

// A refusal after a taken object leaves the caller free to take the tree's
// way from the same offset; the next reading into the same object starts
// from nothing.
TEST(FlatJson, ObjectReusedAfterARefusal) {
  FlatObject flat;
  std::size_t at = 0;
  const std::string first = R"({"stale":1,"z":2})";
  ASSERT_TRUE(read_flat_object(first, at, flat));
  const std::string nested = R"({"a":{"b":1}})";
  at = 0;
  EXPECT_FALSE(read_flat_object(nested, at, flat));
  const std::string next = R"({"fresh":"x"})";
  at = 0;
  ASSERT_TRUE(read_flat_object(next, at, flat));
  expect_same_as_tree(flat, tree_of(next), next);
  EXPECT_EQ(flat.find("stale"), nullptr);
}

// One object read after another, as the routing thread reads reports: the
// key order found for one object is reused for the next only when its keys
// are the same in the same text order. Each reading must still be its own
// tree, whatever came before it, a refused object included.
TEST(FlatJson, ObjectsReadInTurnEachReadAsTheirTree) {
  const std::vector<std::string> texts = {
      R"({"symb":"2330","date":"20261214","agpr":580,"comp":6460})",
      R"({"symb":"2317","date":"20261215","agpr":99.5,"comp":6461})",   // same keys, same order
      R"({"symb":"2330","date":"20261214","agp":580,"rcomp":6460})",    // the same bytes, cut elsewhere
      R"({"symb":"2330","date":"20261214","agprc":580,"omp":6460})",
      R"({"date":"20261214","symb":"2330","agpr":580,"comp":6460})",    // same keys, another order
      R"({"symb":"2330","date":"20261214","agpr":580,"comq":6460})",    // one key differs
      R"({"symb":"2330","date":"20261214","agpr":580})",                // one key fewer
      R"({"symb":"2330","date":"20261214","agpr":580,"comp":6460,"z":1})",
      R"({"symb":"2330","symb":"2331"})",                               // repeated: refused
      R"({"symb":"2330","symb":"2331"})",                               // again, after the refusal
      R"({"symb":"2330","date":"20261214"})",
      R"({})",
      R"({"symb":"2330","date":"20261214"})",
      R"({"date":"20261214","symb":"2330","date":"x"})",                // repeated, not side by side
      R"({"symb":"2330","date":"20261214"})",                           // the keys before the refusal
      R"({"date":"20261214","symb":"2330"})",
  };
  FlatObject flat;
  for (const std::string& text : texts) {
    std::size_t at = 0;
    const Json tree = tree_of(text);
    if (!read_flat_object(text, at, flat)) {
      // Only the objects with a repeated key are refused: their trees have
      // fewer members than the text has keys.
      EXPECT_LT(tree.size(), static_cast<std::size_t>(std::count(text.begin(), text.end(), ':'))) << text;
      continue;
    }
    EXPECT_EQ(at, text.size()) << text;
    expect_same_as_tree(flat, tree, text);
  }
}


// An object of flat objects (a reply body): what it takes reads, member by
// member, as the tree of the same text, and ends where the stream's value
// ends; what the tree would read another way it refuses. One object is read
// into again and again, each reading its own.
TEST(FlatObjects, BodiesOfFlatObjectsReadAsTheirTree) {
  struct Case {
    std::string body;   // where the reading must stop: just past its `}`
    std::string after;  // what follows it in the text
  };
  const Case taken[] = {
      {R"({"TASystem":{"oprn":"XBFTXOrd","rslt":0},"TAStatus":{"date":"20261215","time":"093000",)"
       R"("code":0,"count":1},"XBFTXORD":{"domn":1,"txse":"00007","symb":"2330","prce":"580",)"
       R"("txen":"委託成功","note":"a\nb"}})",
       ""},
      {" \n{ \"b\" : {\"x\":1} ,\n\"a\":{ } }", "  trailing bytes are not looked at"},
      {R"({"only":{"k":null,"t":true}})", R"({"next":1})"},
      {"{}", ""},
  };
  FlatObjects body;
  for (const Case& c : taken) {
    const std::string text = c.body + c.after;
    std::size_t at = 0;
    ASSERT_TRUE(read_flat_objects(text, at, body)) << text;
    EXPECT_EQ(at, c.body.size()) << text;
    const Json tree = tree_of(text);
    ASSERT_EQ(body.size(), tree.size()) << text;
    for (const auto& [key, value] : tree.items()) {
      const FlatObject* member = body.find(key);
      ASSERT_NE(member, nullptr) << text << " key " << key;
      expect_same_as_tree(*member, value, text);
    }
    EXPECT_EQ(body.find("absent"), nullptr);
  }

  const std::pair<std::string, std::string> refused[] = {
      {"a scalar member", R"({"TAStatus":{"code":0},"XBFTXORD":1})"},
      {"a null member", R"({"XBFTXORD":null})"},
      {"an array inside a member", R"({"XBFTXORDS":{"XBFTXORDS":[]}})"},
      {"a member nested deeper", R"({"XBFTXORD":{"steps":{"a":1}}})"},
      {"a member array", R"({"XBFTXORD":[{"a":1}]})"},
      {"an escaped key", R"({"XBFTXOR\u0044":{"a":1}})"},
      {"a repeated key", R"({"XBFTXORD":{"a":1},"XBFTXORD":{"a":2}})"},
      {"a repeated key inside", R"({"XBFTXORD":{"a":1,"a":2}})"},
      {"a syntax error inside", R"({"XBFTXORD":{"a":01}})"},
      {"a trailing comma", R"({"XBFTXORD":{"a":1},})"},
      {"a missing comma", R"({"A":{"a":1} "B":{}})"},
      {"a missing colon", R"({"A" {"a":1}})"},
      {"an unterminated body", R"({"A":{"a":1})"},
      {"a flat object", R"({"a":1})"},
      {"an array", R"([{"a":1}])"},
      {"nothing", " "},
  };
  for (const auto& [what, text] : refused) {
    std::size_t at = 0;
    EXPECT_FALSE(read_flat_objects(text, at, body)) << what << ": " << text;
  }
  // After the refusals, a reading starts from nothing.
  const std::string last = R"({"Z":{"z":1}})";
  std::size_t at = 0;
  ASSERT_TRUE(read_flat_objects(last, at, body));
  EXPECT_EQ(body.size(), 1U);
  EXPECT_EQ(body.find("XBFTXORD"), nullptr);
  ASSERT_NE(body.find("Z"), nullptr);
  expect_same_as_tree(*body.find("Z"), tree_of(last)["Z"], last);
}

}  // namespace
}  // namespace zelan
