#include "cert/signer.h"

#include <vector>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include "base/base64.h"
#include "lib/ossl_ptr.h"

namespace zelan {

namespace {

// DigestInfo prefix (15) + SHA-1 (20) + minimum PKCS#1 v1.5 padding (11).
constexpr int kMinModulusOctets = 46;

Error signature_failed() {
  ERR_clear_error();
  return Error::message("signature operation failed");
}

bool digest_sign_init(EVP_MD_CTX* ctx, EVP_PKEY* key, bool verify) {
  EVP_PKEY_CTX* pctx = nullptr;  // owned by ctx
  const int ok = verify ? EVP_DigestVerifyInit(ctx, &pctx, EVP_sha1(), nullptr, key)
                        : EVP_DigestSignInit(ctx, &pctx, EVP_sha1(), nullptr, key);
  return ok == 1 && EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) == 1;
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
  EVP_PKEY* key = certificate.key();
  if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA ||
      EVP_PKEY_get_size(key) < kMinModulusOctets) {
    return signature_failed();
  }
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());

  ossl::MdCtx sign_ctx(EVP_MD_CTX_new());
  std::size_t len = 0;
  if (!sign_ctx || !digest_sign_init(sign_ctx.get(), key, false) ||
      EVP_DigestSign(sign_ctx.get(), nullptr, &len, data, text.size()) != 1) {
    return signature_failed();
  }
  std::vector<unsigned char> signature(len);
  if (EVP_DigestSign(sign_ctx.get(), signature.data(), &len, data, text.size()) != 1) {
    return signature_failed();
  }
  signature.resize(len);

  // s^e mod n must give the encoded message back: a key with inconsistent
  // values signs wrongly without noticing.
  ossl::MdCtx verify_ctx(EVP_MD_CTX_new());
  if (!verify_ctx || !digest_sign_init(verify_ctx.get(), key, true) ||
      EVP_DigestVerify(verify_ctx.get(), signature.data(), signature.size(), data, text.size()) != 1) {
    return signature_failed();
  }
  return base64::encode(std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()));
}

}  // namespace zelan
