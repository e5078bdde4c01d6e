// SigningCertificate: the RSA private key and the chosen X.509 certificate
// of one certificate login.
//
// Immutable once built and shared by reference (`SharedCertificate`): the
// SdkClient and the connector each hold one reference and only read it.
// The key's private values are wiped by OpenSSL when the last reference
// goes (RSA keys clear their numbers on free).
//
// What every signature needs is made once, when the certificate is built:
// the serial number's text and a prepared signing context.
//
// Thread rules: every member is const; a SigningCertificate may be read
// (and signed with) from any thread. Signing copies the prepared context
// under the certificate's own leaf mutex (see rsa_sha1::PreparedSigner);
// today it happens on the JavaScript thread, under the connector's lock for
// requests and the SdkClient's for the login.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "cert/rsa_sha1.h"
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
  // certificate's serialNumber INTEGER as encoded. The key is checked, its
  // signing context prepared and the serial text made once here.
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
  // The prepared signing context of the key (use only when `key_checked`).
  const rsa_sha1::PreparedSigner& signer() const { return signer_; }
  // The decoded certificate.
  const X509* certificate() const { return certificate_.get(); }
  // Content octets of the serialNumber INTEGER.
  std::span<const std::uint8_t> serial_octets() const { return serial_; }
  // The serial number in decimal, as cert_serial_text gives it (its error
  // for a serial number longer than 8 octets).
  const Result<std::string>& serial_text() const { return serial_text_; }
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
  rsa_sha1::PreparedSigner signer_;
  Result<std::string> serial_text_;
  bool key_checked_ = false;
};

using SharedCertificate = std::shared_ptr<const SigningCertificate>;

}  // namespace zelan
