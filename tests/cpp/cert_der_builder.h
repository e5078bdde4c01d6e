// DER/BER building blocks for the certificate tests: small encoders, a
// DER-to-BER rewriter and fixture access.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace certtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Uses the short form below 0x80. Otherwise it writes the big-endian length octets with no leading
// zero, prefixed by 0x80 plus their count, so 300 becomes 0x82 0x01 0x2C.
inline Bytes length_octets(std::size_t n) {
  if (n < 0x80) return {static_cast<std::uint8_t>(n)};
  Bytes digits;
  for (; n; n >>= 8) digits.insert(digits.begin(), static_cast<std::uint8_t>(n & 0xFF));
  digits.insert(digits.begin(), static_cast<std::uint8_t>(0x80 | digits.size()));
  return digits;
}

inline Bytes tlv(std::uint8_t tag, const Bytes& content) {
  return cat({{tag}, length_octets(content.size()), content});
}
inline Bytes seq(std::initializer_list<Bytes> items) { return tlv(0x30, cat(items)); }
inline Bytes set_of(std::initializer_list<Bytes> items) { return tlv(0x31, cat(items)); }
inline Bytes ctx0(const Bytes& inner) { return tlv(0xA0, inner); }
inline Bytes octets(const Bytes& b) { return tlv(0x04, b); }
inline Bytes text(std::uint8_t tag, const std::string& s) { return tlv(tag, Bytes(s.begin(), s.end())); }
inline Bytes null_value() { return {0x05, 0x00}; }

// Writes minimal big-endian content. The do-while gives 0 a single zero octet, and a zero is
// prepended when the top bit is set so the value reads as non-negative; for example, 255 becomes
// 02 02 00 FF.
inline Bytes integer(std::uint64_t v) {
  Bytes c;
  do {
    c.insert(c.begin(), static_cast<std::uint8_t>(v & 0xFF));
    v >>= 8;
  } while (v);
  if (c[0] & 0x80) c.insert(c.begin(), 0);
  return tlv(0x02, c);
}

// Encodes base-128 sub-identifiers, most significant group first, with the high bit on all but the
// last. The first two arcs share one sub-identifier, so at least two arcs are needed.
inline Bytes oid(std::initializer_list<std::uint64_t> arcs) {
  std::vector<std::uint64_t> a(arcs);
  Bytes c;
  auto put = [&](std::uint64_t v) {
    Bytes digits{static_cast<std::uint8_t>(v & 0x7F)};
    for (v >>= 7; v; v >>= 7) digits.insert(digits.begin(), static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
    c.insert(c.end(), digits.begin(), digits.end());
  };
  put(a[0] * 40 + a[1]);
  for (std::size_t i = 2; i < a.size(); ++i) put(a[i]);
  return tlv(0x06, c);
}

// Rewrites DER as BER: every constructed element gets an indefinite length,
// and every primitive OCTET STRING (also [0] IMPLICIT) becomes a constructed
// one of `chunk`-octet segments. Contents of octet strings are not entered.
inline void to_ber_into(const std::uint8_t* p, std::size_t n, Bytes& out, std::size_t chunk) {
  // Reads each tag and definite length, in short or long form, straight from the input.
  std::size_t pos = 0;
  while (pos < n) {
    const std::uint8_t tag = p[pos++];
    std::size_t len = p[pos++];
    if (len & 0x80) {
      const std::size_t k = len & 0x7F;
      len = 0;
      for (std::size_t i = 0; i < k; ++i) len = (len << 8) | p[pos++];
    }
    const std::uint8_t* content = p + pos;
    pos += len;
    // Bit 0x20 marks a constructed element; its contents are rewritten recursively between an 0x80
    // length and the end-of-contents pair.
    if (tag & 0x20) {
      out.push_back(tag);
      out.push_back(0x80);
      to_ber_into(content, len, out, chunk);
      out.push_back(0);
      out.push_back(0);
    } else if ((tag == 0x04 || tag == 0x80) && len > chunk) {
      out.push_back(tag | 0x20);
      out.push_back(0x80);
      for (std::size_t off = 0; off < len; off += chunk) {
        const std::size_t m = std::min(chunk, len - off);
        const Bytes seg = octets(Bytes(content + off, content + off + m));
        out.insert(out.end(), seg.begin(), seg.end());
      }
      out.push_back(0);
      out.push_back(0);
    } else {
      const Bytes same = tlv(tag, Bytes(content, content + len));
      out.insert(out.end(), same.begin(), same.end());
    }
  }
}
inline Bytes to_ber(const Bytes& der, std::size_t chunk = 100) {
  Bytes out;
  to_ber_into(der.data(), der.size(), out, chunk);
  return out;
}

// ZELAN_SOURCE_DIR must be defined by the build for this to compile.
inline std::string fixture_path(const std::string& name) {
  return std::string(ZELAN_SOURCE_DIR) + "/tests/fixtures/cert/" + name;
}

// Reads the whole file as raw bytes, with no newline translation.
inline Bytes read_fixture(const std::string& name) {
  std::ifstream in(fixture_path(name), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline const char* const kPassword = "zelan-pass";
inline const char* const kUserId = "A123456789";

}  // namespace certtest
