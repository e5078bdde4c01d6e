#include "cert/cert_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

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

}  // namespace

Result<p12::Bytes> read_cert_file(const std::string& path) {
  errno = 0;
  File file = open_for_reading(path);
  if (!file) {
    const int code = errno;
    return CertError{CertError::Kind::CertFileOpenFail,
                     std::generic_category().message(code) + " (os error " + std::to_string(code) + ")"};
  }
  p12::Bytes data;
  unsigned char chunk[16384];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    data.insert(data.end(), chunk, chunk + n);
    if (n < sizeof chunk) break;
  }
  if (std::ferror(file.get())) return CertError{CertError::Kind::CertFileReadError, {}};
  return data;
}

}  // namespace zelan
