// What signed requests and certificate logins carry of the certificate:
// the serial number as decimal text and RSA signatures.
//
// Thread rules: pure functions of their arguments; they only read the
// certificate and may run on any thread.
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
Result<std::string> cert_serial_text(std::span<const std::uint8_t> serial);

// RSASSA-PKCS1-v1_5 with SHA-1 over the text's UTF-8 octets, in Base64
// (standard alphabet, padded, no line breaks). The signature is verified
// with the public key before it is returned; a failure (a key shorter than
// 46 octets, inconsistent key values) is the plain message
// "signature operation failed".
Result<std::string> sign_sha1_rsa_base64(const SigningCertificate& certificate, std::string_view text);

}  // namespace zelan
