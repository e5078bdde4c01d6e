/*
 * Maps a bounded read of a regular file onto certificate errors. Only an open failure keeps the
 * system's text.
 */
#include "cert/cert_file.h"

#include "base/file_read.h"

namespace zelan {

Result<p12::Bytes> read_cert_file(const std::string& path) {
  files::FileRead read = files::read_regular_file(path, kMaxCertFileSize);
  if (!read.failure) return std::move(read.bytes);
  if (read.failure->kind == files::ReadFailure::Kind::OpenFailed) {
    return CertError{CertError::Kind::CertFileOpenFail, std::move(read.failure->text)};
  }
  // Any other failure loses its text.
  return CertError{CertError::Kind::CertFileReadError, {}};
}

}  // namespace zelan
