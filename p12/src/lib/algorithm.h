// Algorithm identifiers of PKCS#12 files and their reader.
//
// Thread rules: plain values; the reader keeps no state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "lib/ber_reader.h"

namespace zelan::p12 {

// A value held through a pointer and copied deeply (for recursive records).
template <class T>
class Boxed {
 public:
  explicit Boxed(T value) : p_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& o) : p_(std::make_unique<T>(*o.p_)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& o) { p_ = std::make_unique<T>(*o.p_); return *this; }
  Boxed& operator=(Boxed&&) noexcept = default;
  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_.get(); }

 private:
  std::unique_ptr<T> p_;
};

struct Pkcs12PbeParams {
  Bytes salt;
  std::uint64_t iterations = 0;
};

enum class Pbes2Cipher : std::uint8_t { Aes128Cbc, Aes192Cbc, Aes256Cbc };

struct Pbes2Encryption {
  Pbes2Cipher cipher = Pbes2Cipher::Aes256Cbc;
  Bytes iv;
};

struct AlgorithmIdentifier;

struct Pbkdf2Params {
  Bytes salt;
  std::uint64_t iterations = 0;
  std::optional<std::uint64_t> key_length;  // read, never used
  Boxed<AlgorithmIdentifier> prf;           // HmacWithSha1 when absent
};

struct Pbes2Params {
  Pbkdf2Params kdf;
  Pbes2Encryption encryption;
};

struct AlgSha1 {};
struct AlgHmacWithSha1 {};  // only ever the default PBKDF2 prf
struct AlgHmacWithSha256 {};
struct AlgPbeWithSha40BitRc2Cbc {
  Pkcs12PbeParams params;
};
struct AlgPbeWithSha3KeyTripleDesCbc {
  Pkcs12PbeParams params;
};
struct AlgPbes2 {
  Pbes2Params params;
};
struct AlgOther {
  Oid algorithm;
  std::optional<Bytes> parameters;  // raw element, as in the input
};

struct AlgorithmIdentifier {
  std::variant<AlgSha1, AlgHmacWithSha1, AlgHmacWithSha256, AlgPbeWithSha40BitRc2Cbc,
               AlgPbeWithSha3KeyTripleDesCbc, AlgPbes2, AlgOther>
      kind;
};

// Reads one AlgorithmIdentifier element from `reader` (positioned on it).
Parsed<AlgorithmIdentifier> read_algorithm_identifier(BerReader& reader);

}  // namespace zelan::p12
