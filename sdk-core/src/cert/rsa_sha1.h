// RSASSA-PKCS1-v1_5 with SHA-1 on an OpenSSL key: the two primitives the
// signer and the certificate's key check share.
//
// Thread rules: pure functions; the key is only read.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <openssl/evp.h>

namespace zelan::rsa_sha1 {

// The signature of `text`'s octets; absent when OpenSSL refuses (the
// OpenSSL error queue is left to the caller).
std::optional<std::vector<unsigned char>> sign(EVP_PKEY* key, std::string_view text);

// True when `signature` is a valid signature of `text` under the public half of `key`.
bool verify(EVP_PKEY* key, std::string_view text, const std::vector<unsigned char>& signature);

}  // namespace zelan::rsa_sha1
