/*
 * Turns one AlgorithmIdentifier element into a tagged variant, choosing the parameter reader by
 * its OID. The two PKCS#12 schemes take a salt and iteration count; PBES2 takes PBKDF2 settings
 * plus an AES-CBC cipher; SHA-1 and HMAC-SHA256 take nothing or NULL; any other OID keeps its raw
 * parameter element. Each reader enters one SEQUENCE, reads its fields in a fixed order and calls
 * finish, so a trailing element fails with DataLeftOver. PBKDF2's prf recurses into
 * read_algorithm_identifier, and the BerReader nesting cap bounds that recursion.
 */
#include "lib/algorithm.h"

namespace zelan::p12 {

namespace {

Parsed<Pkcs12PbeParams> read_pkcs12_pbe_params(BerReader& outer) {
  P12_TRY(BerReader r, outer.sequence());
  Pkcs12PbeParams p;
  P12_TRY(p.salt, r.octet_string());
  P12_TRY(p.iterations, r.uint64());
  P12_CHECK(r.finish());
  return p;
}

Parsed<Pbkdf2Params> read_pbkdf2(BerReader& outer) {
  P12_TRY(BerReader kdf, outer.sequence());
  P12_TRY(Oid id, kdf.oid());
  if (id != oids::kPbkdf2.get()) return FormatError::Invalid;
  P12_TRY(BerReader r, kdf.sequence());
  // This is checked before the parameters are read. The PBKDF2 element must hold only the OID and
  // one parameter SEQUENCE.
  P12_CHECK(kdf.finish());
  // The salt must be the specified OCTET STRING (not otherSource).
  P12_TRY(Bytes salt, r.octet_string());
  P12_TRY(std::uint64_t iterations, r.uint64());
  std::optional<std::uint64_t> key_length;
  // keyLength and prf are both optional, and only the next tag tells them apart. An INTEGER is the
  // key length and a SEQUENCE is the prf.
  if (r.next_is(TagClass::Universal, tag::kInteger)) {
    P12_TRY(key_length, r.uint64());
  }
  AlgorithmIdentifier prf{AlgHmacWithSha1{}};
  if (r.next_is(TagClass::Universal, tag::kSequence)) {
    P12_TRY(prf, read_algorithm_identifier(r));
  }
  P12_CHECK(r.finish());
  return Pbkdf2Params{std::move(salt), iterations, key_length, Boxed<AlgorithmIdentifier>(std::move(prf))};
}

Parsed<Pbes2Encryption> read_pbes2_encryption(BerReader& outer) {
  P12_TRY(BerReader r, outer.sequence());
  P12_TRY(Oid id, r.oid());
  P12_TRY(Bytes iv, r.octet_string());
  P12_CHECK(r.finish());
  Pbes2Encryption enc;
  enc.iv = std::move(iv);
  if (id == oids::kAes128Cbc.get()) {
    enc.cipher = Pbes2Cipher::Aes128Cbc;
  } else if (id == oids::kAes192Cbc.get()) {
    enc.cipher = Pbes2Cipher::Aes192Cbc;
  } else if (id == oids::kAes256Cbc.get()) {
    enc.cipher = Pbes2Cipher::Aes256Cbc;
  } else {
    return FormatError::Invalid;
  }
  return enc;
}

Parsed<Pbes2Params> read_pbes2_params(BerReader& outer) {
  P12_TRY(BerReader r, outer.sequence());
  P12_TRY(Pbkdf2Params kdf, read_pbkdf2(r));
  P12_TRY(Pbes2Encryption enc, read_pbes2_encryption(r));
  P12_CHECK(r.finish());
  return Pbes2Params{std::move(kdf), std::move(enc)};
}

}  // namespace

Parsed<AlgorithmIdentifier> read_algorithm_identifier(BerReader& outer) {
  P12_TRY(BerReader r, outer.sequence());
  P12_TRY(Oid id, r.oid());
  AlgorithmIdentifier alg{AlgSha1{}};
  if (id == oids::kSha1.get() || id == oids::kHmacWithSha256.get()) {
    // The parameters may be absent or NULL. Any other element makes null() fail.
    if (!r.at_end()) P12_CHECK(r.null());
    if (id == oids::kHmacWithSha256.get()) alg.kind = AlgHmacWithSha256{};
  } else if (id == oids::kPbeWithSha40BitRc2Cbc.get()) {
    P12_TRY(Pkcs12PbeParams p, read_pkcs12_pbe_params(r));
    alg.kind = AlgPbeWithSha40BitRc2Cbc{std::move(p)};
  } else if (id == oids::kPbeWithSha3KeyTripleDesCbc.get()) {
    P12_TRY(Pkcs12PbeParams p, read_pkcs12_pbe_params(r));
    alg.kind = AlgPbeWithSha3KeyTripleDesCbc{std::move(p)};
  } else if (id == oids::kPbes2.get()) {
    P12_TRY(Pbes2Params p, read_pbes2_params(r));
    alg.kind = AlgPbes2{std::move(p)};
  } else {
    AlgOther other{std::move(id), std::nullopt};
    if (!r.at_end()) {
      P12_TRY(Element params, r.next());
      // raw keeps the tag and length octets, so the stored bytes are the whole parameter element.
      other.parameters = Bytes(params.raw.begin(), params.raw.end());
    }
    alg.kind = std::move(other);
  }
  P12_CHECK(r.finish());
  return alg;
}

}  // namespace zelan::p12
