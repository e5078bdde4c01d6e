// Request bodies written straight as text are byte for byte the text of
// their value tree: every kind of field value, key order, a key written
// twice, absent values left out or null, nested records and lists, and
// real order commands.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "zelan/methods.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/futopt_symbol.h"
#include "zelan/models/order_records.h"
#include "zelan/models/request_envelope.h"
#include "zelan/models/request_order.h"

namespace zelan {
namespace {

// A nested record. Its n is a null_field while Body's other optional fields use field, so both
// ways of writing an absent value are covered.
struct Inner {
  std::string name;
  std::optional<std::int32_t> n;
};
constexpr auto describe(std::type_identity<Inner>) {
  return req::record<Inner>("Inner", req::field("name", "name", &Inner::name),
                            req::null_field("n", "n", &Inner::n));
}

// Flattened into Body; its "txpr" comes after Body's own.
struct Extra {
  std::string txpr;
  std::optional<bool> flag;
};
constexpr auto describe(std::type_identity<Extra>) {
  return req::record<Extra>("Extra", req::field("txpr", "txpr", &Extra::txpr),
                            req::field("flag", "flag", &Extra::flag));
}

// The second argument of req::field is the key written, so text goes out as "clor", small as
// "_small" and upper as "Zeta". own_txpr and Extra's txpr share the key "txpr".
struct Body {
  std::string text;
  bool yes = false;
  double price = 0;
  std::int64_t big = 0;
  std::int32_t small = 0;
  BSAction side = BSAction::Buy;
  std::vector<std::int64_t> numbers;
  std::vector<Inner> inners;
  Inner inner;
  std::optional<std::string> skipped;
  std::optional<std::string> nulled;
  std::string hidden;
  std::string password;
  std::string own_txpr;
  Extra extra;
  std::optional<Extra> maybe_extra;
  std::string upper;
};
// The fields are listed in one order, but the text sorts keys by byte. "Zeta" (upper-case Z)
// therefore comes before "_small", and both come before the lower-case keys, as the final check
// asserts.
constexpr auto describe(std::type_identity<Body>) {
  return req::record<Body>(
      "Body", req::field("text", "clor", &Body::text), req::field("yes", "yes", &Body::yes),
      req::field("price", "price", &Body::price), req::field("big", "big", &Body::big),
      req::field("small", "_small", &Body::small), req::field("side", "side", &Body::side),
      req::field("numbers", "numbers", &Body::numbers), req::field("inners", "inners", &Body::inners),
      req::field("inner", "inner", &Body::inner), req::field("skipped", "skipped", &Body::skipped),
      req::null_field("nulled", "nulled", &Body::nulled), req::unsent("hidden", &Body::hidden),
      req::secret("password", "pass", &Body::password), req::field("own_txpr", "txpr", &Body::own_txpr),
      req::flatten("extra", &Body::extra), req::flatten("maybe_extra", &Body::maybe_extra),
      req::field("upper", "Zeta", &Body::upper));
}

TEST(BodyText, EveryKindOfValueAsTheTreeWritesIt) {
  struct Case {
    const char* what;
    void (*change)(Body&);
  };
  const Case cases[] = {
      {"defaults", [](Body&) {}},
      {"texts to escape", [](Body& b) { b.text = "a\"b\\c\nd\x01\x1f/ 測試 \xf0\x9f\x98\x80"; }},
      {"bytes that are not UTF-8", [](Body& b) { b.text = "x\xff\xc3y\xe6\xb8"; }},
      {"fractions", [](Body& b) { b.price = 580.5; }},
      {"a whole double", [](Body& b) { b.price = 580.0; }},
      {"tiny and huge doubles", [](Body& b) { b.price = 1e-300; }},
      {"negative zero", [](Body& b) { b.price = -0.0; }},
      {"not a number", [](Body& b) { b.price = std::nan(""); }},
      {"infinity", [](Body& b) { b.price = -std::numeric_limits<double>::infinity(); }},
      {"integer limits",
       [](Body& b) {
         b.big = std::numeric_limits<std::int64_t>::min();
         b.small = std::numeric_limits<std::int32_t>::max();
       }},
      {"an enumeration", [](Body& b) { b.side = BSAction::Sell; }},
      {"lists",
       [](Body& b) {
         b.numbers = {1, -2, 3};
         // The second Inner has a quote to escape in its name and no n.
         b.inners = {Inner{"a", 1}, Inner{"b\"", std::nullopt}};
       }},
      {"optional values given",
       [](Body& b) {
         b.skipped = "s";
         // An empty string is still a given value, unlike an absent one.
         b.nulled = "";
         b.inner.n = 7;
       }},
      {"secrets are sent, unsent fields are not",
       [](Body& b) {
         // The secret is written under "pass". The unsent field stays out of both the text and the
         // tree, whatever its value.
         b.password = "p@ss";
         b.hidden = "never";
       }},
      {"a key written twice keeps its last value",
       [](Body& b) {
         // own_txpr is listed before the flattened Extra, so Extra's "second" is the last value
         // written for "txpr".
         b.own_txpr = "first";
         b.extra.txpr = "second";
       }},
      {"an optional flattened record given",
       [](Body& b) {
         b.own_txpr = "first";
         b.extra.txpr = "second";
         // The optional flattened record comes after extra and writes "txpr" a third time.
         b.maybe_extra = Extra{"third", true};
       }},
      {"upper-case keys sort before '_'", [](Body& b) { b.upper = "z"; }},
  };
  // Each case starts from a default Body and changes one thing. The written text must equal
  // write_json of the value tree built from the same Body.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Body body;
    c.change(body);
    EXPECT_EQ(req::request_body_text(body), write_json(req::request_body(body)));
  }
  // The last value of a key, and key order, spelled out once.
  Body body;
  body.own_txpr = "first";
  body.extra.txpr = "second";
  const std::string text = req::request_body_text(body);
  EXPECT_NE(text.find(R"("txpr":"second")"), std::string::npos) << text;
  EXPECT_EQ(text.find("first"), std::string::npos) << text;
  // Starting the search at position 0 turns rfind into a prefix check: the text must begin with
  // these two keys.
  EXPECT_EQ(text.rfind(R"({"Zeta":"","_small":0,)", 0), 0U) << text;
}

TEST(BodyText, OrderCommandsAsTheTreeWritesThem) {
  const Account account{"Name", "6460", "1234567", "stock"};
  Order order{Oxtp::NewOrder,  MarketType::Common, std::nullopt, "20240105", BSAction::Buy, "2330",
              PriceType::Limit, std::nullopt,      1000,         TimeInForce::ROD, OrderType::Stock,
              std::nullopt};
  const auto plain = make_command(account, StockCommon::stock_default(), order);
  EXPECT_EQ(req::request_body_text(plain), write_json(req::request_body(plain)));
  // The first command left price, user_def and sess unset. The second sets all three, with a
  // user_def that holds CJK text and a quote to escape.
  order.price = "580.5";
  order.user_def = "備註\"x";
  order.sess = "1";
  const auto priced = make_command(account, StockCommon::stock_default(), order);
  EXPECT_EQ(req::request_body_text(priced), write_json(req::request_body(priced)));
  // The request as the connector takes it carries that text, and no tree.
  const MethodRequest request = method_request(priced);
  ASSERT_TRUE(request.body_text.has_value());
  EXPECT_EQ(*request.body_text, write_json(req::request_body(priced)));
  EXPECT_TRUE(request.body.is_null());
}

}  // namespace
}  // namespace zelan
