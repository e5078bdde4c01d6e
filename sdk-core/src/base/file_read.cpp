#include "base/file_read.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace zelan::files {
namespace {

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

FileRead failed(ReadFailure::Kind kind, std::string text = {}) {
  return FileRead{{}, ReadFailure{kind, std::move(text)}};
}

#ifdef _WIN32

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

FileRead read_file(const std::string& path, std::size_t limit) {
  const std::filesystem::path p(std::u8string(path.begin(), path.end()));
  _doserrno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(::_wfopen(p.c_str(), L"rb"));
  if (!file) return failed(ReadFailure::Kind::OpenFailed, open_error_text());
  struct _stat64 info;
  if (_fstat64(_fileno(file.get()), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    return failed(ReadFailure::Kind::NotRegular);
  }
  if (static_cast<std::uint64_t>(info.st_size) > limit) return failed(ReadFailure::Kind::TooLarge);
  FileRead out;
  unsigned char chunk[16384];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    out.bytes.insert(out.bytes.end(), chunk, chunk + n);
    if (out.bytes.size() > limit) return failed(ReadFailure::Kind::TooLarge);
    if (n < sizeof chunk) break;
  }
  if (std::ferror(file.get())) return failed(ReadFailure::Kind::ReadFailed);
  return out;
}

#else

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

FileRead read_file(const std::string& path, std::size_t limit) {
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
#ifdef O_CLOEXEC
  flags |= O_CLOEXEC;
#endif
  Descriptor file{::open(path.c_str(), flags)};
  if (file.fd < 0) {
    const std::string text = open_error_text();
    // A socket cannot be opened at all; it is still "not a file" rather
    // than a missing one.
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      return failed(ReadFailure::Kind::NotRegular);
    }
    return failed(ReadFailure::Kind::OpenFailed, text);
  }
  // Asked of the open file itself, so the answer is about what is read.
  struct stat info;
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return failed(ReadFailure::Kind::NotRegular);
  // A file that says it is too large is refused without reading it; one that
  // grows while it is read is still stopped at the limit below.
  if (static_cast<std::uint64_t>(info.st_size) > limit) return failed(ReadFailure::Kind::TooLarge);
  FileRead out;
  unsigned char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(ReadFailure::Kind::ReadFailed);
    }
    if (n == 0) break;
    out.bytes.insert(out.bytes.end(), chunk, chunk + n);
    if (out.bytes.size() > limit) return failed(ReadFailure::Kind::TooLarge);
  }
  return out;
}

#endif

}  // namespace

FileRead read_regular_file(const std::string& path, std::size_t limit) {
  errno = 0;
  return read_file(path, limit);
}

}  // namespace zelan::files
