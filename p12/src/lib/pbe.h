// Password-based decryption of PKCS#12 contents and keys.
//
// Accepted: pbeWithSHAAnd40BitRC2-CBC and pbeWithSHAAnd3-KeyTripleDES-CBC
// (RFC 7292, keys from the PKCS#12 derivation) and PBES2 (RFC 8018) with
// PBKDF2 (HMAC-SHA1 or HMAC-SHA256) and AES-128/192/256-CBC.
//
// Thread rules: pure function; keeps nothing between calls.
#pragma once

#include <optional>

#include "lib/algorithm.h"
#include "lib/kdf.h"
#include "lib/secure_bytes.h"

namespace zelan::p12 {

// Decrypts `data` with `alg` under the password's BMP form and removes the
// PKCS#7 padding. Nothing for an unknown algorithm, a wrong length or IV,
// invalid padding (the usual sign of a wrong password), a failed primitive,
// or derivation work beyond what `budget` (if given) has left.
std::optional<SecretBytes> pbe_decrypt(const AlgorithmIdentifier& alg, ByteView data,
                                       ByteView bmp_password, KdfBudget* budget = nullptr);

}  // namespace zelan::p12
