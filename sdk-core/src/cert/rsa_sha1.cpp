/*
 * Prepares a SHA-1 PKCS#1 v1.5 signing context once per key and signs each text on a copy of it.
 * Verification builds a fresh context on each call.
 */
#include "cert/rsa_sha1.h"

#include <openssl/rsa.h>

namespace zelan::rsa_sha1 {
namespace {

bool digest_init(EVP_MD_CTX* ctx, EVP_PKEY* key, bool verifying) {
  // Freed together with ctx, so it is never freed here.
  EVP_PKEY_CTX* pctx = nullptr;  // owned by ctx
  const int ok = verifying ? EVP_DigestVerifyInit(ctx, &pctx, EVP_sha1(), nullptr, key)
                           : EVP_DigestSignInit(ctx, &pctx, EVP_sha1(), nullptr, key);
  // Padding is set on the key context that the init returned; either step failing fails the whole
  // setup.
  return ok == 1 && EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) == 1;
}

const unsigned char* octets(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

PreparedSigner::PreparedSigner(EVP_PKEY* key) {
  if (key == nullptr) return;
  const int size = EVP_PKEY_get_size(key);
  // A non-positive size leaves the signer not ready. size_ and prepared_ are set together at the
  // end, so ready() implies size_ holds the signature length.
  if (size <= 0) return;
  ossl::MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || !digest_init(ctx.get(), key, false)) return;
  size_ = static_cast<std::size_t>(size);
  prepared_ = std::move(ctx);
}

std::optional<std::vector<unsigned char>> PreparedSigner::sign(std::string_view text) const {
  if (!prepared_) return std::nullopt;
  ossl::MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx) return std::nullopt;
  {
    // The lock guards only the copy of the shared context; hashing and signing run on the private
    // copy outside it.
    std::lock_guard lock(mutex_);
    if (EVP_MD_CTX_copy_ex(ctx.get(), prepared_.get()) != 1) return std::nullopt;
  }
  // The copy is used once: its final step need not keep it reusable.
  EVP_MD_CTX_set_flags(ctx.get(), EVP_MD_CTX_FLAG_FINALISE);
  std::vector<unsigned char> signature(size_);
  // len goes in as the buffer's capacity and comes back as the bytes written, for example 256 for
  // a 2048-bit key. The resize trims to that.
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
