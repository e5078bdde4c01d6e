// load_certificate on the files of tests/fixtures/cert (see make.sh there).
#include <gtest/gtest.h>

#include <chrono>

#include <openssl/pem.h>

#include "cert/load_certificate.h"
#include "cert/signer.h"
#include "cert_der_builder.h"

namespace zelan {
namespace {

using certtest::fixture_path;
using certtest::kPassword;
using certtest::kUserId;
using Kind = CertError::Kind;

// Resolves the name with fixture_path and falls back to the shared test password and user
// identifier, so most cases below name only the file and what differs from the default.
Result<SharedCertificate> load(const std::string& file, const std::string& password = kPassword,
                               const std::string& id = kUserId) {
  return load_certificate(fixture_path(file), password, id);
}

// Gives nullopt on success. A failure that is not a CertError also gives nullopt, but it first
// records a test failure, so such a result can never quietly match an expected kind.
std::optional<Kind> error_kind(const Result<SharedCertificate>& r) {
  if (r.ok()) return std::nullopt;
  const CertError* e = r.error().get<CertError>();
  EXPECT_NE(e, nullptr) << "not a CertError";
  return e ? std::optional<Kind>(e->kind) : std::nullopt;
}

// Uses the wall clock, not steady_clock, because the result is compared with a certificate's
// notAfter in Unix seconds.
std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Covers every fixture that holds the user's certificate and RSA key. The contents are protected
// differently in each, or have no MAC.
TEST(CertLoad, EveryEncryptionLoadsTheUsersCertificate) {
  for (const char* file : {"aes256.p12", "aes128.p12", "legacy.p12", "des3.p12", "plaincerts.p12", "nomac.p12"}) {
    SCOPED_TRACE(file);
    auto cert = load(file);
    ASSERT_TRUE(cert.ok());
    EXPECT_EQ(cert.value()->subject_text(), "CN=A123456789,O=Zelan Test,C=TW");
    EXPECT_EQ(cert.value()->serial_text().value(), "81985529216486895");  // 0x0123456789ABCDEF
    // The fixtures must still be valid on the day the test runs; expired.p12 covers the other
    // side.
    EXPECT_GT(cert.value()->not_after_utc().seconds, now_seconds());
    EXPECT_EQ(EVP_PKEY_get_bits(cert.value()->key()), 2048);
  }
  // These two were made with the empty password, so the default kPassword is overridden with "".
  for (const char* file : {"empty_legacy.p12", "empty_aes.p12"}) {
    EXPECT_TRUE(load(file, "").ok()) << file;
  }
}

// The identifier is matched as a substring of the printed subject, and the first matching
// certificate in file order wins.
TEST(CertLoad, PicksTheFirstCertificateWhoseSubjectContainsTheIdentifier) {
  // The CA certificate follows the user's in every file.
  auto ca = load("aes256.p12", kPassword, "Zelan Test Root");
  ASSERT_TRUE(ca.ok());
  EXPECT_EQ(ca.value()->subject_text(), "CN=Zelan Test Root,O=Zelan Test CA,C=TW");
  // The CA certificate's serial is 1, which tells it apart from the user's 0x0123456789ABCDEF.
  EXPECT_EQ(ca.value()->serial_text().value(), "1");
  // The empty identifier is in every subject: the first certificate.
  EXPECT_EQ(load("aes256.p12", kPassword, "").value()->subject_text(), "CN=A123456789,O=Zelan Test,C=TW");
  // Anywhere in the subject, not only in CN.
  auto serial_attr = load("serialid.p12", kPassword, "B987654321");
  // The identifier appears only in a SERIALNUMBER attribute here, and the match still succeeds.
  ASSERT_TRUE(serial_attr.ok());
  EXPECT_EQ(serial_attr.value()->subject_text(), "CN=Other Person,SERIALNUMBER=B987654321,O=Zelan Test,C=TW");
  // Key and certificate need not belong together.
  EXPECT_TRUE(load("mismatch.p12").ok());
}

// Neither expiry nor an oversized serial stops loading; only serial_text reports the long serial.
TEST(CertLoad, ExpiredAndLongSerialCertificatesLoad) {
  auto expired = load("expired.p12");
  ASSERT_TRUE(expired.ok());
  EXPECT_LT(expired.value()->not_after_utc().seconds, now_seconds());

  auto long_serial = load("longserial.p12");
  ASSERT_TRUE(long_serial.ok());
  // Nine octets is one more than serial_text accepts, so serial_octets still returns them while
  // serial_text fails with the fixed message below.
  EXPECT_EQ(long_serial.value()->serial_octets().size(), 9u);
  ASSERT_FALSE(long_serial.value()->serial_text().ok());
  EXPECT_EQ(long_serial.value()->serial_text().error().display(),
            "certificate serial number longer than 8 octets");
}

// Each row gives the file, password, identifier and the one CertError kind expected.
TEST(CertLoad, EachFailureHasItsKind) {
  struct Case {
    const char* what;
    std::string file;
    std::string password;
    std::string id;
    Kind kind;
  };
  const Case cases[] = {
      {"missing file", "no-such-file.p12", kPassword, kUserId, Kind::CertFileOpenFail},
      {"not PKCS#12", "not_pkcs12.pem", kPassword, kUserId, Kind::CertFileReadError},
      {"a directory", ".", kPassword, kUserId, Kind::CertFileReadError},
      // Wrong password where the contents are encrypted (AES, RC2, 3DES).
      {"wrong password, AES contents", "aes256.p12", "wrong", kUserId, Kind::KeyError},
      {"wrong password, RC2 contents", "legacy.p12", "wrong", kUserId, Kind::KeyError},
      {"wrong password, 3DES contents", "des3.p12", "wrong", kUserId, Kind::KeyError},
      // Wrong password where only the key is encrypted.
      {"wrong password, plain certificates", "plaincerts.p12", "wrong", kUserId, Kind::PasswordError},
      {"wrong password, no MAC", "nomac.p12", "wrong", kUserId, Kind::PasswordError},
      {"only an unencrypted key bag", "keybag.p12", kPassword, kUserId, Kind::PasswordError},
      {"no certificate for the identifier", "aes256.p12", kPassword, "B000000000", Kind::SubjectNotMatchError},
      {"identifier in another case", "aes256.p12", kPassword, "a123456789", Kind::SubjectNotMatchError},
  };
  for (const auto& c : cases) {
    // The "." row is passed as the source directory itself rather than through fixture_path, so
    // read_cert_file meets a directory and must return CertFileReadError, not CertFileOpenFail.
    auto r = c.file == "." ? load_certificate(std::string(ZELAN_SOURCE_DIR), c.password, c.id)
                           : load(c.file, c.password, c.id);
    EXPECT_EQ(error_kind(r), c.kind) << c.what;
  }
  // An open failure keeps the OS message and errno in its text; errno 2 is ENOENT.
  auto missing = load("no-such-file.p12");
  EXPECT_EQ(missing.error().get<CertError>()->text, "No such file or directory (os error 2)");
}

// A file of shrouded keys (EncryptedPrivateKeyInfo DER, in order) and the
// user's certificate, all in one plain content.
certtest::Bytes file_with_keys(std::initializer_list<certtest::Bytes> keys) {
  using namespace certtest;  // NOLINT
  // Takes the user's certificate from the PEM fixture and turns it into DER. There are no error
  // checks, so the fixture must exist and parse.
  BIO* bio = BIO_new_file(fixture_path("not_pkcs12.pem").c_str(), "r");
  X509* x509 = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  unsigned char* der = nullptr;
  // Because der starts as nullptr, i2d_X509 allocates the buffer itself. The octets are copied out
  // before OPENSSL_free.
  const int len = i2d_X509(x509, &der);
  const Bytes cert(der, der + len);
  OPENSSL_free(der);
  X509_free(x509);
  Bytes bags;
  // Each key goes in its own bag, in the order given. The certificate bag comes last, so the key
  // order alone decides which key is tried first.
  for (const Bytes& key : keys) {
    bags = cat({bags, seq({oid({1, 2, 840, 113549, 1, 12, 10, 1, 2}), ctx0(key)})});
  }
  bags = cat({bags, seq({oid({1, 2, 840, 113549, 1, 12, 10, 1, 3}),
                         ctx0(seq({oid({1, 2, 840, 113549, 1, 9, 22, 1}), ctx0(octets(cert))}))})});
  const Bytes data_oid = oid({1, 2, 840, 113549, 1, 7, 1});
  // Builds version 3, then a data ContentInfo whose octets hold the authenticated safe: a sequence
  // of one data ContentInfo, whose octets in turn hold every bag as one SafeContents. No MAC is
  // added.
  return seq({integer(3), seq({data_oid, ctx0(octets(seq({seq({data_oid, ctx0(octets(seq({bags})))})})))})});
}

// Keys are tried in order, and the first one that decrypts under the password is taken. The keys
// that come after it are not looked at.
TEST(CertLoad, TheFirstKeyThatDecryptsIsTheOneUsed) {
  const auto user = certtest::read_fixture("key_pbes2_sha1.p8");
  const auto other_password = certtest::read_fixture("key_other_pass.p8");
  const auto ec = certtest::read_fixture("key_ec.p8");
  // Only the second decrypts: it is used.
  auto second = load_certificate_from_bytes(file_with_keys({other_password, user}), kPassword, kUserId);
  ASSERT_TRUE(second.ok());
  // X509_check_private_key returns 1 only when the key fits the certificate, which shows the
  // user's key was the one chosen.
  EXPECT_EQ(X509_check_private_key(second.value()->certificate(), second.value()->key()), 1);
  // The first that decrypts is no RSA key: refused, though an RSA key follows.
  EXPECT_EQ(error_kind(load_certificate_from_bytes(file_with_keys({ec, user}), kPassword, kUserId)),
            Kind::PrivateKeyGenerateError);
  // If no key decrypts, or there is no key at all, the result is PasswordError rather than
  // KeyError.
  EXPECT_EQ(error_kind(load_certificate_from_bytes(file_with_keys({other_password}), kPassword, kUserId)),
            Kind::PasswordError);
  EXPECT_EQ(error_kind(load_certificate_from_bytes(file_with_keys({}), kPassword, kUserId)), Kind::PasswordError);
}

TEST(CertLoad, ErrorsShowTheirFixedTexts) {
  // Every load runs here, as the array is built, before any check.
  const std::pair<Result<SharedCertificate>, const char*> cases[] = {
      {load("no-such-file.p12"), "The cert file location my be wrong No such file or directory (os error 2)"},
      {load("not_pkcs12.pem"), "cert file read error"},
      {load("aes256.p12", "wrong"), "certificate key error"},
      {load("plaincerts.p12", "wrong"), "certificate password wrong"},
      {load_certificate_from_bytes(file_with_keys({certtest::read_fixture("key_ec.p8")}), kPassword, kUserId),
       "Private Key Error"},
      {load("aes256.p12", kPassword, "B000000000"), "Cert Subject and ID error"},
  };
  for (const auto& [result, text] : cases) {
    ASSERT_FALSE(result.ok()) << text;
    EXPECT_EQ(result.error().display(), text);
    // Wrapped in SdkError (as the logins pass it on), the text stays.
    EXPECT_EQ(SdkError::wrap(*result.error().get<CertError>()).display(), text);
  }
}

}  // namespace
}  // namespace zelan
