// Password forms and the PKCS#12 key derivation (RFC 7292 Appendix B.2).
//
// Thread rules: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/ber_reader.h"
#include "lib/secure_bytes.h"

namespace zelan::p12 {

// Iteration counts above this give no key (a file cannot make a login run
// for hours); real files use a few thousand.
inline constexpr std::uint64_t kMaxIterations = 10'000'000;

// The key-derivation work one certificate file may cost, in hash
// iterations summed over every derivation it asks for (contents and keys).
// A file that would need more fails before the derivation that would pass
// it, so many contents each within kMaxIterations cannot add up to hours.
inline constexpr std::uint64_t kMaxFileWork = 4'000'000;

// What is left of a file's derivation work; one per file, on one thread.
struct KdfBudget {
  std::uint64_t left = kMaxFileWork;

  // Takes `work` when that much is left; false (taking nothing) otherwise.
  bool spend(std::uint64_t work) {
    if (work > left) return false;
    left -= work;
    return true;
  }
};

// The BMP form of a password: its UTF-16 code units high octet first, then
// two zero octets. Malformed UTF-8 octets count as U+FFFD.
SecretBytes password_to_bmp_string(std::string_view password);

// The text back from a BMP form, as UTF-8: a final pair of zero octets is
// dropped; an odd length or an unpaired surrogate gives nothing.
std::optional<SecretBytes> bmp_string_to_utf8(ByteView bmp);

// RFC 7292 B.2 with SHA-1; `id` 1 for a key, 2 for an IV, 3 for a MAC key.
// An iteration count of 0 applies no hash. Empty when the count is above
// kMaxIterations, when `budget` (if given) has less left than the
// iterations times the output blocks, or when the hash fails.
std::optional<SecretBytes> pkcs12_derive_key(ByteView bmp_password, ByteView salt,
                                             std::uint64_t iterations, std::uint8_t id,
                                             std::size_t length, KdfBudget* budget = nullptr);

}  // namespace zelan::p12
