// RC2, the PKCS#12 key derivation, the password forms and pbe_decrypt.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>

#include <set>

#include "cert_der_builder.h"
#include "lib/kdf.h"
#include "lib/ossl_ptr.h"
#include "lib/pbe.h"
#include "lib/rc2.h"

namespace zelan::p12 {
namespace {

using certtest::Bytes;

// Parses two hex digits at a time. A trailing odd digit is dropped, so "0a1" gives {0x0a}, and
// std::stoul throws on anything that is not hex.
Bytes hex(const std::string& h) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
  return out;
}

// Each vector gives the key, the effective key bits, the plaintext and the ciphertext. Only
// decryption is checked, one 8-octet block per vector.
TEST(CertRc2, DecryptsTheRfc2268Vectors) {
  struct Vector {
    const char* key;
    unsigned effective_bits;
    const char* plain;
    const char* cipher;
  };
  const Vector vectors[] = {
      {"0000000000000000", 63, "0000000000000000", "ebb773f993278eff"},
      {"ffffffffffffffff", 64, "ffffffffffffffff", "278b27e42e2f0d49"},
      {"3000000000000000", 64, "1000000000000001", "30649edf9be7d2c2"},
      {"88", 64, "0000000000000000", "61a8a244adacccf0"},
      {"88bca90e90875a", 64, "0000000000000000", "6ccf4308974c267f"},
      {"88bca90e90875a7f0f79c384627bafb2", 64, "0000000000000000", "1a807d272bbe5db1"},
      {"88bca90e90875a7f0f79c384627bafb2", 128, "0000000000000000", "2269552ab0f85ca6"},
      {"88bca90e90875a7f0f79c384627bafb216f80a6f85920584c42fceb0be255daf1e", 129, "0000000000000000",
       "5b78d3a43dfff1f1"},
  };
  for (const auto& v : vectors) {
    // make returns an empty optional for keys it refuses. The vectors take keys from 1 to 33
    // octets.
    auto key = Rc2Key::make(hex(v.key), v.effective_bits);
    ASSERT_TRUE(key.has_value());
    const Bytes c = hex(v.cipher);
    Bytes out(8);
    key->decrypt_block(c.data(), out.data());
    EXPECT_EQ(out, hex(v.plain)) << v.key << " / " << v.effective_bits;
  }
  // A key of 0 octets and one of 129 octets are both refused.
  EXPECT_FALSE(Rc2Key::make(Bytes{}, 40).has_value());
  EXPECT_FALSE(Rc2Key::make(Bytes(129, 1), 40).has_value());
}

TEST(CertRc2, CbcChainsBlocksAndRefusesPartialBlocks) {
  // Two blocks of the first vector: the second is XORed with the first
  // cipher block, the first with the IV.
  const Bytes key(8, 0);
  // The same cipher block appears twice. The first decrypts to zero and is XORed with the IV,
  // giving the IV. The second decrypts to zero again and is XORed with the first cipher block,
  // giving ebb773f993278eff.
  const Bytes c = hex("ebb773f993278effebb773f993278eff");
  const Bytes iv = hex("0102030405060708");
  auto plain = rc2_cbc_decrypt(c, key, 63, iv);
  ASSERT_TRUE(plain);
  EXPECT_EQ(Bytes(plain->begin(), plain->end()), certtest::cat({iv, hex("ebb773f993278eff")}));
  // Seven octets is not a whole 8-octet block, so nothing is returned.
  EXPECT_FALSE(rc2_cbc_decrypt(hex("ebb773f993278e"), key, 63, iv));
}

// The BMP form is big-endian UTF-16 followed by two zero octets. For example, U+4E2D becomes 4E 2D
// 00 00, and U+1F600 becomes the surrogate pair D83D DE00 and then 00 00.
TEST(CertKdf, PasswordBmpForm) {
  auto bmp = [](std::string_view s) { auto b = password_to_bmp_string(s); return Bytes(b.begin(), b.end()); };
  EXPECT_EQ(bmp(""), (Bytes{0, 0}));
  EXPECT_EQ(bmp("Ab"), (Bytes{0, 'A', 0, 'b', 0, 0}));
  EXPECT_EQ(bmp("\xE4\xB8\xAD"), (Bytes{0x4E, 0x2D, 0, 0}));
  EXPECT_EQ(bmp("\xF0\x9F\x98\x80"), (Bytes{0xD8, 0x3D, 0xDE, 0x00, 0, 0}));  // surrogate pair
  // And back, for PBES2.
  const Bytes pair{0xD8, 0x3D, 0xDE, 0x00, 0, 0};
  // The conversion back consumes the terminating zeros, which is why the result is exactly the
  // four UTF-8 octets.
  auto back = bmp_string_to_utf8(pair);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(back->begin(), back->end()), "\xF0\x9F\x98\x80");
  // An unpaired high surrogate and an odd octet count both give an empty result rather than
  // guessed text.
  EXPECT_FALSE(bmp_string_to_utf8(Bytes{0xD8, 0x3D, 0, 0}));  // unpaired surrogate
  EXPECT_FALSE(bmp_string_to_utf8(Bytes{0x00, 'A', 'B'}));    // odd length
}

// Checks every combination against PKCS12_key_gen_uni with SHA-1. The salts have 0, 8 and 65
// octets, the last one longer than SHA-1's 64-octet block. The lengths go up to 45, which needs
// more than one 20-octet hash output. The ids 1, 2 and 3 select key, IV and MAC material.
TEST(CertKdf, MatchesOpenSslPkcs12KeyGen) {
  // OpenSSL's own PKCS#12 derivation serves as the reference here.
  const Bytes salts[] = {{}, {1, 2, 3, 4, 5, 6, 7, 8}, Bytes(65, 0xA5)};
  for (const std::string password : {"", "zelan-pass", "\xF0\x9F\x98\x80-\xE4\xB8\xAD"}) {
    const auto bmp = password_to_bmp_string(password);
    for (const Bytes& salt : salts) {
      for (std::uint64_t iterations : {1, 3, 2048}) {
        for (std::uint8_t id : {1, 2, 3}) {
          for (std::size_t length : {5, 8, 24, 45}) {
            auto ours = pkcs12_derive_key(bmp, salt, iterations, id, length);
            ASSERT_TRUE(ours);
            Bytes ref(length);
            // The const_casts are only there because this OpenSSL call takes non-const pointers.
            // The sizes are small enough for int.
            ASSERT_EQ(PKCS12_key_gen_uni(const_cast<unsigned char*>(bmp.data()), static_cast<int>(bmp.size()),
                                         const_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                                         id, static_cast<int>(iterations), static_cast<int>(length), ref.data(),
                                         EVP_sha1()),
                      1);
            EXPECT_EQ(Bytes(ours->begin(), ours->end()), ref)
                << password << " salt " << salt.size() << " it " << iterations << " id " << int(id);
          }
        }
      }
    }
  }
}

// With no iterations the output is the id octet repeated: 24 octets of 0x01 for the key and 8 of
// 0x02 for the IV. One iteration more than kMaxIterations is refused.
TEST(CertKdf, ZeroIterationsRepeatTheId) {
  const auto bmp = password_to_bmp_string("x");
  auto key = pkcs12_derive_key(bmp, Bytes{1, 2}, 0, 1, 24);
  auto iv = pkcs12_derive_key(bmp, Bytes{1, 2}, 0, 2, 8);
  EXPECT_EQ(Bytes(key->begin(), key->end()), Bytes(24, 1));
  EXPECT_EQ(Bytes(iv->begin(), iv->end()), Bytes(8, 2));
  EXPECT_FALSE(pkcs12_derive_key(bmp, Bytes{1}, kMaxIterations + 1, 1, 24));
}

// CBC encryption by OpenSSL, with PKCS#7 padding unless `pad` is false.
Bytes encrypt(const EVP_CIPHER* cipher, const Bytes& key, const Bytes& iv, const Bytes& plain, bool pad = true) {
  ossl::CipherCtx ctx(EVP_CIPHER_CTX_new());
  Bytes out(plain.size() + 32);
  int n = 0, tail = 0;
  EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data());
  EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0);
  EVP_EncryptUpdate(ctx.get(), out.data(), &n, plain.data(), static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(ctx.get(), out.data() + n, &tail);
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

// This reference runs PBKDF2 on the password's raw UTF-8 octets, not on the BMP form.
Bytes pbkdf2(const std::string& password, const Bytes& salt, int iterations, const EVP_MD* md, int length) {
  Bytes key(static_cast<std::size_t>(length));
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                    iterations, md, length, key.data());
  return key;
}

// Builds a PBES2 AlgorithmIdentifier from the given prf, iteration count, cipher, IV and salt,
// with the Pbkdf2Params third field left empty.
AlgorithmIdentifier pbes2_alg(AlgorithmIdentifier prf, std::uint64_t iterations, Pbes2Cipher cipher,
                              Bytes iv, Bytes salt) {
  Pbkdf2Params kdf{std::move(salt), iterations, std::nullopt, Boxed<AlgorithmIdentifier>(std::move(prf))};
  return AlgorithmIdentifier{AlgPbes2{Pbes2Params{std::move(kdf), Pbes2Encryption{cipher, std::move(iv)}}}};
}

// pbe_decrypt receives the BMP form of the password, as the loaders pass it. Any failure becomes
// nullopt, and a success is copied into plain Bytes for comparison.
std::optional<Bytes> decrypt(const AlgorithmIdentifier& alg, const Bytes& data, std::string_view password) {
  auto out = pbe_decrypt(alg, data, password_to_bmp_string(password));
  if (!out) return std::nullopt;
  return Bytes(out->begin(), out->end());
}

TEST(CertPbe, Pbes2ByPrfCipherAndIterationCount) {
  const Bytes salt{9, 8, 7, 6, 5, 4, 3, 2};
  const Bytes iv(16, 0x42);
  const Bytes plain{'s', 'e', 'c', 'r', 'e', 't'};
  const std::string password = "p\xC3\xA4ss";  // non-ASCII: PBKDF2 works on the UTF-8 octets
  struct Case {
    AlgorithmIdentifier prf;
    const EVP_MD* md;
    Pbes2Cipher cipher;
    const EVP_CIPHER* evp;
    std::uint64_t iterations;  // as written in the file
    int effective;             // what PBKDF2 must run
  };
  // The last two rows fix how the written count is read. A count of 0 runs PBKDF2 once, and 2^32 +
  // 5 = 4294967301 runs it 5 times, that is, only the low 32 bits are used.
  const Case cases[] = {
      {{AlgHmacWithSha256{}}, EVP_sha256(), Pbes2Cipher::Aes256Cbc, EVP_aes_256_cbc(), 2048, 2048},
      {{AlgHmacWithSha1{}}, EVP_sha1(), Pbes2Cipher::Aes128Cbc, EVP_aes_128_cbc(), 7, 7},
      {{AlgSha1{}}, EVP_sha1(), Pbes2Cipher::Aes192Cbc, EVP_aes_192_cbc(), 1, 1},
      {{AlgHmacWithSha256{}}, EVP_sha256(), Pbes2Cipher::Aes128Cbc, EVP_aes_128_cbc(), 0, 1},
      {{AlgHmacWithSha256{}}, EVP_sha256(), Pbes2Cipher::Aes128Cbc, EVP_aes_128_cbc(), (1ull << 32) + 5, 5},
  };
  for (const auto& c : cases) {
    const Bytes key = pbkdf2(password, salt, c.effective, c.md, EVP_CIPHER_get_key_length(c.evp));
    const Bytes data = encrypt(c.evp, key, iv, plain);
    EXPECT_EQ(decrypt(pbes2_alg(c.prf, c.iterations, c.cipher, iv, salt), data, password), plain)
        << c.iterations;
    // A wrong password may give nothing at all or different octets; either way it must not give
    // the plaintext.
    EXPECT_NE(decrypt(pbes2_alg(c.prf, c.iterations, c.cipher, iv, salt), data, "wrong"), plain);
  }
  // Another prf, or an IV that is not 16 octets: no result.
  const Bytes key = pbkdf2(password, salt, 3, EVP_sha256(), 32);
  const Bytes data = encrypt(EVP_aes_256_cbc(), key, iv, plain);
  // A prf outside the known kinds gives no result, and so does an 8-octet IV with AES, whose block
  // is 16 octets.
  EXPECT_FALSE(decrypt(pbes2_alg({AlgOther{{1, 2, 840, 113549, 2, 11}, std::nullopt}}, 3, Pbes2Cipher::Aes256Cbc, iv, salt), data, password));
  EXPECT_FALSE(decrypt(pbes2_alg({AlgHmacWithSha256{}}, 3, Pbes2Cipher::Aes256Cbc, Bytes(8, 0x42), salt), data, password));
}

TEST(CertPbe, Pkcs12SchemesWithZeroIterationsUseTheRepeatedId) {
  // With 0 iterations the key is all 0x01 and the IV all 0x02.
  const Bytes plain(16, 0x33);  // a whole block of padding follows
  // With an 8-octet DES block, 16 octets of plaintext pad to 16 + 8 = 24 octets of ciphertext.
  const Bytes data = encrypt(EVP_des_ede3_cbc(), Bytes(24, 1), Bytes(8, 2), plain);
  ASSERT_EQ(data.size(), 24u);
  const AlgorithmIdentifier des{AlgPbeWithSha3KeyTripleDesCbc{{Bytes{1, 2, 3}, 0}}};
  EXPECT_EQ(decrypt(des, data, "anything"), plain);
}

// An empty plaintext encrypts to a single 16-octet block of padding, which decrypts back to empty.
TEST(CertPbe, LengthsPaddingAndUnknownAlgorithms) {
  const Bytes key = pbkdf2("", {1}, 1, EVP_sha256(), 16);
  const Bytes iv(16, 0);
  const auto alg = pbes2_alg({AlgHmacWithSha256{}}, 1, Pbes2Cipher::Aes128Cbc, iv, {1});
  // The empty password works.
  EXPECT_EQ(decrypt(alg, encrypt(EVP_aes_128_cbc(), key, iv, {}), ""), Bytes{});
  // Empty input and 15 octets are not whole AES blocks, so both give no result.
  EXPECT_FALSE(decrypt(alg, {}, ""));
  EXPECT_FALSE(decrypt(alg, Bytes(15, 0), ""));
  // Raw blocks whose last octet is 0 or above the block size: invalid padding.
  for (std::uint8_t last : {0x00, 0x11}) {
    Bytes block(16, 0);
    block[15] = last;
    EXPECT_FALSE(decrypt(alg, encrypt(EVP_aes_128_cbc(), key, iv, block, false), "")) << int(last);
  }
  // This scheme is carried as AlgOther with no parameters, and pbe_decrypt gives it no result.
  const AlgorithmIdentifier rc2_128{AlgOther{{1, 2, 840, 113549, 1, 12, 1, 5}, std::nullopt}};
  EXPECT_FALSE(decrypt(rc2_128, Bytes(16, 0), ""));
}

TEST(CertPbe, DecryptsAPkcs8KeyWithTheDefaultPrf) {
  // EncryptedPrivateKeyInfo made by the openssl tool, PBES2 without prf.
  const Bytes epki = certtest::read_fixture("key_pbes2_sha1.p8");
  // The EncryptedPrivateKeyInfo is a SEQUENCE of an AlgorithmIdentifier followed by an OCTET
  // STRING, and it is read in that order.
  BerReader top(epki);
  auto r = top.sequence();
  ASSERT_TRUE(r.ok());
  auto alg = read_algorithm_identifier(r.value());
  ASSERT_TRUE(alg.ok());
  // The file names no prf, and the reader fills in HMAC-SHA1 as the default.
  EXPECT_TRUE(std::holds_alternative<AlgHmacWithSha1>(std::get<AlgPbes2>(alg.value().kind).params.kdf.prf->kind));
  auto data = r.value().octet_string();
  ASSERT_TRUE(data.ok());
  auto key = decrypt(alg.value(), data.value(), certtest::kPassword);
  ASSERT_TRUE(key);
  // The first octet 0x30 is the SEQUENCE tag that opens a decrypted PrivateKeyInfo.
  EXPECT_EQ(key->at(0), 0x30);  // a PrivateKeyInfo SEQUENCE
  EXPECT_NE(decrypt(alg.value(), data.value(), "wrong-pass"), key);
}

}  // namespace
}  // namespace zelan::p12
