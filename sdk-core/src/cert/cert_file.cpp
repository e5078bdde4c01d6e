#include "cert/cert_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include <sys/stat.h>
#include <sys/types.h>

namespace zelan {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_for_reading(const std::string& path) {
#ifdef _WIN32
  const std::filesystem::path p(std::u8string(path.begin(), path.end()));
  return File(::_wfopen(p.c_str(), L"rb"));
#else
  return File(std::fopen(path.c_str(), "rb"));
#endif
}

// The system's text of the last open failure: "{description} (os error {n})",
// with the operating system's own error number (Windows: its error code).
std::string open_error_text() {
#ifdef _WIN32
  const int code = static_cast<int>(_doserrno);
  const std::string description = std::system_category().message(code);
#else
  const int code = errno;
  const std::string description = std::generic_category().message(code);
#endif
  return description + " (os error " + std::to_string(code) + ")";
}

bool is_regular_file(std::FILE* file) {
#ifdef _WIN32
  struct _stat64 info;
  return _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#else
  struct stat info;
  return ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
#endif
}

}  // namespace

Result<p12::Bytes> read_cert_file(const std::string& path) {
  errno = 0;
  File file = open_for_reading(path);
  if (!file) return CertError{CertError::Kind::CertFileOpenFail, open_error_text()};
  // Asked of the open file itself, so the answer is about what is read.
  if (!is_regular_file(file.get())) return CertError{CertError::Kind::CertFileReadError, {}};
  p12::Bytes data;
  unsigned char chunk[16384];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    data.insert(data.end(), chunk, chunk + n);
    if (data.size() > kMaxCertFileSize) return CertError{CertError::Kind::CertFileReadError, {}};
    if (n < sizeof chunk) break;
  }
  if (std::ferror(file.get())) return CertError{CertError::Kind::CertFileReadError, {}};
  return data;
}

}  // namespace zelan
