// Serial text, the SHA-1 RSA signature and the request signing hook.
#include <gtest/gtest.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include <string>
#include <thread>
#include <vector>

#include "base/base64.h"
#include "cert/load_certificate.h"
#include "cert/sign_request.h"
#include "cert/signer.h"
#include "cert_der_builder.h"

namespace zelan {
namespace {

using certtest::Bytes;

// Loads a fixture certificate with the test password and user id. On failure it records a
// non-fatal expectation and returns nullptr, so each caller's ASSERT_TRUE(cert) then stops the
// test.
SharedCertificate load(const char* file = "aes256.p12") {
  auto cert = load_certificate(certtest::fixture_path(file), certtest::kPassword, certtest::kUserId);
  EXPECT_TRUE(cert.ok());
  return cert.ok() ? cert.value() : nullptr;
}

// Verifies a Base64 RSA PKCS#1 v1.5 SHA-1 signature of `text` with the
// certificate's public key.
bool verifies(const SigningCertificate& cert, const std::string& text, const std::string& signature_b64) {
  // A signature that is not valid Base64 counts as not verifying rather than as an error.
  auto signature = base64::decode(signature_b64);
  if (!signature.ok()) return false;
  // The key comes from the X.509 certificate, not from the private key object, so a key that does
  // not match its certificate fails here. The pointer is borrowed (get0) and is not freed.
  EVP_PKEY* pub = X509_get0_pubkey(cert.certificate());
  ossl::MdCtx ctx(EVP_MD_CTX_new());
  // The && short-circuits: if EVP_DigestVerifyInit fails, no verification is tried and the result
  // is false.
  return EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, pub) == 1 &&
         EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.value().data()),
                          signature.value().size(), reinterpret_cast<const unsigned char*>(text.data()),
                          text.size()) == 1;
}

// Octets are read as one unsigned big-endian number with leading zeros ignored. For example
// {0x01,0x02} is 1*256+2 = 258 and {0x00,0x01,0x00} is 256. No octets at all gives "0", and eight
// 0xFF give 2^64-1, the largest accepted value.
TEST(CertSign, SerialTextIsTheUnsignedBigEndianValue) {
  struct Case {
    Bytes octets;
    const char* text;
  };
  const Case cases[] = {
      {{}, "0"},
      {{0x00}, "0"},
      {{0x01, 0x02}, "258"},
      {{0x00, 0x01, 0x00}, "256"},
      {{0xFF}, "255"},
      {Bytes(8, 0xFF), "18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(cert_serial_text(c.octets).value(), c.text);
  // Nine octets are refused by their count alone, whatever their value.
  auto too_long = cert_serial_text(Bytes(9, 0x01));
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error().display(), "certificate serial number longer than 8 octets");
}

// PKCS#1 v1.5 signing has no random part, so two calls on the same text must give the same Base64.
TEST(CertSign, SignatureIsDeterministicBase64AndVerifies) {
  const SharedCertificate cert = load();
  ASSERT_TRUE(cert);
  for (const std::string text : {"", "A123456789", "1,A,B", "\xE4\xB8\xAD\xE6\x96\x87,\"q\"\n"}) {
    auto a = sign_sha1_rsa_base64(*cert, text);
    auto b = sign_sha1_rsa_base64(*cert, text);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.value(), b.value());
    // A 2048-bit key gives a 256-byte signature. In Base64 that is ceil(256/3) = 86 groups of 4,
    // which is 344 characters.
    EXPECT_EQ(a.value().size(), 344u);  // 2048-bit key
    EXPECT_TRUE(verifies(*cert, text, a.value())) << text;
    // Appending one byte to the text must break verification, which shows the signature covers the
    // exact bytes.
    EXPECT_FALSE(verifies(*cert, text + "x", a.value()));
  }
}

TEST(CertSign, ThreadsSigningWithOneCertificateGetTheSameSignatures) {
  // Every signature starts from the certificate's one prepared context.
  const SharedCertificate cert = load();
  ASSERT_TRUE(cert);
  // The three texts include the empty text, so an empty input is also checked under concurrency.
  const std::vector<std::string> texts = {"1,A,B", "A123456789", ""};
  std::vector<std::string> expected;
  // Reference signatures are made on one thread before any worker starts.
  for (const std::string& text : texts) expected.push_back(sign_sha1_rsa_base64(*cert, text).value());
  constexpr int kThreads = 4;
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each worker writes only its own got[t], so no vector is shared between threads. A failed
    // signing is stored as "failed" so it shows up as a mismatch.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round) {
        for (const std::string& text : texts) {
          auto signature = sign_sha1_rsa_base64(*cert, text);
          got[t].push_back(signature.ok() ? signature.value() : "failed");
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(got[t].size(), 10 * texts.size());
    // Each round pushes the texts in order, so entry i belongs to texts[i % 3].
    for (std::size_t i = 0; i < got[t].size(); ++i) EXPECT_EQ(got[t][i], expected[i % texts.size()]);
  }
}

TEST(CertSign, AKeyThatDoesNotMatchItsOwnValuesFails) {
  // A key whose private exponent belongs to another modulus: the result
  // would not verify, so signing fails instead of sending it.
  const SharedCertificate good = load();
  const SharedCertificate other = load("mismatch.p12");
  ASSERT_TRUE(good && other);
  // The test builds an RSA key from the good key's n and e and the mismatch fixture's d. It gives
  // no primes, so the parts cannot agree with each other.
  BIGNUM *n = nullptr, *e = nullptr, *d = nullptr;
  ASSERT_EQ(EVP_PKEY_get_bn_param(good->key(), "n", &n), 1);
  ASSERT_EQ(EVP_PKEY_get_bn_param(good->key(), "e", &e), 1);
  ASSERT_EQ(EVP_PKEY_get_bn_param(other->key(), "d", &d), 1);
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_BN(bld, "n", n);
  OSSL_PARAM_BLD_push_BN(bld, "e", e);
  OSSL_PARAM_BLD_push_BN(bld, "d", d);
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  EVP_PKEY* broken = nullptr;
  ASSERT_EQ(EVP_PKEY_fromdata_init(ctx), 1);
  ASSERT_EQ(EVP_PKEY_fromdata(ctx, &broken, EVP_PKEY_KEYPAIR, params), 1);
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  // The comma operator runs all three frees in one statement.
  BN_free(n), BN_free(e), BN_free(d);

  // X509_dup gives a separate copy that the X509Cert owns. The const_cast is needed only because
  // X509_dup takes a non-const pointer.
  X509* x509 = X509_dup(const_cast<X509*>(good->certificate()));
  const SigningCertificate bad(ossl::PKey(broken), ossl::X509Cert(x509), {1}, "CN=x", {});
  // The loaded key passes the key check and the built one does not, so signing with the built key
  // must fail.
  EXPECT_TRUE(good->key_checked());
  EXPECT_FALSE(bad.key_checked());
  auto r = sign_sha1_rsa_base64(bad, "text");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "signature operation failed");
}

// Each case gives a body, the expected comma-joined key list in "_sigf" and the comma-joined
// values that the signature must verify against.
TEST(CertSignRequest, AddsSerialKeysAndSignatureOfTheSortedValues) {
  const SharedCertificate cert = load();
  ASSERT_TRUE(cert);
  struct Case {
    Json body;
    std::string keys;
    std::string values;
  };
  const Case cases[] = {
      {{{"_json", 1}, {"comp", "A"}, {"sett", "B"}}, "_json,comp,sett", "1,A,B"},
      {{{"_json", 0}}, "_json", "0"},
      {Json::object(), "", ""},
      // Texts as they are (no quotes, no escapes); other values as compact
      // JSON with sorted keys; the number 1 and the text "1" alike.
      {{{"a", "x,\"y\"\nz"}, {"b", {{"z", 1}, {"a", {true, nullptr, 1.5}}}}, {"c", "1"}, {"d", 1}, {"e", -2}},
       "a,b,c,d,e",
       "x,\"y\"\nz,{\"a\":[true,null,1.5],\"z\":1},1,1,-2"},
      // Earlier signature members are signed over like the others and then
      // replaced.
      {{{"_sign", "old"}, {"x", "1"}}, "_sign,x", "old,1"},
  };
  for (const auto& c : cases) {
    Json body = c.body;
    ASSERT_TRUE(sign_request(cert, body).ok());
    // The same fixture certificate signs every case, so "_sigs" carries the same serial text each
    // time.
    EXPECT_EQ(body["_sigs"], "81985529216486895");
    EXPECT_EQ(body["_sigf"], c.keys);
    ASSERT_TRUE(body["_sign"].is_string());
    // The signature is checked against c.values, not against the body. This pins the signed text
    // to the values of the sorted keys joined by commas.
    EXPECT_TRUE(verifies(*cert, c.values, body["_sign"].get<std::string>())) << c.values;
    // Nothing else changed.
    Json rest = body;
    rest.erase("_sigs"), rest.erase("_sigf"), rest.erase("_sign");
    Json original = c.body;
    // An incoming "_sign" is replaced by the new one, so it is dropped from the original before
    // comparing the rest.
    original.erase("_sign");
    EXPECT_EQ(rest, original);
  }
  // Equal bodies, equal signatures.
  Json a = cases[0].body, b = cases[0].body;
  ASSERT_TRUE(sign_request(cert, a).ok());
  ASSERT_TRUE(sign_request(cert, b).ok());
  EXPECT_EQ(a, b);
}

TEST(CertSignRequest, NoCertificateLeavesTheBodyAlone) {
  Json body = {{"_json", 1}, {"comp", "A"}};
  const Json before = body;
  // With no certificate, signing reports success and adds nothing.
  EXPECT_TRUE(sign_request(nullptr, body).ok());
  EXPECT_EQ(body, before);
}

TEST(CertSignRequest, FailureLeavesTheBodyUnchanged) {
  // A serial number of 9 octets cannot be sent: the call fails, nothing added.
  const SharedCertificate long_serial = load("longserial.p12");
  ASSERT_TRUE(long_serial);
  Json body = {{"_json", 1}};
  const Json before = body;
  EXPECT_FALSE(sign_request(long_serial, body).ok());
  EXPECT_EQ(body, before);
  // A body that is not a JSON object cannot take the members, so the call fails.
  Json not_object = Json::array({1});
  EXPECT_FALSE(sign_request(load(), not_object).ok());
}

}  // namespace
}  // namespace zelan
