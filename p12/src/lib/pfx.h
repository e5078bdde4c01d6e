// The PKCS#12 file (RFC 7292): its records, `parse_pfx` and
// `decrypt_safe_bags`.
//
// Known: content types data and encryptedData; bag types
// pkcs8ShroudedKeyBag and certBag (other bags are carried as raw elements);
// certificate types x509Certificate and sdsiCertificate; attributes
// friendlyName and localKeyId. The integrity MAC is read for form only and
// never verified.
//
// Thread rules: pure functions; every record owns its octets.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/algorithm.h"
#include "lib/kdf.h"
#include "lib/parsed.h"

namespace zelan::p12 {

struct EncryptedContentInfo {
  AlgorithmIdentifier algorithm;
  Bytes encrypted_content;
};

struct ContentData {
  Bytes octets;
};
struct ContentOther {
  Oid content_type;
  Bytes content;  // raw element inside the [0]
};
using ContentInfo = std::variant<ContentData, EncryptedContentInfo, ContentOther>;

struct DigestInfo {
  AlgorithmIdentifier algorithm;
  Bytes digest;
};

struct MacData {
  DigestInfo mac;
  Bytes salt;
  std::uint32_t iterations = 1;  // 1 when absent or above 32 bits
};

struct Pfx {
  std::uint8_t version = 0;
  ContentInfo auth_safe;
  std::optional<MacData> mac_data;
};

struct EncryptedPrivateKeyInfo {
  AlgorithmIdentifier algorithm;
  Bytes encrypted_data;
};

struct CertX509 {
  Bytes der;
};
struct CertSdsi {
  std::string text;
};
using CertBag = std::variant<CertX509, CertSdsi>;

struct BagOther {
  Oid bag_type;
  Bytes value;  // raw element inside the [0]
};
using BagContent = std::variant<EncryptedPrivateKeyInfo, CertBag, BagOther>;

struct AttrFriendlyName {
  std::string name;
};
struct AttrLocalKeyId {
  Bytes id;
};
struct AttrOther {
  Oid attr_type;
  std::vector<Bytes> values;  // raw elements, encoded order
};
using BagAttribute = std::variant<AttrFriendlyName, AttrLocalKeyId, AttrOther>;

struct SafeBag {
  BagContent content;
  std::vector<BagAttribute> attributes;
};

// Exactly one PFX; octets after it fail the read.
Parsed<Pfx> parse_pfx(ByteView data);

// Every safe bag of the file in file order. The password is UTF-8 text as
// the user typed it. Fails with a format error from any read, or Invalid for
// a content that is of another type or does not decrypt (also when the
// file's derivation work would pass kMaxFileWork).
Parsed<std::vector<SafeBag>> decrypt_safe_bags(const Pfx& pfx, std::string_view password);

// The same one content at a time: `visit` gets the bags of each content in
// file order and returns true when it needs no more, and later contents are
// then neither decrypted nor read. `budget` is charged for every derivation.
Parsed<Unit> visit_safe_bags(const Pfx& pfx, ByteView bmp_password, KdfBudget& budget,
                             const std::function<bool(std::vector<SafeBag>&)>& visit);

}  // namespace zelan::p12
