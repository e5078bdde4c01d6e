/*
 * Renders the DER of an X.501 Name as text. render walks the outer SEQUENCE with a BerReader,
 * opens each RDN as a SET and passes every AttributeTypeAndValue to render_attribute, which
 * chooses between the registry name with an escaped string and the dotted type with hex. The RDN
 * texts are gathered first and joined only at the end, because they are written in the reverse of
 * their encoded order. A decode failure anywhere drops the whole result, and subject_text turns
 * that into nothing.
 */
#include "cert/subject_text.h"

#include <string_view>
#include <vector>

#include "base/no_destructor.h"
#include "lib/ber_reader.h"

namespace zelan {

namespace {

using p12::BerReader;
using p12::ByteView;
using p12::Element;
namespace tag = p12::tag;

// Lower-case hex digits indexed by a nibble, shared by the control-octet escape and the hex form.
constexpr char kHex[] = "0123456789abcdef";

struct AttributeName {
  p12::Oid oid;
  std::string_view name;  // the shortest registry name, upper case
};

// Names of the public attribute registries (RFC 4519, RFC 5280, PKCS #9
// and related), each the shortest of the names an identifier has. Never
// destroyed (base/no_destructor.h).
const NoDestructor<std::vector<AttributeName>> kAttributeNames(std::vector<AttributeName>{
    {{2, 5, 4, 3}, "CN"},
    {{2, 5, 4, 4}, "SN"},
    {{2, 5, 4, 5}, "SERIALNUMBER"},
    {{2, 5, 4, 6}, "C"},
    {{2, 5, 4, 7}, "L"},
    {{2, 5, 4, 8}, "ST"},
    {{2, 5, 4, 9}, "STREET"},
    {{2, 5, 4, 10}, "O"},
    {{2, 5, 4, 11}, "OU"},
    {{2, 5, 4, 12}, "TITLE"},
    {{2, 5, 4, 13}, "DESCRIPTION"},
    {{2, 5, 4, 15}, "BUSINESSCATEGORY"},
    {{2, 5, 4, 16}, "POSTALADDRESS"},
    {{2, 5, 4, 17}, "POSTALCODE"},
    {{2, 5, 4, 18}, "POSTOFFICEBOX"},
    {{2, 5, 4, 20}, "TELEPHONENUMBER"},
    {{2, 5, 4, 41}, "NAME"},
    {{2, 5, 4, 42}, "GIVENNAME"},
    {{2, 5, 4, 43}, "INITIALS"},
    {{2, 5, 4, 44}, "GENERATIONQUALIFIER"},
    {{2, 5, 4, 45}, "X500UNIQUEIDENTIFIER"},
    {{2, 5, 4, 46}, "DNQUALIFIER"},
    {{2, 5, 4, 65}, "PSEUDONYM"},
    {{2, 5, 4, 97}, "ORGANIZATIONIDENTIFIER"},
    {{1, 2, 840, 113549, 1, 9, 1}, "EMAIL"},
    {{0, 9, 2342, 19200300, 100, 1, 1}, "UID"},
    {{0, 9, 2342, 19200300, 100, 1, 25}, "DC"},
});

// A linear search over the table. An empty view means there is no registry name, which sends
// render_attribute to the dotted hex form.
std::string_view attribute_name(const p12::Oid& oid) {
  for (const auto& entry : kAttributeNames.get()) {
    if (entry.oid == oid) return entry.name;
  }
  return {};
}

// Accepts only well-formed UTF-8. The lead byte sets how many continuation bytes follow, and the
// decoded code point must not be overlong, above U+10FFFF or a surrogate. Example: C0 80 decodes
// to 0 with one extra byte, which is below kMin[1] = 0x80, so it is refused.
bool valid_utf8(ByteView s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t b = s[i];
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07;
    } else {
      return false;
    }
    // Catches too few bytes after the lead. For E2 82 at the end, two bytes are left counting the
    // lead and extra is 2, so the result is false.
    if (s.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool printable_char(std::uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view(" '()+,-./:=?").find(static_cast<char>(c)) != std::string_view::npos;
}

bool all_ascii(ByteView s) {
  for (std::uint8_t c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

// True when the value is a string type that reads as text.
bool readable_string(const Element& v) {
  // Constructed or non-universal values never count as text, so they always take the hex form.
  if (v.cls != p12::TagClass::Universal || v.constructed) return false;
  switch (v.number) {
    case tag::kUtf8String: return valid_utf8(v.content);
    case tag::kPrintableString:
      for (std::uint8_t c : v.content) {
        if (!printable_char(c)) return false;
      }
      return true;
    case tag::kTeletexString:
    case tag::kIa5String: return all_ascii(v.content);
    default: return false;
  }
}

void append_escaped(std::string& out, ByteView value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = static_cast<char>(value[i]);
    const auto u = value[i];
    const bool first = i == 0;
    const bool last = i + 1 == value.size();
    if (c == ' ' && (first || last)) {
      out += "\\ ";
    } else if (c == '#' && first) {
      out += "\\#";
    } else if (std::string_view("\"+,;<>\\").find(c) != std::string_view::npos) {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20 || u == 0x7F) {
      // Control octets and DEL become a backslash and two hex digits, so 0x0A gives \0a.
      out.push_back('\\');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 0xF]);
    } else {
      out.push_back(c);
    }
  }
}

void append_hex(std::string& out, ByteView bytes) {
  for (std::uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  }
}

// AttributeTypeAndValue ::= SEQUENCE { type OBJECT IDENTIFIER, value ANY }
p12::Parsed<std::string> render_attribute(BerReader& rdn) {
  P12_TRY(BerReader atv, rdn.sequence());
  P12_TRY(p12::Oid type, atv.oid());
  P12_TRY(Element value, atv.next());
  P12_CHECK(atv.finish());
  std::string out;
  const std::string_view name = attribute_name(type);
  // Both a known type and a readable value are needed. A known type whose value is, say, a
  // BMPString still gets the hex form.
  if (!name.empty() && readable_string(value)) {
    out = name;
    out.push_back('=');
    append_escaped(out, value.content);
  } else {
    out = p12::oid_text(type);
    out += "=#";
    // Uses raw rather than content, so the hex covers the value's whole encoding, not only its
    // content octets.
    append_hex(out, value.raw);
  }
  return out;
}

// An empty Name gives an empty string, and an empty RDN SET gives an empty part between commas.
p12::Parsed<std::string> render(ByteView der) {
  BerReader top(der);
  P12_TRY(BerReader rdns, top.sequence());
  P12_CHECK(top.finish());
  std::vector<std::string> parts;
  while (!rdns.at_end()) {
    P12_TRY(BerReader rdn, rdns.set());
    std::string part;
    bool first = true;
    while (!rdn.at_end()) {
      P12_TRY(std::string attr, render_attribute(rdn));
      // Attributes of one RDN keep their encoded order, joined by '+'.
      if (!first) part.push_back('+');
      part += attr;
      first = false;
    }
    parts.push_back(std::move(part));
  }
  std::string out;
  // Walks backwards, so a Name encoded as C=DE, O=X, CN=Y comes out as CN=Y,O=X,C=DE.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it != parts.rbegin()) out.push_back(',');
    out += *it;
  }
  return out;
}

}  // namespace

// The decode error's detail is dropped; callers see only that the Name did not decode.
std::optional<std::string> subject_text(std::span<const std::uint8_t> name_der) {
  auto text = render(name_der);
  if (!text.ok()) return std::nullopt;
  return std::move(text).value();
}

}  // namespace zelan
