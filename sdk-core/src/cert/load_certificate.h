// Loading the signing certificate of a certificate login from a PKCS#12
// file.
//
// Picks the first private key that decrypts with the password (it must be an
// RSA key) and the first X.509 certificate whose subject text contains the
// personal identifier. Neither the validity dates nor that key and
// certificate belong together are checked here.
//
// Errors (each a CertError held directly by the Error):
//   file cannot be opened       CertFileOpenFail
//   file cannot be read / no PFX (or octets after it)   CertFileReadError
//   a content does not decrypt or read                  KeyError
//   no shrouded key decrypts with the password          PasswordError
//   first decrypted key is no RSA PKCS#8 key            PrivateKeyGenerateError
//   no certificate's subject contains the identifier    SubjectNotMatchError
//
// Every intermediate buffer is released (and the password, its BMP form and
// the decrypted keys wiped) before returning. Nothing is logged.
//
// Thread rules: runs entirely on the calling thread; keeps nothing.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "cert/signing_certificate.h"
#include "lib/ber_reader.h"

namespace zelan {

Result<SharedCertificate> load_certificate(std::string path, std::string password,
                                           std::string personal_id);

// The same from the file's octets (the steps after reading the file).
Result<SharedCertificate> load_certificate_from_bytes(p12::ByteView file, std::string_view password,
                                                      std::string_view personal_id);

}  // namespace zelan
