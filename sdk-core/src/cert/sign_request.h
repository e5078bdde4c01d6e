// The request signing hook: proof that a request body comes from the holder
// of the login's certificate.
//
// Thread rules: runs on the caller's thread (inside the SdkClient and
// connector mutexes the caller holds); only reads the certificate.
#pragma once

#include "base/json.h"
#include "base/result.h"
#include "cert/signing_certificate.h"

namespace zelan {

// With no certificate: does nothing. Otherwise adds to the body (a JSON
// object) "_sigs" (serial number in decimal), "_sigf" (the body's keys in
// ascending byte order joined with ",") and "_sign" (Base64 RSA PKCS#1 v1.5
// SHA-1 signature of the values in the same order joined with ","; a text
// as it is, anything else as compact JSON), replacing earlier members of
// those names. The three are computed before any is inserted.
//
// On failure (a serial number longer than 8 octets, a key that cannot sign,
// a body that is no object) the body is left unchanged and the error is
// returned: the caller must not send the request.
Status sign_request(const SharedCertificate& certificate, Json& body);

// The same with a certificate that is known to be there.
Status sign_request(const SigningCertificate& certificate, Json& body);

}  // namespace zelan
