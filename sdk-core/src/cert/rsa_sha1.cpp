#include "cert/rsa_sha1.h"

#include <openssl/rsa.h>

#include "lib/ossl_ptr.h"

namespace zelan::rsa_sha1 {
namespace {

bool digest_init(EVP_MD_CTX* ctx, EVP_PKEY* key, bool verifying) {
  EVP_PKEY_CTX* pctx = nullptr;  // owned by ctx
  const int ok = verifying ? EVP_DigestVerifyInit(ctx, &pctx, EVP_sha1(), nullptr, key)
                           : EVP_DigestSignInit(ctx, &pctx, EVP_sha1(), nullptr, key);
  return ok == 1 && EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) == 1;
}

const unsigned char* octets(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::optional<std::vector<unsigned char>> sign(EVP_PKEY* key, std::string_view text) {
  ossl::MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || !digest_init(ctx.get(), key, false)) return std::nullopt;
  const int size = EVP_PKEY_get_size(key);
  if (size <= 0) return std::nullopt;
  std::vector<unsigned char> signature(static_cast<std::size_t>(size));
  std::size_t len = signature.size();
  if (EVP_DigestSign(ctx.get(), signature.data(), &len, octets(text), text.size()) != 1)
    return std::nullopt;
  signature.resize(len);
  return signature;
}

bool verify(EVP_PKEY* key, std::string_view text, const std::vector<unsigned char>& signature) {
  ossl::MdCtx ctx(EVP_MD_CTX_new());
  return ctx && digest_init(ctx.get(), key, true) &&
         EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), octets(text),
                          text.size()) == 1;
}

}  // namespace zelan::rsa_sha1
