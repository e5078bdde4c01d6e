// Reading the user's certificate file whole.
//
// Thread rules: may run on any thread; keeps nothing.
#pragma once

#include <string>

#include "base/result.h"
#include "lib/secure_bytes.h"

namespace zelan {

// The octets of the file at `path` (UTF-8; relative to the working
// directory). CertError::CertFileOpenFail with the system's error text
// ("{description} (os error {n})") when it cannot be opened,
// CertError::CertFileReadError when it cannot be read.
Result<p12::Bytes> read_cert_file(const std::string& path);

}  // namespace zelan
