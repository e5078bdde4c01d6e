// RSASSA-PKCS1-v1_5 with SHA-1 on an OpenSSL key: the signing context the
// signer and the certificate's key check share, and the verification.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include <openssl/evp.h>

#include "lib/ossl_ptr.h"

namespace zelan::rsa_sha1 {

// A signing context made once for a key: the SHA-1 digest and the key's
// signature implementation are looked up, and the PKCS#1 v1.5 padding is
// set, when it is built; each signature then starts from a copy of it
// instead of repeating those look-ups.
//
// Thread rules: `sign` may run on any thread, also on several at once: the
// prepared context is only copied, under the signer's own mutex (a leaf
// lock, held just for the copy), and each signature is computed on its own
// copy. The key is only read and must outlive the signer.
class PreparedSigner {
 public:
  explicit PreparedSigner(EVP_PKEY* key);

  PreparedSigner(const PreparedSigner&) = delete;
  PreparedSigner& operator=(const PreparedSigner&) = delete;

  // False when OpenSSL refused to prepare the context (then every `sign`
  // fails).
  bool ready() const { return prepared_ != nullptr; }

  // The signature of `text`'s octets; absent when OpenSSL refuses (the
  // OpenSSL error queue is left to the caller).
  std::optional<std::vector<unsigned char>> sign(std::string_view text) const;

 private:
  mutable std::mutex mutex_;
  ossl::MdCtx prepared_;
  std::size_t size_ = 0;  // the signature's length: the modulus in octets
};

// True when `signature` is a valid signature of `text` under the public half of `key`.
// Thread rules: a pure function; the key is only read.
bool verify(EVP_PKEY* key, std::string_view text, const std::vector<unsigned char>& signature);

}  // namespace zelan::rsa_sha1
