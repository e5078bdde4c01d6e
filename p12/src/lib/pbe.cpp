/*
 * Decrypts PKCS#12 contents and shrouded keys. scheme_for picks a cipher and derives its key and
 * IV from the algorithm's parameters. pbe_decrypt then runs CBC, through OpenSSL or the local RC2,
 * and strips the PKCS#7 padding itself. The PKCS#12 schemes take the BMP password directly, while
 * PBES2 turns it back into UTF-8 for OpenSSL's PBKDF2. Every derivation is charged to the same
 * optional KdfBudget, and length checks run first so that a malformed blob costs no budget.
 */
#include "lib/pbe.h"

#include <limits>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include "lib/kdf.h"
#include "lib/ossl_ptr.h"
#include "lib/rc2.h"

namespace zelan::p12 {

namespace {

// CBC decryption with an OpenSSL cipher, padding left in place.
std::optional<SecretBytes> evp_cbc_decrypt(const EVP_CIPHER* cipher, ByteView data, ByteView key,
                                           ByteView iv) {
  // EVP_DecryptUpdate takes an int length, so larger input is refused rather than truncated.
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  // Key and IV lengths must match the cipher exactly, since the init call reads only as many
  // octets as the cipher wants from each buffer.
  if (key.size() != static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher)) ||
      iv.size() != static_cast<std::size_t>(EVP_CIPHER_get_iv_length(cipher))) {
    return std::nullopt;
  }
  ossl::CipherCtx ctx(EVP_CIPHER_CTX_new());
  // Padding is turned off so that pbe_decrypt checks it itself and gives nothing on bad padding.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data()) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    return std::nullopt;
  }
  // Leaves room for one extra block, the most the update and final calls may write beyond the
  // input length.
  SecretBytes out(data.size() + static_cast<std::size_t>(EVP_CIPHER_get_block_size(cipher)));
  int n = 0;
  int tail = 0;
  if (EVP_DecryptUpdate(ctx.get(), out.data(), &n, data.data(), static_cast<int>(data.size())) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out.data() + n, &tail) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

std::optional<SecretBytes> pbkdf2(ByteView password, const Pbkdf2Params& p, const char* digest,
                                  std::size_t length, KdfBudget* budget) {
  // PBKDF2 counts in 32 bits; 0 and 1 both mean one iteration.
  std::uint64_t iterations = p.iterations & 0xFFFFFFFFu;
  if (iterations == 0) iterations = 1;
  if (iterations > kMaxIterations) return std::nullopt;
  const EVP_MD* md = EVP_get_digestbyname(digest);
  if (md == nullptr) return std::nullopt;
  const std::size_t hash_length = static_cast<std::size_t>(EVP_MD_get_size(md));
  // e.g. a 32-octet AES-256 key needs 2 SHA1 blocks of 20 octets but only 1 SHA256 block, so the
  // charge is iterations x 2 or iterations x 1.
  const std::uint64_t blocks = (length + hash_length - 1) / hash_length;
  if (budget != nullptr && !budget->spend(iterations * blocks)) return std::nullopt;
  ossl::Kdf kdf(EVP_KDF_fetch(nullptr, "PBKDF2", nullptr));
  if (!kdf) return std::nullopt;
  ossl::KdfCtx ctx(EVP_KDF_CTX_new(kdf.get()));
  if (!ctx) return std::nullopt;
  int pkcs5 = 1;  // no lower-bound checks on salt, count or key length
  // A digest size of 0 lets OpenSSL take the name's length from its terminator.
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<std::uint8_t*>(password.data()),
                                        password.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(p.salt.data()),
                                        p.salt.size()),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &iterations),
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>(digest), 0),
      OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5),
      OSSL_PARAM_construct_end(),
  };
  // PBKDF2 fills exactly out.size() octets, the cipher's key length.
  SecretBytes out(length);
  if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) return std::nullopt;
  return out;
}

// A cipher with its key and IV, fully derived before any decryption starts.
struct Scheme {
  const EVP_CIPHER* cipher = nullptr;  // null: RC2-40
  SecretBytes key;
  SecretBytes iv;
};

std::optional<Scheme> pkcs12_scheme(const Pkcs12PbeParams& p, ByteView bmp, std::size_t key_len,
                                    const EVP_CIPHER* cipher, KdfBudget* budget) {
  // Key (id 1) and IV (id 2) are derived separately, each charged to the budget; if the IV is
  // refused, the key's work is already spent.
  auto key = pkcs12_derive_key(bmp, p.salt, p.iterations, 1, key_len, budget);
  if (!key) return std::nullopt;
  // Both PKCS#12 schemes use 8-octet IVs, the block size of RC2 and 3DES.
  auto iv = pkcs12_derive_key(bmp, p.salt, p.iterations, 2, 8, budget);
  if (!iv) return std::nullopt;
  return Scheme{cipher, std::move(*key), std::move(*iv)};
}

std::optional<Scheme> pbes2_scheme(const Pbes2Params& p, ByteView bmp, KdfBudget* budget) {
  const char* digest = nullptr;
  const auto& prf = p.kdf.prf->kind;
  // HMAC-SHA1 and bare SHA1 both select SHA1 as the PRF digest; any other PRF fails.
  if (std::holds_alternative<AlgSha1>(prf) || std::holds_alternative<AlgHmacWithSha1>(prf)) {
    digest = "SHA1";
  } else if (std::holds_alternative<AlgHmacWithSha256>(prf)) {
    digest = "SHA256";
  } else {
    return std::nullopt;
  }
  const EVP_CIPHER* cipher = nullptr;
  switch (p.encryption.cipher) {
    case Pbes2Cipher::Aes128Cbc: cipher = EVP_aes_128_cbc(); break;
    case Pbes2Cipher::Aes192Cbc: cipher = EVP_aes_192_cbc(); break;
    case Pbes2Cipher::Aes256Cbc: cipher = EVP_aes_256_cbc(); break;
  }
  // AES-CBC takes a 16-octet IV.
  if (p.encryption.iv.size() != 16) return std::nullopt;
  // PBKDF2 here takes the password as UTF-8 octets, so the BMP form is converted back and its zero
  // terminator dropped.
  auto password = bmp_string_to_utf8(bmp);
  if (!password) return std::nullopt;
  auto key = pbkdf2(*password, p.kdf, digest, static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher)), budget);
  if (!key) return std::nullopt;
  return Scheme{cipher, std::move(*key), SecretBytes(p.encryption.iv.begin(), p.encryption.iv.end())};
}

std::optional<Scheme> scheme_for(const AlgorithmIdentifier& alg, ByteView bmp, KdfBudget* budget) {
  if (auto* rc2 = std::get_if<AlgPbeWithSha40BitRc2Cbc>(&alg.kind)) {
    // A 5-octet key run with a 40-bit effective key length for RC2; 24 octets for three-key 3DES.
    return pkcs12_scheme(rc2->params, bmp, 5, nullptr, budget);
  }
  if (auto* des = std::get_if<AlgPbeWithSha3KeyTripleDesCbc>(&alg.kind)) {
    return pkcs12_scheme(des->params, bmp, 24, EVP_des_ede3_cbc(), budget);
  }
  if (auto* pbes2 = std::get_if<AlgPbes2>(&alg.kind)) return pbes2_scheme(pbes2->params, bmp, budget);
  return std::nullopt;
}

}  // namespace

std::optional<SecretBytes> pbe_decrypt(const AlgorithmIdentifier& alg, ByteView data,
                                       ByteView bmp_password, KdfBudget* budget) {
  // Cheap checks first: the block size is known from the kind alone.
  const std::size_t block = std::holds_alternative<AlgPbes2>(alg.kind) ? 16 : 8;
  // Unknown algorithms also get block 8 but are refused by scheme_for. e.g. 40 octets pass for
  // 3DES (5 blocks) but fail for AES (40 % 16 = 8), before any derivation is charged.
  if (data.empty() || data.size() % block != 0) return std::nullopt;
  auto scheme = scheme_for(alg, bmp_password, budget);
  if (!scheme) return std::nullopt;
  auto plain = scheme->cipher ? evp_cbc_decrypt(scheme->cipher, data, scheme->key, scheme->iv)
                              : rc2_cbc_decrypt(data, scheme->key, 40, scheme->iv);
  if (!plain || plain->empty()) return std::nullopt;
  // PKCS#7 padding: n in 1..block, the last n octets all n.
  const std::uint8_t n = plain->back();
  // e.g. a plaintext ending in 03 03 03 gives n = 3 and loses those three octets; a final 0x10
  // under an 8-octet block is refused.
  if (n == 0 || n > block || n > plain->size()) return std::nullopt;
  for (std::size_t i = plain->size() - n; i < plain->size(); ++i) {
    if ((*plain)[i] != n) return std::nullopt;
  }
  plain->resize(plain->size() - n);
  return plain;
}

}  // namespace zelan::p12
