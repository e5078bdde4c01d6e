// What the bench's own C++ programs (the floor client, the bench gateway)
// share: owners of their sockets and OpenSSL objects, the failure they throw,
// Base64 and their main. POSIX, OpenSSL and nlohmann::json only; nothing of
// the SDK.
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <cstddef>
#include <exception>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace zelan_bench {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "<what>: <OpenSSL's latest error>".
inline std::string openssl_error(const char* what) {
  char text[256] = "";
  ERR_error_string_n(ERR_get_error(), text, sizeof text);
  return std::string(what) + ": " + text;
}

struct SslCtxFree {
  void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
};
struct SslFree {
  void operator()(SSL* p) const { SSL_free(p); }
};

// Owns a socket (or any descriptor); closes it once.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

inline std::string base64(const unsigned char* data, std::size_t size) {
  std::string out(4 * ((size + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// The main of a program run as `<name> <config.json>`: `run(config)` on the
// parsed file gives the exit status; a failure is written on standard output
// as "error <text>" (the line its driver reads) and exits 1.
template <class Run>
int main_with_config(int argc, char** argv, const char* name, Run run) {
  if (argc != 2) {
    std::cerr << "usage: " << name << " <config.json>\n";
    return 2;
  }
  try {
    std::ifstream file(argv[1]);
    if (!file) throw Failure(std::string("cannot read ") + argv[1]);
    return run(nlohmann::json::parse(file));
  } catch (const std::exception& e) {
    std::cout << "error " << e.what() << std::endl;
    return 1;
  }
}

}  // namespace zelan_bench
