/*
 * Decodes BER over a byte view. read_header parses the identifier and length octets. read_element
 * turns them into an Element whose content and raw are subspans of the input; for an indefinite
 * length it scans child by child up to the two zero octets. BerReader walks the elements from a
 * position and enters constructed ones as sub-readers, with depth capped at kMaxDepth. Its typed
 * readers check the universal tag and form, then decode integers, OIDs, BMP and IA5 text, and
 * plain or segmented OCTET STRINGs.
 */
#include "lib/ber_reader.h"

#include <limits>

#include "lib/utf8.h"

namespace zelan::p12 {

namespace {

struct Header {
  TagClass cls;
  bool constructed;
  std::uint32_t number;
  bool indefinite;
  std::size_t length;       // definite length
  std::size_t header_size;  // tag and length octets
};

// Reads the tag and length octets at data[0..].
Parsed<Header> read_header(ByteView data) {
  std::size_t pos = 0;
  if (data.empty()) return FormatError::EndOfData;
  const std::uint8_t first = data[pos++];
  Header h{};
  // The top two bits give the class, bit 6 the constructed form and the low five bits the tag
  // number. A value of 0x1F in those five bits escapes to the high form.
  h.cls = static_cast<TagClass>(first >> 6);
  h.constructed = (first & 0x20) != 0;
  std::uint32_t number = first & 0x1F;
  if (number == 0x1F) {
    // High form: base-128 digits, the last without bit 8.
    number = 0;
    for (int digits = 0;; ++digits) {
      if (pos >= data.size()) return FormatError::EndOfData;
      const std::uint8_t b = data[pos++];
      if (digits == 0 && b == 0x80) return FormatError::Invalid;  // padded
      // Before each 7-bit shift the number must fit in 25 bits, which keeps the tag within 32
      // bits. For example, after 1F the digits 81 00 give 1, then 128.
      if (number > (std::numeric_limits<std::uint32_t>::max() >> 7)) return FormatError::Invalid;
      number = (number << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) break;
    }
  }
  h.number = number;
  if (pos >= data.size()) return FormatError::EndOfData;
  const std::uint8_t len = data[pos++];
  if (len < 0x80) {
    h.length = len;
  } else if (len == 0x80) {
    if (!h.constructed) return FormatError::Invalid;
    h.indefinite = true;
  } else if (len == 0xFF) {
    return FormatError::Invalid;
  } else {
    // In the long form, the low seven bits count the big-endian length octets that follow; for
    // example, 82 01 00 gives 256. Leading zero octets are accepted.
    std::size_t n = len & 0x7F;
    std::size_t value = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (pos >= data.size()) return FormatError::EndOfData;
      value = (value << 8) | data[pos++];
      // Any length beyond the buffer is an end of data; stopping here also
      // keeps the shift from overflowing.
      if (value > data.size()) return FormatError::EndOfData;
    }
    h.length = value;
  }
  h.header_size = pos;
  return h;
}

bool is_end_of_contents(ByteView data) {
  return data.size() >= 2 && data[0] == 0 && data[1] == 0;
}

// Reads one element at the start of `data`; `depth` is the nesting level of
// the element itself (an indefinite length is scanned one level deeper).
Parsed<Element> read_element(ByteView data, unsigned depth) {
  if (depth > BerReader::kMaxDepth) return FormatError::NestingTooDeep;
  P12_TRY(Header h, read_header(data));
  // Tag 0 of the universal class is end-of-contents, never an element.
  if (h.cls == TagClass::Universal && h.number == 0) return FormatError::Invalid;
  Element e;
  e.cls = h.cls;
  e.constructed = h.constructed;
  e.number = h.number;
  if (!h.indefinite) {
    // This is written as a subtraction so that header_size + length cannot overflow. header_size
    // never exceeds data.size(), because read_header consumed those octets.
    if (h.length > data.size() - h.header_size) return FormatError::EndOfData;
    e.content = data.subspan(h.header_size, h.length);
    e.raw = data.subspan(0, h.header_size + h.length);
    return e;
  }
  std::size_t pos = h.header_size;
  for (;;) {
    ByteView rest = data.subspan(pos);
    if (rest.empty()) return FormatError::EndOfData;
    if (is_end_of_contents(rest)) break;
    P12_TRY(Element child, read_element(rest, depth + 1));
    pos += child.raw.size();
  }
  // content leaves out the end-of-contents octets and raw keeps them. For 30 80 05 00 00 00,
  // content is 05 00 and raw is all six octets.
  e.content = data.subspan(h.header_size, pos - h.header_size);
  e.raw = data.subspan(0, pos + 2);
  return e;
}

}  // namespace

Parsed<std::uint64_t> decode_uint64(ByteView c) {
  if (c.empty()) return FormatError::Invalid;
  if (c[0] & 0x80) return FormatError::IntegerOutOfRange;  // negative
  // A leading zero octet is allowed only when it clears the sign bit: 00 80 gives 128, while 00 7F
  // is Invalid. The nine octets 00 FF ... FF still give 2^64-1.
  if (c.size() > 1 && c[0] == 0) {
    if ((c[1] & 0x80) == 0) return FormatError::Invalid;  // zero octet not needed for the sign
    c = c.subspan(1);
  }
  if (c.size() > 8) return FormatError::IntegerOutOfRange;
  std::uint64_t v = 0;
  for (std::uint8_t b : c) v = (v << 8) | b;
  return v;
}

Parsed<Oid> decode_oid(ByteView c) {
  if (c.empty()) return FormatError::Invalid;
  Oid arcs;
  std::size_t pos = 0;
  bool first = true;
  while (pos < c.size()) {
    if (c[pos] == 0x80) return FormatError::Invalid;  // padded sub-identifier
    std::uint64_t v = 0;
    for (;;) {
      if (pos >= c.size()) return FormatError::Invalid;  // last octet has bit 8 set
      const std::uint8_t b = c[pos++];
      if (v > (std::numeric_limits<std::uint64_t>::max() >> 7)) return FormatError::Invalid;
      v = (v << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) break;
    }
    if (first) {
      // The first sub-identifier packs two arcs as 40*X+Y, with X capped at 2. For example, 42
      // gives 1.2 and 85 gives 2.5.
      const std::uint64_t top = v < 40 ? 0 : (v < 80 ? 1 : 2);
      arcs.push_back(top);
      arcs.push_back(v - 40 * top);
      first = false;
    } else {
      arcs.push_back(v);
    }
  }
  return arcs;
}

Parsed<std::string> decode_bmp(ByteView c) {
  if (c.size() % 2 != 0) return FormatError::Invalid;
  std::string out;
  const std::size_t units = c.size() / 2;
  auto unit = [&](std::size_t i) { return static_cast<std::uint32_t>((c[2 * i] << 8) | c[2 * i + 1]); };
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t u = unit(i);
    // A high surrogate followed by a low one is combined; for example, D83D DE00 gives U+1F600. A
    // surrogate left unpaired becomes U+FFFD.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const std::uint32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  return out;
}

Parsed<Element> BerReader::peek() const {
  if (at_end()) return FormatError::EndOfData;
  // The element is read at the reader's own depth, so nesting is counted from where this reader
  // sits.
  return read_element(data_.subspan(pos_), depth_);
}

Parsed<Element> BerReader::next() {
  P12_TRY(Element e, peek());
  // Advances by the whole raw size, including the end-of-contents octets of an indefinite element.
  pos_ += e.raw.size();
  return e;
}

bool BerReader::next_is(TagClass cls, std::uint32_t number) const {
  if (at_end()) return false;
  // Looks only at the header. A malformed header gives false rather than an error, and the next
  // read or finish then reports it.
  auto h = read_header(data_.subspan(pos_));
  return h.ok() && h.value().cls == cls && h.value().number == number;
}

Parsed<Unit> BerReader::finish() const {
  if (!at_end()) return FormatError::DataLeftOver;
  return Unit{};
}

Parsed<BerReader> BerReader::enter(const Element& e) const {
  if (!e.constructed) return FormatError::Invalid;
  // The sub-reader spans only the content, one level deeper. A nested element past kMaxDepth
  // therefore fails with NestingTooDeep.
  if (depth_ + 1 > kMaxDepth) return FormatError::NestingTooDeep;
  return BerReader(e.content, depth_ + 1);
}

Parsed<BerReader> BerReader::sequence() {
  // The element is consumed before its tag is checked, so on Invalid the reader has already moved
  // past it.
  P12_TRY(Element e, next());
  if (!e.is_universal(tag::kSequence)) return FormatError::Invalid;
  return enter(e);
}

Parsed<BerReader> BerReader::set() {
  P12_TRY(Element e, next());
  if (!e.is_universal(tag::kSet)) return FormatError::Invalid;
  return enter(e);
}

Parsed<BerReader> BerReader::explicit_tag(std::uint32_t n) {
  P12_TRY(Element e, next());
  if (!e.is(TagClass::Context, n)) return FormatError::Invalid;
  return enter(e);
}

namespace {
// Reads a primitive element of a universal tag and hands back its contents.
Parsed<ByteView> primitive(BerReader& r, std::uint32_t number) {
  P12_TRY(Element e, r.next());
  if (!e.is_universal(number) || e.constructed) return FormatError::Invalid;
  return e.content;
}
}  // namespace

Parsed<std::uint64_t> BerReader::uint64() {
  P12_TRY(ByteView c, primitive(*this, tag::kInteger));
  return decode_uint64(c);
}

Parsed<Oid> BerReader::oid() {
  P12_TRY(ByteView c, primitive(*this, tag::kOid));
  return decode_oid(c);
}

Parsed<Unit> BerReader::null() {
  P12_TRY(ByteView c, primitive(*this, tag::kNull));
  if (!c.empty()) return FormatError::Invalid;
  return Unit{};
}

Parsed<std::string> BerReader::bmp_string() {
  P12_TRY(ByteView c, primitive(*this, tag::kBmpString));
  return decode_bmp(c);
}

Parsed<std::string> BerReader::ia5_string() {
  P12_TRY(ByteView c, primitive(*this, tag::kIa5String));
  // Only 7-bit bytes are accepted, and the text is kept byte for byte.
  for (std::uint8_t b : c) {
    if (b >= 0x80) return FormatError::Invalid;
  }
  return std::string(c.begin(), c.end());
}

Parsed<Bytes> BerReader::octet_string() {
  P12_TRY(Element e, next());
  if (!e.is_universal(tag::kOctetString)) return FormatError::Invalid;
  return octets_of(e);
}

Parsed<Bytes> BerReader::octets_of(const Element& e) const {
  // A constructed OCTET STRING is joined from its nested OCTET STRING segments, and each segment
  // may itself be segmented. enter bounds that recursion.
  if (!e.constructed) return Bytes(e.content.begin(), e.content.end());
  P12_TRY(BerReader segments, enter(e));
  Bytes out;
  while (!segments.at_end()) {
    P12_TRY(Bytes part, segments.octet_string());
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

std::string oid_text(const Oid& oid) {
  std::string out;
  for (std::size_t i = 0; i < oid.size(); ++i) {
    // Builds dotted decimal; for example, {1, 2, 840} gives "1.2.840".
    if (i) out.push_back('.');
    out += std::to_string(oid[i]);
  }
  return out;
}

}  // namespace zelan::p12
