// Reading the user's certificate file whole.
//
// Thread rules: may run on any thread; keeps nothing.
#pragma once

#include <cstddef>
#include <string>

#include "base/result.h"
#include "lib/secure_bytes.h"

namespace zelan {

// Certificate files are small (a few KiB); a larger one is refused unread.
inline constexpr std::size_t kMaxCertFileSize = 1024 * 1024;

// The octets of the file at `path` (UTF-8; relative to the working
// directory). CertError::CertFileOpenFail with the system's error text
// ("{description} (os error {n})") when it cannot be opened,
// CertError::CertFileReadError when it cannot be read, is not a regular
// file (a device, a FIFO, a socket, a directory: refused at once, never
// waited on) or holds more than kMaxCertFileSize octets (reading stops
// there).
Result<p12::Bytes> read_cert_file(const std::string& path);

}  // namespace zelan
