// A reader of X.690 encodings by the Basic Encoding Rules (DER is a subset).
//
// Accepted: low- and high-form tags; definite lengths in short or long form
// (long forms need not be minimal); indefinite lengths on constructed
// elements, closed by end-of-contents; constructed OCTET STRINGs, whose
// segments are joined in order. Every length is checked against its buffer
// and nesting is bounded by `kMaxDepth`; any fault is a FormatError, never
// a read outside the input.
//
// Spans handed out by the reader point into the caller's buffer, which must
// outlive them.
//
// Thread rules: a reader is a plain value over read-only data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "lib/oid.h"
#include "lib/parsed.h"
#include "lib/secure_bytes.h"

namespace zelan::p12 {

using ByteView = std::span<const std::uint8_t>;

enum class TagClass : std::uint8_t { Universal = 0, Application = 1, Context = 2, Private = 3 };

namespace tag {
inline constexpr std::uint32_t kInteger = 2;
inline constexpr std::uint32_t kOctetString = 4;
inline constexpr std::uint32_t kNull = 5;
inline constexpr std::uint32_t kOid = 6;
inline constexpr std::uint32_t kUtf8String = 12;
inline constexpr std::uint32_t kSequence = 16;
inline constexpr std::uint32_t kSet = 17;
inline constexpr std::uint32_t kPrintableString = 19;
inline constexpr std::uint32_t kTeletexString = 20;
inline constexpr std::uint32_t kIa5String = 22;
inline constexpr std::uint32_t kBmpString = 30;
}  // namespace tag

// One element as found in the input.
struct Element {
  TagClass cls = TagClass::Universal;
  bool constructed = false;
  std::uint32_t number = 0;
  ByteView content;  // contents octets (without the end-of-contents of an indefinite length)
  ByteView raw;      // the whole encoding: tag, length, contents (and end-of-contents)

  bool is(TagClass c, std::uint32_t n) const { return cls == c && number == n; }
  bool is_universal(std::uint32_t n) const { return is(TagClass::Universal, n); }
};

class BerReader {
 public:
  static constexpr unsigned kMaxDepth = 32;

  explicit BerReader(ByteView data, unsigned depth = 0) : data_(data), depth_(depth) {}

  bool at_end() const { return pos_ >= data_.size(); }
  unsigned depth() const { return depth_; }

  // The next element, without moving on.
  Parsed<Element> peek() const;
  // The next element; moves past it.
  Parsed<Element> next();
  // True when an element follows and has this tag (any form).
  bool next_is(TagClass cls, std::uint32_t number) const;
  // DataLeftOver unless every octet has been read.
  Parsed<Unit> finish() const;

  // A reader over the contents of a constructed element, one level deeper.
  Parsed<BerReader> enter(const Element& element) const;

  // Typed reads of the next element. Each checks the tag (and form).
  Parsed<BerReader> sequence();                    // SEQUENCE, entered
  Parsed<BerReader> set();                         // SET / SET OF, entered
  Parsed<BerReader> explicit_tag(std::uint32_t n);  // [n] EXPLICIT, entered
  Parsed<std::uint64_t> uint64();                  // INTEGER as unsigned 64-bit
  Parsed<Oid> oid();                               // OBJECT IDENTIFIER
  Parsed<Bytes> octet_string();                    // OCTET STRING, primitive or constructed
  Parsed<Unit> null();                             // NULL
  Parsed<std::string> bmp_string();                // BMPString as UTF-8
  Parsed<std::string> ia5_string();                // IA5String (octets below 0x80)

  // The octets of an element read as an OCTET STRING whatever its own tag
  // (for IMPLICIT tagging): its contents when primitive, its joined
  // OCTET STRING segments when constructed.
  Parsed<Bytes> octets_of(const Element& element) const;

 private:
  ByteView data_;
  std::size_t pos_ = 0;
  unsigned depth_ = 0;
};

// Decoding of primitive contents (shared with other DER readers).
Parsed<std::uint64_t> decode_uint64(ByteView content);
Parsed<Oid> decode_oid(ByteView content);
// UTF-16 big-endian to UTF-8; an odd length fails; an unpaired surrogate
// becomes U+FFFD.
Parsed<std::string> decode_bmp(ByteView content);

}  // namespace zelan::p12
