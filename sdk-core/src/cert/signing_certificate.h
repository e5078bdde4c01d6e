// SigningCertificate: the RSA private key and the chosen X.509 certificate
// of one certificate login.
//
// Immutable once built and shared by reference (`SharedCertificate`): the
// SdkClient and the connector each hold one reference and only read it.
// The key's private values are wiped by OpenSSL when the last reference
// goes (RSA keys clear their numbers on free).
//
// Thread rules: every member is const; a SigningCertificate may be read
// (and signed with) from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lib/ossl_ptr.h"

namespace zelan {

// A UTC date and time: whole seconds since 1970-01-01T00:00:00Z and the
// nanoseconds within that second.
struct UtcDateTime {
  std::int64_t seconds = 0;
  std::uint32_t nanos = 0;
  auto operator<=>(const UtcDateTime&) const = default;
};

// Declared `struct` so that forward declarations elsewhere match (MSVC
// mangles the class key).
struct SigningCertificate {
 public:
  // `key` should be an RSA key; `serial` is the content octets of the
  // certificate's serialNumber INTEGER as encoded. The key is checked once
  // here (see `key_checked`).
  SigningCertificate(ossl::PKey key, ossl::X509Cert certificate, std::vector<std::uint8_t> serial,
                     std::string subject, UtcDateTime not_after);

  SigningCertificate(const SigningCertificate&) = delete;
  SigningCertificate& operator=(const SigningCertificate&) = delete;

  // The RSA private key (for signing; never written to).
  EVP_PKEY* key() const { return key_.get(); }
  // True when the key is an RSA key of at least 46 octets whose private and
  // public values agree: a probe text signed with it verifies with its
  // public half. A key that fails must not be used to sign.
  bool key_checked() const { return key_checked_; }
  // The decoded certificate.
  const X509* certificate() const { return certificate_.get(); }
  // Content octets of the serialNumber INTEGER.
  std::span<const std::uint8_t> serial_octets() const { return serial_; }
  // The subject as text (see subject_text.h).
  const std::string& subject_text() const { return subject_; }
  // notAfter of the certificate.
  UtcDateTime not_after_utc() const { return not_after_; }

 private:
  ossl::PKey key_;
  ossl::X509Cert certificate_;
  std::vector<std::uint8_t> serial_;
  std::string subject_;
  UtcDateTime not_after_;
  bool key_checked_ = false;
};

using SharedCertificate = std::shared_ptr<const SigningCertificate>;

}  // namespace zelan
