// Octet buffers for secrets (passwords, derived keys, decrypted key material).
//
// `SecretBytes` wipes its memory with OPENSSL_cleanse whenever it releases it
// (destruction, reallocation on growth, clear + shrink), so no copy of a
// secret outlives its buffer. `Bytes` is the plain form for public octets.
//
// Thread rules: plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <openssl/crypto.h>

namespace zelan::p12 {

template <class T>
struct CleansingAllocator {
  using value_type = T;
  CleansingAllocator() noexcept = default;
  template <class U>
  CleansingAllocator(const CleansingAllocator<U>&) noexcept {}  // NOLINT

  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    OPENSSL_cleanse(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const CleansingAllocator<U>&) const noexcept { return true; }
};

using Bytes = std::vector<std::uint8_t>;
using SecretBytes = std::vector<std::uint8_t, CleansingAllocator<std::uint8_t>>;
// Overwrites the characters of a text that held a secret (including a short
// one held inside the object) and empties it.
inline void wipe(std::string& text) noexcept {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

}  // namespace zelan::p12
