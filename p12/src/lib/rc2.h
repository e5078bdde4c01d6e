// RC2 (RFC 2268) decryption, as used by PKCS#12's 40-bit RC2-CBC.
//
// Thread rules: an Rc2Key is immutable after construction and wipes its
// expanded key when destroyed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "lib/ber_reader.h"
#include "lib/secure_bytes.h"

namespace zelan::p12 {

class Rc2Key {
 public:
  static constexpr std::size_t kBlockSize = 8;

  // `key`: 1 to 128 octets; `effective_bits`: 1 to 1024.
  static std::optional<Rc2Key> make(ByteView key, unsigned effective_bits);

  Rc2Key(const Rc2Key&) = delete;
  Rc2Key& operator=(const Rc2Key&) = delete;
  Rc2Key(Rc2Key&& other) noexcept;
  Rc2Key& operator=(Rc2Key&&) = delete;
  ~Rc2Key();

  // Decrypts one 8-octet block; `in` and `out` may be the same.
  void decrypt_block(const std::uint8_t* in, std::uint8_t* out) const;

 private:
  Rc2Key() = default;
  std::array<std::uint16_t, 64> k_{};
};

// CBC-mode decryption without padding removal; `data` must be a multiple of
// the block size and `iv` one block long, else nothing.
std::optional<SecretBytes> rc2_cbc_decrypt(ByteView data, ByteView key, unsigned effective_bits,
                                           ByteView iv);

}  // namespace zelan::p12
