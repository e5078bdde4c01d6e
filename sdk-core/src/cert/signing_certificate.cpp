#include "cert/signing_certificate.h"

namespace zelan {

SigningCertificate::SigningCertificate(ossl::PKey key, ossl::X509Cert certificate,
                                       std::vector<std::uint8_t> serial, std::string subject,
                                       UtcDateTime not_after)
    : key_(std::move(key)),
      certificate_(std::move(certificate)),
      serial_(std::move(serial)),
      subject_(std::move(subject)),
      not_after_(not_after) {}

}  // namespace zelan
