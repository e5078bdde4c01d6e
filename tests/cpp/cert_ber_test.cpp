// The BER reader and the algorithm-identifier reader.
#include <gtest/gtest.h>

#include "cert_der_builder.h"
#include "lib/algorithm.h"
#include "lib/ber_reader.h"

namespace zelan::p12 {
namespace {

using certtest::Bytes;
using certtest::integer;
using certtest::octets;
using certtest::oid;
using certtest::seq;

// Reads one INTEGER from the start of der as an unsigned 64-bit value.
Parsed<std::uint64_t> read_int(const Bytes& der) {
  BerReader r(der);
  return r.uint64();
}

TEST(CertBer, IntegersAreUnsigned64BitWithMinimalSign) {
  struct Case {
    Bytes der;
    std::optional<std::uint64_t> value;
    FormatError error = FormatError::Invalid;
  };
  // Nine content bytes are accepted only when the first is a sign zero. A set top bit is negative
  // and out of range, a zero before a byte below 0x80 is not minimal, and a length past the data
  // is EndOfData.
  const Case cases[] = {
      {{0x02, 0x01, 0x00}, 0},
      {{0x02, 0x02, 0x00, 0xFF}, 255},
      {{0x02, 0x09, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, UINT64_MAX},
      {{0x02, 0x09, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt, FormatError::IntegerOutOfRange},
      {{0x02, 0x01, 0x80}, std::nullopt, FormatError::IntegerOutOfRange},  // negative
      {{0x02, 0x02, 0x00, 0x01}, std::nullopt, FormatError::Invalid},      // needless zero
      {{0x02, 0x00}, std::nullopt, FormatError::Invalid},
      {{0x02, 0x03, 0x01}, std::nullopt, FormatError::EndOfData},
      {{0x04, 0x01, 0x01}, std::nullopt, FormatError::Invalid},  // wrong tag
  };
  for (const auto& c : cases) {
    auto r = read_int(c.der);
    ASSERT_EQ(r.ok(), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(r.value(), *c.value);
    } else {
      EXPECT_EQ(r.error(), c.error);
    }
  }
}

TEST(CertBer, ObjectIdentifiersDecodeToArcs) {
  // The first two arcs are packed as 2 * 40 + 16 = 96 in one octet, and 840 needs two base-128
  // octets.
  const Bytes der = oid({2, 16, 840, 1, 101, 3, 4, 1, 42});
  BerReader r(der);
  auto o = r.oid();
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(o.value(), oids::kAes256Cbc.get());
  EXPECT_EQ(oid_text(o.value()), "2.16.840.1.101.3.4.1.42");
  // A sub-identifier that never ends, and one padded with 0x80.
  for (const Bytes& bad : {Bytes{0x06, 0x02, 0x2A, 0x86}, Bytes{0x06, 0x02, 0x80, 0x01}, Bytes{0x06, 0x00}}) {
    BerReader b(bad);
    EXPECT_FALSE(b.oid().ok());
  }
}

TEST(CertBer, IndefiniteLengthsAndConstructedOctetStringsReadLikeDer) {
  const Bytes der = seq({octets({1, 2, 3, 4, 5}), integer(7)});
  // With 2-octet chunks, the five-octet string becomes segments of 2, 2 and 1 inside an
  // indefinite-length constructed string, and the SEQUENCE gets an indefinite length too.
  const Bytes ber = certtest::to_ber(der, 2);
  ASSERT_NE(der, ber);
  for (const Bytes& input : {der, ber}) {
    BerReader top(input);
    auto s = top.sequence();
    ASSERT_TRUE(s.ok());
    auto o = s.value().octet_string();
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(o.value(), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(s.value().uint64().value(), 7u);
    // finish on both the inner and the outer reader is expected to succeed once every element has
    // been read.
    EXPECT_TRUE(s.value().finish().ok());
    EXPECT_TRUE(top.finish().ok());
  }
  // Long-form lengths need not be minimal.
  const Bytes long_der{0x04, 0x82, 0x00, 0x02, 0xAA, 0xBB};
  // 0x82 announces two length octets, 0x00 0x02, with a needless leading zero that the reader
  // still takes.
  BerReader long_form(long_der);
  EXPECT_EQ(long_form.octet_string().value(), (Bytes{0xAA, 0xBB}));
}

TEST(CertBer, LengthsBeyondTheBufferAndMissingEndOfContentsAreEndOfData) {
  // Each input claims more than it holds: a length of 5 with two octets left, a four-octet length
  // of 0xFFFFFFFF, nine length octets, and an indefinite length that is never closed.
  const Bytes cases[] = {
      {0x30, 0x05, 0x02, 0x01},                          // definite, too long
      {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF},              // huge long form
      {0x30, 0x89, 1, 2, 3, 4, 5, 6, 7, 8, 9},           // more length octets than fit
      {0x30, 0x80, 0x02, 0x01, 0x00},                    // no end-of-contents
      {0x30},                                            // no length
  };
  for (const Bytes& c : cases) {
    BerReader r(c);
    auto e = r.next();
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error(), FormatError::EndOfData);
  }
  // On a primitive OCTET STRING, an indefinite length is Invalid rather than EndOfData.
  const Bytes indefinite_der{0x04, 0x80, 0x00, 0x00};
  BerReader primitive_indefinite(indefinite_der);
  EXPECT_EQ(primitive_indefinite.next().error(), FormatError::Invalid);
}

TEST(CertBer, NestingIsBounded) {
  // 200 nested indefinite SEQUENCEs: refused, not a stack overflow.
  Bytes deep;
  // Two hundred 0x30 0x80 openers followed by two hundred end-of-contents pairs make a well-formed
  // but deep element, which a single next() must refuse.
  for (int i = 0; i < 200; ++i) deep.insert(deep.end(), {0x30, 0x80});
  for (int i = 0; i < 200; ++i) deep.insert(deep.end(), {0x00, 0x00});
  BerReader r(deep);
  EXPECT_EQ(r.next().error(), FormatError::NestingTooDeep);

  // The same depth with definite lengths, entered level by level.
  Bytes nested = integer(1);
  for (int i = 0; i < 200; ++i) nested = seq({nested});
  BerReader outer(nested);
  auto level = outer.sequence();
  int entered = 1;
  // Descends one SEQUENCE per step until the INTEGER is next or a level fails. The depth limit
  // must stop it first, after at most kMaxDepth + 1 levels.
  while (level.ok() && !level.value().next_is(TagClass::Universal, tag::kInteger)) {
    level = level.value().sequence();
    ++entered;
  }
  ASSERT_FALSE(level.ok());
  EXPECT_EQ(level.error(), FormatError::NestingTooDeep);
  EXPECT_LE(entered, static_cast<int>(BerReader::kMaxDepth) + 1);
}

TEST(CertBer, BmpStringsDecodeAsUtf16BigEndian) {
  // Each pair of bytes is a big-endian UTF-16 unit. A surrogate pair becomes one four-byte UTF-8
  // sequence, a lone high surrogate becomes U+FFFD, and an odd byte count fails.
  EXPECT_EQ(decode_bmp(Bytes{0x00, 'A', 0x4E, 0x2D}).value(), "A\xE4\xB8\xAD");
  EXPECT_EQ(decode_bmp(Bytes{0xD8, 0x3D, 0xDE, 0x00}).value(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(decode_bmp(Bytes{0xD8, 0x3D, 0x00, 'A'}).value(), "\xEF\xBF\xBD" "A");  // unpaired
  EXPECT_FALSE(decode_bmp(Bytes{0x00, 'A', 0x00}).ok());
}

Parsed<AlgorithmIdentifier> read_alg(const Bytes& der) {
  BerReader r(der);
  return read_algorithm_identifier(r);
}

// Wraps the given KDF parameters and cipher identifier into the PBES2 shape: an outer identifier
// whose parameters hold a KDF identifier and a cipher identifier, with the IV as its OCTET STRING.
Bytes pbes2(const Bytes& kdf_params, const Bytes& cipher_oid, const Bytes& iv) {
  return seq({oid({1, 2, 840, 113549, 1, 5, 13}),
              seq({seq({oid({1, 2, 840, 113549, 1, 5, 12}), kdf_params}), seq({cipher_oid, octets(iv)})})});
}
// These are the same arcs as oids::kAes256Cbc in the OID test.
const Bytes kAes256 = oid({2, 16, 840, 1, 101, 3, 4, 1, 42});

TEST(CertBer, AlgorithmIdentifiersByKind) {
  auto sha1 = read_alg(seq({oid({1, 3, 14, 3, 2, 26}), certtest::null_value()}));
  ASSERT_TRUE(sha1.ok());
  EXPECT_TRUE(std::holds_alternative<AlgSha1>(sha1.value().kind));
  // The same identifier with an INTEGER in place of the NULL parameters is refused.
  EXPECT_FALSE(read_alg(seq({oid({1, 3, 14, 3, 2, 26}), integer(1)})).ok());

  auto rc2 = read_alg(seq({oid({1, 2, 840, 113549, 1, 12, 1, 6}), seq({octets({1, 2}), integer(2048)})}));
  ASSERT_TRUE(rc2.ok());
  const auto& p = std::get<AlgPbeWithSha40BitRc2Cbc>(rc2.value().kind).params;
  EXPECT_EQ(p.salt, (Bytes{1, 2}));
  EXPECT_EQ(p.iterations, 2048u);

  // PBES2: prf absent means HMAC-SHA1; keyLength is read and kept.
  auto no_prf = read_alg(pbes2(seq({octets({9}), integer(5), integer(16)}), kAes256, Bytes(16, 0)));
  ASSERT_TRUE(no_prf.ok());
  const auto& kdf = std::get<AlgPbes2>(no_prf.value().kind).params.kdf;
  EXPECT_TRUE(std::holds_alternative<AlgHmacWithSha1>(kdf.prf->kind));
  EXPECT_EQ(kdf.key_length, 16u);
  // A copy owns its prf.
  AlgorithmIdentifier copy = no_prf.value();
  EXPECT_TRUE(std::holds_alternative<AlgHmacWithSha1>(std::get<AlgPbes2>(copy.kind).params.kdf.prf->kind));

  // hmacWithSHA1 written out reads as Other (and so never decrypts).
  auto explicit_sha1 = read_alg(pbes2(seq({octets({9}), integer(5), seq({oid({1, 2, 840, 113549, 2, 7}), certtest::null_value()})}), kAes256, Bytes(16, 0)));
  ASSERT_TRUE(explicit_sha1.ok());
  EXPECT_TRUE(std::holds_alternative<AlgOther>(std::get<AlgPbes2>(explicit_sha1.value().kind).params.kdf.prf->kind));

  // Unknown algorithms keep their parameters raw.
  auto other = read_alg(seq({oid({1, 2, 840, 113549, 1, 12, 1, 1}), seq({octets({1}), integer(1)})}));
  ASSERT_TRUE(other.ok());
  // The raw parameters are the full encoded SEQUENCE, compared against a fresh encoding of it.
  EXPECT_EQ(std::get<AlgOther>(other.value().kind).parameters, seq({octets({1}), integer(1)}));
}

TEST(CertBer, Pbes2WithAnotherKdfOrCipherFailsAtReading) {
  // Not PBKDF2.
  Bytes scrypt = seq({oid({1, 2, 840, 113549, 1, 5, 13}),
                      seq({seq({oid({1, 3, 6, 1, 4, 1, 11591, 4, 11}), seq({octets({9}), integer(5)})}),
                           seq({kAes256, octets(Bytes(16, 0))})})});
  EXPECT_FALSE(read_alg(scrypt).ok());
  // Not AES-CBC (DES-EDE3-CBC).
  EXPECT_FALSE(read_alg(pbes2(seq({octets({9}), integer(5)}), oid({1, 2, 840, 113549, 3, 7}), Bytes(8, 0))).ok());
  // Salt as otherSource (a SEQUENCE).
  EXPECT_FALSE(read_alg(pbes2(seq({seq({oid({1, 2, 3})}), integer(5)}), kAes256, Bytes(16, 0))).ok());
  // Left-over element.
  EXPECT_EQ(read_alg(seq({oid({1, 3, 14, 3, 2, 26}), certtest::null_value(), certtest::null_value()})).error(),
            FormatError::DataLeftOver);
}

}  // namespace
}  // namespace zelan::p12
