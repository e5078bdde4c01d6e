#include "cert/signing_certificate.h"

#include <openssl/err.h>

#include "cert/signer.h"

namespace zelan {
namespace {

// DigestInfo prefix (15) + SHA-1 (20) + minimum PKCS#1 v1.5 padding (11).
constexpr int kMinModulusOctets = 46;

// s^e mod n must give the encoded message back: a key whose values do not
// belong together signs wrongly without noticing.
bool check_key(EVP_PKEY* key, const rsa_sha1::PreparedSigner& signer) {
  if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA ||
      EVP_PKEY_get_size(key) < kMinModulusOctets || !signer.ready()) {
    return false;
  }
  constexpr std::string_view kProbe = "signing key check";
  const auto signature = signer.sign(kProbe);
  const bool ok = signature && rsa_sha1::verify(key, kProbe, *signature);
  ERR_clear_error();
  return ok;
}

}  // namespace

SigningCertificate::SigningCertificate(ossl::PKey key, ossl::X509Cert certificate,
                                       std::vector<std::uint8_t> serial, std::string subject,
                                       UtcDateTime not_after)
    : key_(std::move(key)),
      certificate_(std::move(certificate)),
      serial_(std::move(serial)),
      subject_(std::move(subject)),
      not_after_(not_after),
      signer_(key_.get()),
      serial_text_(cert_serial_text(serial_)),
      key_checked_(check_key(key_.get(), signer_)) {}

}  // namespace zelan
