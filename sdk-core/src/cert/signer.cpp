#include "cert/signer.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include "base/base64.h"

namespace zelan {

namespace {

Error signature_failed() {
  ERR_clear_error();
  return Error::message("signature operation failed");
}

}  // namespace

Result<std::string> cert_serial_text(std::span<const std::uint8_t> serial) {
  if (serial.size() > 8) {
    return Error::message("certificate serial number longer than 8 octets");
  }
  std::uint64_t value = 0;
  for (std::uint8_t b : serial) value = (value << 8) | b;
  return std::to_string(value);
}

Result<std::string> sign_sha1_rsa_base64(const SigningCertificate& certificate, std::string_view text) {
  // A key that failed its check when the certificate was built would sign
  // wrongly without noticing; OpenSSL checks each CRT result itself.
  if (!certificate.key_checked()) return signature_failed();
  auto signature = certificate.signer().sign(text);
  if (!signature) return signature_failed();
  return base64::encode(
      std::string_view(reinterpret_cast<const char*>(signature->data()), signature->size()));
}

}  // namespace zelan
