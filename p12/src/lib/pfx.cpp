/*
 * Reads a PFX into its parts and walks its bags. parse_pfx checks the outer SEQUENCE (version,
 * authSafe ContentInfo, optional MacData) and keeps the contents still encoded or encrypted.
 * visit_safe_bags takes the authSafe octets, reads them as a SEQUENCE OF ContentInfo and decrypts
 * each content in order under one KdfBudget. It parses each result as a SEQUENCE OF SafeBag and
 * hands those bags to a callback that can stop the walk. Each level ends with finish(), so data
 * left over at any level is an error.
 */
#include "lib/pfx.h"

#include "lib/kdf.h"
#include "lib/pbe.h"

namespace zelan::p12 {

namespace {

Parsed<std::uint8_t> read_version(BerReader& r) {
  P12_TRY(std::uint64_t v, r.uint64());
  // Versions above 255 are IntegerOutOfRange.
  if (v > 255) return FormatError::IntegerOutOfRange;
  return static_cast<std::uint8_t>(v);
}

// EncryptedData ::= SEQUENCE { version, EncryptedContentInfo } and nothing
// else (unprotected attributes fail).
Parsed<EncryptedContentInfo> read_encrypted_data(BerReader& outer) {
  P12_TRY(BerReader r, outer.sequence());
  P12_CHECK(read_version(r));
  P12_TRY(BerReader eci, r.sequence());
  // Nothing may follow the EncryptedContentInfo, so unprotected attributes fail with DataLeftOver.
  P12_CHECK(r.finish());
  P12_CHECK(eci.oid());  // content type, not kept
  P12_TRY(AlgorithmIdentifier alg, read_algorithm_identifier(eci));
  // The encrypted content is [0] IMPLICIT and required here; octets_of joins its segments when it
  // is constructed.
  P12_TRY(Element content, eci.next());
  if (!content.is(TagClass::Context, 0)) return FormatError::Invalid;
  P12_TRY(Bytes octets, eci.octets_of(content));
  P12_CHECK(eci.finish());
  return EncryptedContentInfo{std::move(alg), std::move(octets)};
}

// SEQUENCE { type OBJECT IDENTIFIER, value [0] EXPLICIT, ... } (ContentInfo,
// CertBag, SafeBag): the type, a reader on the [0]'s contents and one on
// what follows the [0] in the SEQUENCE.
struct TypedValue {
  Oid type;
  BerReader value;
  BerReader rest;
};

Parsed<TypedValue> read_typed_value(BerReader& outer) {
  P12_TRY(BerReader r, outer.sequence());
  P12_TRY(Oid type, r.oid());
  P12_TRY(BerReader value, r.explicit_tag(0));
  // The SEQUENCE is returned unfinished in rest, so each caller decides what may follow the [0]:
  // nothing for ContentInfo and CertBag, an optional attribute SET for SafeBag.
  return TypedValue{std::move(type), value, r};
}

Parsed<ContentInfo> read_content_info(BerReader& outer) {
  P12_TRY(TypedValue typed, read_typed_value(outer));
  P12_CHECK(typed.rest.finish());
  Oid& type = typed.type;
  BerReader& inner = typed.value;
  ContentInfo result;
  if (type == oids::kData.get()) {
    P12_TRY(Bytes octets, inner.octet_string());
    result = ContentData{std::move(octets)};
  } else if (type == oids::kEncryptedData.get()) {
    P12_TRY(EncryptedContentInfo eci, read_encrypted_data(inner));
    result = std::move(eci);
  } else {
    // Any other content type keeps the whole encoding of the single element inside [0]; the finish
    // below rejects a second element.
    P12_TRY(Element e, inner.next());
    result = ContentOther{std::move(type), Bytes(e.raw.begin(), e.raw.end())};
  }
  P12_CHECK(inner.finish());
  return result;
}

Parsed<MacData> read_mac_data(BerReader& outer) {
  P12_TRY(BerReader r, outer.sequence());
  MacData mac;
  {
    P12_TRY(BerReader digest_info, r.sequence());
    P12_TRY(mac.mac.algorithm, read_algorithm_identifier(digest_info));
    P12_TRY(mac.mac.digest, digest_info.octet_string());
    P12_CHECK(digest_info.finish());
  }
  P12_TRY(mac.salt, r.octet_string());
  if (r.next_is(TagClass::Universal, tag::kInteger)) {
    P12_TRY(std::uint64_t iterations, r.uint64());
    // A count that does not fit 32 bits is kept as 1.
    mac.iterations = iterations > 0xFFFFFFFFu ? 1 : static_cast<std::uint32_t>(iterations);
  }
  P12_CHECK(r.finish());
  return mac;
}

// The content octets of one ContentInfo: plain data as it is, encrypted data
// decrypted with the password; anything else, or a failed decryption, is
// Invalid.
Parsed<SecretBytes> content_octets(const ContentInfo& info, ByteView bmp, KdfBudget& budget) {
  if (auto* data = std::get_if<ContentData>(&info)) {
    // Plain data is copied into SecretBytes so that both branches return the same owned buffer
    // type.
    return SecretBytes(data->octets.begin(), data->octets.end());
  }
  if (auto* enc = std::get_if<EncryptedContentInfo>(&info)) {
    // Each encrypted content is charged to the shared budget; a wrong password shows up here as
    // Invalid.
    auto plain = pbe_decrypt(enc->algorithm, enc->encrypted_content, bmp, &budget);
    if (!plain) return FormatError::Invalid;
    return std::move(*plain);
  }
  return FormatError::Invalid;
}

// The last value of a SET OF, read by `read_one`; an empty set fails.
template <class T, class ReadOne>
Parsed<T> last_value(BerReader& values, ReadOne read_one) {
  std::optional<T> last;
  while (!values.at_end()) {
    // Every value must still parse, and a later value replaces an earlier one, so a SET of "a"
    // then "b" gives "b".
    P12_TRY(last, read_one(values));
  }
  if (!last) return FormatError::Invalid;
  return std::move(*last);
}

Parsed<BagAttribute> read_attribute(BerReader& outer) {
  P12_TRY(BerReader r, outer.sequence());
  P12_TRY(Oid type, r.oid());
  P12_TRY(BerReader values, r.set());
  P12_CHECK(r.finish());
  if (type == oids::kFriendlyName.get()) {
    P12_TRY(std::string name, last_value<std::string>(values, [](BerReader& v) { return v.bmp_string(); }));
    return BagAttribute(AttrFriendlyName{std::move(name)});
  }
  if (type == oids::kLocalKeyId.get()) {
    P12_TRY(Bytes id, last_value<Bytes>(values, [](BerReader& v) { return v.octet_string(); }));
    return BagAttribute(AttrLocalKeyId{std::move(id)});
  }
  // Unknown attribute types keep each value's full encoding, in order; an empty SET gives no
  // values.
  AttrOther other{std::move(type), {}};
  while (!values.at_end()) {
    P12_TRY(Element e, values.next());
    other.values.emplace_back(e.raw.begin(), e.raw.end());
  }
  return BagAttribute(std::move(other));
}

Parsed<CertBag> read_cert_bag(BerReader& outer) {
  P12_TRY(TypedValue typed, read_typed_value(outer));
  P12_CHECK(typed.rest.finish());
  const Oid& cert_id = typed.type;
  BerReader& value = typed.value;
  CertBag bag;
  if (cert_id == oids::kX509Certificate.get()) {
    P12_TRY(Bytes der, value.octet_string());
    bag = CertX509{std::move(der)};
  } else if (cert_id == oids::kSdsiCertificate.get()) {
    P12_TRY(std::string text, value.ia5_string());
    bag = CertSdsi{std::move(text)};
  } else {
    // Unknown certificate types fail, unlike unknown content or bag types, which are kept raw.
    return FormatError::Invalid;
  }
  P12_CHECK(value.finish());
  return bag;
}

Parsed<SafeBag> read_safe_bag(BerReader& outer) {
  P12_TRY(TypedValue typed, read_typed_value(outer));
  Oid& bag_id = typed.type;
  BerReader& value = typed.value;
  BerReader& r = typed.rest;
  SafeBag bag;
  if (bag_id == oids::kShroudedKeyBag.get()) {
    P12_TRY(BerReader epki, value.sequence());
    EncryptedPrivateKeyInfo key;
    P12_TRY(key.algorithm, read_algorithm_identifier(epki));
    P12_TRY(key.encrypted_data, epki.octet_string());
    P12_CHECK(epki.finish());
    bag.content = std::move(key);
  } else if (bag_id == oids::kCertBag.get()) {
    P12_TRY(CertBag cert, read_cert_bag(value));
    bag.content = std::move(cert);
  } else {
    // Unknown bag types keep the raw encoding of the one element inside [0].
    P12_TRY(Element e, value.next());
    bag.content = BagOther{std::move(bag_id), Bytes(e.raw.begin(), e.raw.end())};
  }
  P12_CHECK(value.finish());
  // Attributes are optional and an empty SET adds none; anything else after the value fails at
  // finish.
  if (r.next_is(TagClass::Universal, tag::kSet)) {
    P12_TRY(BerReader attrs, r.set());
    while (!attrs.at_end()) {
      P12_TRY(BagAttribute attr, read_attribute(attrs));
      bag.attributes.push_back(std::move(attr));
    }
  }
  P12_CHECK(r.finish());
  return bag;
}

// Reads `octets` as exactly one SEQUENCE OF T, each read by `read_one`,
// appending to `out`.
template <class T, class ReadOne>
Parsed<Unit> read_sequence_of(ByteView octets, std::vector<T>& out, ReadOne read_one) {
  BerReader top(octets);
  // octets must hold exactly one SEQUENCE, so trailing octets are DataLeftOver. Items are
  // appended, so out is not cleared first.
  P12_TRY(BerReader items, top.sequence());
  P12_CHECK(top.finish());
  while (!items.at_end()) {
    P12_TRY(T item, read_one(items));
    out.push_back(std::move(item));
  }
  return Unit{};
}

}  // namespace

Parsed<Pfx> parse_pfx(ByteView data) {
  BerReader top(data);
  P12_TRY(BerReader r, top.sequence());
  P12_CHECK(top.finish());
  Pfx pfx;
  P12_TRY(pfx.version, read_version(r));
  P12_TRY(pfx.auth_safe, read_content_info(r));
  // MacData is read only when a SEQUENCE follows; any other trailing element fails at finish.
  if (r.next_is(TagClass::Universal, tag::kSequence)) {
    P12_TRY(pfx.mac_data, read_mac_data(r));
  }
  P12_CHECK(r.finish());
  return pfx;
}

Parsed<Unit> visit_safe_bags(const Pfx& pfx, ByteView bmp, KdfBudget& budget,
                             const std::function<bool(std::vector<SafeBag>&)>& visit) {
  // The authSafe may be plain data or encrypted; either way its octets are then read as a SEQUENCE
  // OF ContentInfo.
  P12_TRY(SecretBytes auth_safe, content_octets(pfx.auth_safe, bmp, budget));
  std::vector<ContentInfo> contents;
  P12_CHECK(read_sequence_of(auth_safe, contents, read_content_info));
  for (const ContentInfo& info : contents) {
    P12_TRY(SecretBytes safe_contents, content_octets(info, bmp, budget));
    std::vector<SafeBag> bags;
    P12_CHECK(read_sequence_of(safe_contents, bags, read_safe_bag));
    // Returning true skips the remaining contents and their derivation cost. If a later content
    // fails, the earlier ones have already been visited and the error is still returned.
    if (visit(bags)) break;
  }
  return Unit{};
}

Parsed<std::vector<SafeBag>> decrypt_safe_bags(const Pfx& pfx, std::string_view password) {
  // One budget per call caps the derivation work for this file at kMaxFileWork across all its
  // contents.
  const SecretBytes bmp = password_to_bmp_string(password);
  KdfBudget budget;
  std::vector<SafeBag> all;
  // Bags are moved out in file order; on any error the collected bags are dropped and only the
  // error is returned.
  P12_CHECK(visit_safe_bags(pfx, bmp, budget, [&](std::vector<SafeBag>& bags) {
    for (SafeBag& bag : bags) all.push_back(std::move(bag));
    return false;
  }));
  return all;
}

}  // namespace zelan::p12
