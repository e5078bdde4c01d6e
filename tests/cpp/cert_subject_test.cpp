// Subject text of certificate names.
#include <gtest/gtest.h>

#include "cert/subject_text.h"
#include "cert_der_builder.h"

namespace zelan {
namespace {

using namespace certtest;  // NOLINT

// These are the DER universal tags of UTF8String, PrintableString, TeletexString, IA5String,
// BMPString and NumericString.
constexpr std::uint8_t kUtf8 = 0x0C, kPrintable = 0x13, kTeletex = 0x14, kIa5 = 0x16, kBmp = 0x1E,
                       kNumeric = 0x12;

// Builds one AttributeTypeAndValue: a SEQUENCE of the type OID and the value under the given
// string tag.
Bytes atv(std::initializer_list<std::uint64_t> type, std::uint8_t tag, const std::string& value) {
  return seq({oid(type), text(tag, value)});
}
Bytes cn(const std::string& v, std::uint8_t tag = kUtf8) { return atv({2, 5, 4, 3}, tag, v); }

std::string render(std::initializer_list<Bytes> rdns) {
  auto text = subject_text(seq(rdns));
  return text ? *text : std::string("<none>");
}

TEST(CertSubject, RdnsLastFirstAndMultiValuedJoinedWithPlus) {
  // The RDNs are encoded C, O, CN but shown in reverse, and the two values of one multi-valued RDN
  // are joined with "+".
  EXPECT_EQ(render({set_of({atv({2, 5, 4, 6}, kPrintable, "TW")}), set_of({atv({2, 5, 4, 10}, kUtf8, "Example")}),
                    set_of({cn("A123456789")})}),
            "CN=A123456789,O=Example,C=TW");
  EXPECT_EQ(render({set_of({cn("A"), atv({2, 5, 4, 5}, kPrintable, "B1")}), set_of({atv({0, 9, 2342, 19200300, 100, 1, 25}, kIa5, "tw")})}),
            "DC=tw,CN=A+SERIALNUMBER=B1");
  EXPECT_EQ(render({set_of({atv({1, 2, 840, 113549, 1, 9, 1}, kIa5, "a@b.tw")})}), "EMAIL=a@b.tw");
  // A Name with no RDNs gives an empty text, not a failure.
  EXPECT_EQ(render({}), "");
}

// Each value is escaped per RFC 4514. A leading space or "#" and a trailing space get a backslash,
// as do the special characters. Control bytes become a backslash and two hex digits, and valid
// non-ASCII UTF-8 passes through unchanged.
TEST(CertSubject, ValuesAreEscapedAsRfc4514) {
  struct Case {
    std::string value;
    std::string shown;
  };
  const Case cases[] = {
      {" lead", "CN=\\ lead"},
      {"trail ", "CN=trail\\ "},
      {" ", "CN=\\ "},
      {"#x#", "CN=\\#x#"},
      {"a\"+,;<>\\b", "CN=a\\\"\\+\\,\\;\\<\\>\\\\b"},
      {"a b", "CN=a b"},
      {std::string("t\x01\x1f\x7f", 4), "CN=t\\01\\1f\\7f"},
      {"\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E", "CN=\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E"},
  };
  for (const auto& c : cases) EXPECT_EQ(render({set_of({cn(c.value)})}), c.shown) << c.value;
}

TEST(CertSubject, UnreadableOrUnnamedAttributesAreHex) {
  // A BMPString common name: the type's dotted form and the whole DER.
  EXPECT_EQ(render({set_of({cn(std::string("\0A", 2), kBmp)})}), "2.5.4.3=#1e020041");
  // NumericString, invalid UTF-8, a non-printable PrintableString and
  // non-ASCII Teletex are not read as text.
  EXPECT_EQ(render({set_of({cn("12", kNumeric)})}), "2.5.4.3=#12023132");
  EXPECT_EQ(render({set_of({cn("\xFF", kUtf8)})}), "2.5.4.3=#0c01ff");
  EXPECT_EQ(render({set_of({cn("a@b", kPrintable)})}), "2.5.4.3=#1303614062");
  EXPECT_EQ(render({set_of({cn("\xE9", kTeletex)})}), "2.5.4.3=#1401e9");
  // Teletex holding only ASCII is still read as text.
  EXPECT_EQ(render({set_of({cn("ok", kTeletex)})}), "CN=ok");
  // A type without a name.
  EXPECT_EQ(render({set_of({atv({1, 2, 3, 4}, kUtf8, "x")})}), "1.2.3.4=#0c0178");
}

TEST(CertSubject, MalformedNamesGiveNothing) {
  // The SEQUENCE claims three content bytes but only two follow.
  EXPECT_FALSE(subject_text(Bytes{0x30, 0x03, 0x31, 0x01}));
  // A zero byte after a complete Name makes the whole input invalid.
  EXPECT_FALSE(subject_text(cat({seq({}), Bytes{0}})));
  EXPECT_FALSE(subject_text(seq({set_of({seq({oid({2, 5, 4, 3})})})})));  // no value
}

}  // namespace
}  // namespace zelan
