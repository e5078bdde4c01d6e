// parse_pfx and decrypt_safe_bags on files of the openssl tool and on
// hand-built structures.
#include <gtest/gtest.h>

#include "cert_der_builder.h"
#include "lib/pfx.h"

namespace zelan::p12 {
namespace {

using namespace certtest;  // NOLINT

// These DER OIDs are the building blocks for the hand-made files and for recognising data contents
// in ber_file.
const Bytes kDataOid = oid({1, 2, 840, 113549, 1, 7, 1});
const Bytes kX509Oid = oid({1, 2, 840, 113549, 1, 9, 22, 1});
const Bytes kCertBagOid = oid({1, 2, 840, 113549, 1, 12, 10, 1, 3});
const Bytes kFriendlyNameOid = oid({1, 2, 840, 113549, 1, 9, 20});

// Wraps the given octets as a data ContentInfo, that is, the OID followed by [0] holding an OCTET
// STRING.
Bytes data_content(const Bytes& inner) { return seq({kDataOid, ctx0(octets(inner))}); }
// Builds a PFX of version 3 with no MacData.
Bytes pfx_with(const Bytes& auth_safe) { return seq({integer(3), data_content(auth_safe)}); }
// Builds a bag as its type, then [0] with the value, then the attributes. Empty attributes add no
// octets, so the attribute SET is left out entirely.
Bytes bag(const Bytes& type, const Bytes& value, const Bytes& attributes = {}) {
  return seq({type, ctx0(value), attributes});
}
Bytes x509_bag(const Bytes& der, const Bytes& attributes = {}) {
  return bag(kCertBagOid, seq({kX509Oid, ctx0(octets(der))}), attributes);
}

// Parses and decrypts the file, recording any failure as a test failure. On failure it returns no
// bags, so kinds() then compares as "".
std::vector<SafeBag> bags_of(const Bytes& file, std::string_view password = kPassword) {
  auto pfx = parse_pfx(file);
  EXPECT_TRUE(pfx.ok());
  if (!pfx.ok()) return {};
  auto bags = decrypt_safe_bags(pfx.value(), password);
  EXPECT_TRUE(bags.ok());
  return bags.ok() ? std::move(bags).value() : std::vector<SafeBag>{};
}

// Kinds of the bags, in order: 'C' certificate, 'K' shrouded key, 'O' other.
std::string kinds(const std::vector<SafeBag>& bags) {
  std::string out;
  // This indexing only holds while SafeBag::content keeps its alternatives in the order shrouded
  // key, certificate, other.
  for (const auto& b : bags) out.push_back("KCO"[b.content.index()]);
  return out;
}

TEST(CertPfx, FilesOfEveryEncryptionGiveTheirBagsInFileOrder) {
  struct Case {
    const char* file;
    const char* password;
    const char* kinds;
  };
  const Case cases[] = {
      {"aes256.p12", kPassword, "CCK"},     {"aes128.p12", kPassword, "CCK"},
      {"legacy.p12", kPassword, "CCK"},     {"des3.p12", kPassword, "CCK"},
      {"plaincerts.p12", kPassword, "CCK"}, {"nomac.p12", kPassword, "CCK"},
      {"empty_legacy.p12", "", "CCK"},      {"empty_aes.p12", "", "CCK"},
      {"keybag.p12", kPassword, "CCO"},  // an unencrypted keyBag is carried as Other
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto bags = bags_of(read_fixture(c.file), c.password);
    EXPECT_EQ(kinds(bags), c.kinds);
    // When decryption failed, the mismatch has already been reported, and indexing an empty list
    // would crash.
    if (bags.empty()) continue;
    // The user's certificate carries the friendly name and key id.
    ASSERT_EQ(bags[0].attributes.size(), 2u);
    EXPECT_EQ(std::get<AttrFriendlyName>(bags[0].attributes[0]).name, "Zelan Test");
    EXPECT_FALSE(std::get<AttrLocalKeyId>(bags[0].attributes[1]).id.empty());
  }
}

TEST(CertPfx, MacIsReadButNeverChecked) {
  auto with_mac = parse_pfx(read_fixture("legacy.p12"));
  ASSERT_TRUE(with_mac.ok());
  ASSERT_TRUE(with_mac.value().mac_data.has_value());
  // The fixture's MAC uses 2048 iterations and a 20-octet SHA-1 digest.
  EXPECT_EQ(with_mac.value().mac_data->iterations, 2048u);
  EXPECT_EQ(with_mac.value().mac_data->mac.digest.size(), 20u);
  EXPECT_FALSE(parse_pfx(read_fixture("nomac.p12")).value().mac_data.has_value());

  // A spoiled MAC digest (the last octets of the file) changes nothing.
  Bytes file = read_fixture("aes256.p12");
  // One octet near the end is flipped. Because the MAC is never checked, the bags come out
  // unchanged.
  file[file.size() - 20] ^= 0xFF;
  EXPECT_EQ(kinds(bags_of(file)), "CCK");
}

TEST(CertPfx, TrailingOctetFailsTheRead) {
  Bytes file = read_fixture("aes256.p12");
  file.push_back(0);
  auto pfx = parse_pfx(file);
  ASSERT_FALSE(pfx.ok());
  // One extra octet after the outer PFX is enough to make the whole parse fail.
  EXPECT_EQ(pfx.error(), FormatError::DataLeftOver);
}

// The file rewritten in BER at every level that is not encrypted:
// indefinite lengths everywhere and OCTET STRINGs (encryptedContent
// included) in 50-octet segments.
Bytes ber_file(const Bytes& der) {
  // Every .value() here assumes a well-formed DER fixture, because this helper does not check its
  // input.
  BerReader top(der);
  auto pfx = top.sequence().value();
  const Element version = pfx.next().value();
  auto ci = pfx.sequence().value();
  (void)ci.oid();
  auto inner = ci.explicit_tag(0).value();
  const Bytes auth = inner.octet_string().value();
  const Element mac = pfx.next().value();

  BerReader auth_reader(auth);
  auto list = auth_reader.sequence().value();
  Bytes contents;
  // Data contents are rebuilt from their SafeContents in BER. Other contents, such as
  // encryptedData, are copied as they are, so encrypted octets stay untouched apart from the final
  // to_ber pass over the whole file.
  while (!list.at_end()) {
    const Element e = list.next().value();
    BerReader one(e.raw);
    auto content = one.sequence().value();
    // The type is compared as the raw OID TLV and is only peeked, so the content can still be read
    // in full afterwards.
    const Bytes type = Bytes(content.peek().value().raw.begin(), content.peek().value().raw.end());
    if (type == kDataOid) {
      (void)content.oid();
      auto wrapped = content.explicit_tag(0).value();
      const Bytes safe_contents = wrapped.octet_string().value();
      contents = cat({contents, data_content(to_ber(safe_contents, 50))});
    } else {
      contents.insert(contents.end(), e.raw.begin(), e.raw.end());
    }
  }
  // The version and MacData are copied octet for octet. Only the authenticated safe is re-encoded.
  const Bytes rebuilt = seq({Bytes(version.raw.begin(), version.raw.end()),
                             seq({kDataOid, ctx0(octets(to_ber(seq({contents}), 50)))}),
                             Bytes(mac.raw.begin(), mac.raw.end())});
  return to_ber(rebuilt, 50);
}

TEST(CertPfx, BerEncodingReadsLikeItsDerEquivalent) {
  for (const char* name : {"aes256.p12", "legacy.p12", "plaincerts.p12"}) {
    SCOPED_TRACE(name);
    const Bytes der = read_fixture(name);
    const Bytes ber = ber_file(der);
    // This guards against a rewrite that changed nothing, which would make the comparison below
    // meaningless.
    ASSERT_NE(ber, der);
    const auto a = bags_of(der);
    const auto b = bags_of(ber);
    ASSERT_EQ(kinds(a), kinds(b));
    // Certificates must match by DER and keys by their encrypted octets, so the BER segments must
    // join back into exactly the same content.
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (auto* cert = std::get_if<CertBag>(&a[i].content)) {
        EXPECT_EQ(std::get<CertX509>(*cert).der, std::get<CertX509>(std::get<CertBag>(b[i].content)).der);
      }
      if (auto* key = std::get_if<EncryptedPrivateKeyInfo>(&a[i].content)) {
        EXPECT_EQ(key->encrypted_data, std::get<EncryptedPrivateKeyInfo>(b[i].content).encrypted_data);
      }
    }
  }
}

// A wrong password fails at the first encrypted content. Plain contents never need the password.
TEST(CertPfx, WrongPasswordFailsOnEncryptedContentsOnly) {
  auto encrypted = parse_pfx(read_fixture("aes256.p12"));
  EXPECT_FALSE(decrypt_safe_bags(encrypted.value(), "wrong").ok());
  auto legacy = parse_pfx(read_fixture("legacy.p12"));
  EXPECT_FALSE(decrypt_safe_bags(legacy.value(), "wrong").ok());
  // Plain contents read whatever the password; only the key stays shut.
  EXPECT_EQ(kinds(bags_of(read_fixture("plaincerts.p12"), "wrong")), "CCK");
}

TEST(CertPfx, BagsAndAttributesOfHandBuiltFiles) {
  // The certificate is an empty SEQUENCE, which is enough because the bag reader does not parse
  // the certificate.
  const Bytes cert{0x30, 0x00};
  // This friendlyName has two BMPString values (tag 0x1E), "a" and "b", each two big-endian
  // octets.
  const Bytes two_names = set_of({seq({kFriendlyNameOid, set_of({text(0x1E, std::string("\0a", 2)),
                                                                  text(0x1E, std::string("\0b", 2))})})});
  // A bag type the reader does not treat as a key comes back as BagOther holding its raw value.
  const Bytes key_bag = bag(oid({1, 2, 840, 113549, 1, 12, 10, 1, 1}), seq({integer(0)}));
  // Bags of two contents, in order; the second friendlyName value wins.
  const Bytes file = pfx_with(seq({data_content(seq({x509_bag(cert, two_names)})),
                                   data_content(seq({key_bag}))}));
  const auto bags = bags_of(file);
  ASSERT_EQ(kinds(bags), "CO");
  // When friendlyName has several values, only the last one is kept.
  EXPECT_EQ(std::get<AttrFriendlyName>(bags[0].attributes[0]).name, "b");
  EXPECT_EQ(std::get<BagOther>(bags[1].content).value, seq({integer(0)}));

  // Empty authenticated safe: no bags.
  EXPECT_EQ(kinds(bags_of(pfx_with(seq({})))), "");

  struct Bad {
    const char* what;
    Bytes file;
  };
  // Each of these parses as a PFX, and the error only appears when decrypt_safe_bags reads the
  // contents.
  const Bad bad[] = {
      {"unknown certId", pfx_with(seq({data_content(seq({bag(kCertBagOid, seq({oid({1, 2, 3}), ctx0(octets(cert))}))}))}))},
      {"friendlyName without values",
       pfx_with(seq({data_content(seq({x509_bag(cert, set_of({seq({kFriendlyNameOid, set_of({})})}))}))}))},
      {"content of another type", pfx_with(seq({seq({oid({1, 2, 840, 113549, 1, 7, 2}), ctx0(seq({}))})}))},
      {"encryptedData with unprotected attributes",
       pfx_with(seq({seq({oid({1, 2, 840, 113549, 1, 7, 6}),
                          ctx0(seq({integer(0),
                                    seq({kDataOid, seq({oid({1, 3, 14, 3, 2, 26})}), tlv(0x80, Bytes(16, 0))}),
                                    tlv(0xA1, seq({}))}))})}))},
      {"content that does not decrypt",
       pfx_with(seq({seq({oid({1, 2, 840, 113549, 1, 7, 6}),
                          ctx0(seq({integer(0), seq({kDataOid, seq({oid({1, 3, 14, 3, 2, 26})}), tlv(0x80, Bytes(16, 0))})}))})}))},
  };
  for (const auto& b : bad) {
    auto pfx = parse_pfx(b.file);
    ASSERT_TRUE(pfx.ok()) << b.what;
    // Parsing succeeded for every case, so the failure must come from decrypting or reading the
    // bags.
    EXPECT_FALSE(decrypt_safe_bags(pfx.value(), kPassword).ok()) << b.what;
  }
}

}  // namespace
}  // namespace zelan::p12
