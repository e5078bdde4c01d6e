// What signed requests and certificate logins carry of the certificate:
// the serial number as decimal text and RSA signatures.
//
// Thread rules: functions of their arguments; they only read the
// certificate (signing copies its prepared context, see
// signing_certificate.h) and may run on any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cert/signing_certificate.h"

namespace zelan {

// The serial number's content octets read as an unsigned big-endian number,
// in decimal ("0" for none). More than 8 octets is an error (plain message).
// A certificate keeps its own (SigningCertificate::serial_text).
Result<std::string> cert_serial_text(std::span<const std::uint8_t> serial);

// RSASSA-PKCS1-v1_5 with SHA-1 over the text's UTF-8 octets, in Base64
// (standard alphabet, padded, no line breaks). A failure (a key that did not
// pass the certificate's key check: not RSA, shorter than 46 octets,
// inconsistent values) is the plain message "signature operation failed".
Result<std::string> sign_sha1_rsa_base64(const SigningCertificate& certificate, std::string_view text);

}  // namespace zelan
