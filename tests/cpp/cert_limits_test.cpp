// Certificate files cannot make a login read without end or derive keys for
// hours: only regular files of at most 1 MiB are read, and the key
// derivations of one file share one bounded budget.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <filesystem>

#include <openssl/evp.h>

#include "cert/cert_file.h"
#include "cert/load_certificate.h"
#include "cert_der_builder.h"
#include "lib/kdf.h"
#include "lib/pfx.h"

namespace zelan {
namespace {

namespace fs = std::filesystem;
using namespace certtest;  // NOLINT
using Clock = std::chrono::steady_clock;
using Kind = CertError::Kind;

std::optional<Kind> error_kind(const Result<SharedCertificate>& r) {
  if (r.ok()) return std::nullopt;
  const CertError* e = r.error().get<CertError>();
  return e ? std::optional<Kind>(e->kind) : std::nullopt;
}

TEST(CertLimits, OnlySmallRegularFilesAreRead) {
  const fs::path dir = fs::temp_directory_path() / ("zelan_cert_limits_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path huge = dir / "huge.p12";
  { std::ofstream(huge, std::ios::binary) << "0"; }
  fs::resize_file(huge, std::uintmax_t{8} << 30);  // sparse: 8 GiB of zeros
  const fs::path just_over = dir / "over.p12";
  { std::ofstream(just_over, std::ios::binary) << std::string(kMaxCertFileSize + 1, '\0'); }
  // A FIFO with no writer: a blocking open would wait for one for ever.
  const fs::path fifo = dir / "fifo.p12";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A socket cannot even be opened; it is still "not a file", not a missing one.
  const fs::path socket_path = dir / "socket.p12";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"an endless device", "/dev/zero"},
      {"a device that never ends a read", "/dev/tty"},
      {"a FIFO without a writer", fifo.string()},
      {"a socket", socket_path.string()},
      {"a directory", dir.string()},
      {"a huge file", huge.string()},
      {"one octet past the cap", just_over.string()},
  };
  for (const auto& c : cases) {
    if (!fs::exists(c.path)) continue;
    const auto start = Clock::now();
    auto read = read_cert_file(c.path);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << c.what;
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.error().get<CertError>()->kind, Kind::CertFileReadError) << c.what;
    EXPECT_EQ(error_kind(load_certificate(c.path, kPassword, kUserId)), Kind::CertFileReadError) << c.what;
  }
  // A real certificate file is well within the cap.
  EXPECT_TRUE(read_cert_file(fixture_path("aes256.p12")).ok());
  ::close(listener);
  fs::remove_all(dir);
}

// A PFX whose contents are `count` copies of one encrypted content: PBES2,
// PBKDF2 (HMAC-SHA1) at `iterations`, AES-128-CBC, holding an empty
// SafeContents encrypted under the password (or, when `valid` is false,
// 16 octets that decrypt to nothing valid).
Bytes pfx_of_encrypted_contents(int count, std::uint64_t iterations, bool valid) {
  const Bytes salt(8, 0x5A);
  const Bytes iv(16, 0x11);
  Bytes encrypted(16, 0x42);
  if (valid) {
    unsigned char key[16];
    PKCS5_PBKDF2_HMAC_SHA1(kPassword, static_cast<int>(std::strlen(kPassword)), salt.data(),
                           static_cast<int>(salt.size()), static_cast<int>(iterations), sizeof key, key);
    const Bytes plain = seq({});
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, tail = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv.data());
    EVP_EncryptUpdate(ctx, encrypted.data(), &n, plain.data(), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, encrypted.data() + n, &tail);
    encrypted.resize(static_cast<std::size_t>(n + tail));
    EVP_CIPHER_CTX_free(ctx);
  }
  const Bytes data_oid = oid({1, 2, 840, 113549, 1, 7, 1});
  const Bytes algorithm =
      seq({oid({1, 2, 840, 113549, 1, 5, 13}),
           seq({seq({oid({1, 2, 840, 113549, 1, 5, 12}), seq({octets(salt), integer(iterations)})}),
                seq({oid({2, 16, 840, 1, 101, 3, 4, 1, 2}), octets(iv)})})});
  const Bytes content = seq({oid({1, 2, 840, 113549, 1, 7, 6}),
                             ctx0(seq({integer(0), seq({data_oid, algorithm, tlv(0x80, encrypted)})}))});
  Bytes contents;
  for (int i = 0; i < count; ++i) contents = cat({contents, content});
  return seq({integer(3), seq({data_oid, ctx0(octets(tlv(0x30, contents)))})});
}

TEST(CertLimits, ContentsAtTheIterationCapFailBeforeAnyDerivation) {
  // Each derivation alone is allowed; one such file used to cost seconds
  // per content.
  const Bytes file = pfx_of_encrypted_contents(8, p12::kMaxIterations, false);
  const auto start = Clock::now();
  auto loaded = load_certificate_from_bytes(file, kPassword, kUserId);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(error_kind(loaded), Kind::KeyError);
}

TEST(CertLimits, TheDerivationsOfOneFileShareOneBudget) {
  constexpr std::uint64_t kIterations = 2048;
  const Bytes file = pfx_of_encrypted_contents(8, kIterations, true);
  auto pfx = p12::parse_pfx(file);
  ASSERT_TRUE(pfx.ok());
  const p12::SecretBytes bmp = p12::password_to_bmp_string(kPassword);
  auto visit_all = [&](std::uint64_t budget_left, int& visited) {
    p12::KdfBudget budget{budget_left};
    visited = 0;
    return p12::visit_safe_bags(pfx.value(), bmp, budget, [&](std::vector<p12::SafeBag>&) {
      ++visited;
      return false;
    });
  };
  int visited = 0;
  EXPECT_TRUE(visit_all(8 * kIterations, visited).ok());
  EXPECT_EQ(visited, 8);
  // Enough for four contents: the fifth is refused, each within the cap.
  EXPECT_FALSE(visit_all(4 * kIterations + kIterations / 2, visited).ok());
  EXPECT_EQ(visited, 4);
  // A visitor that has what it needs stops the decryption there.
  p12::KdfBudget budget{8 * kIterations};
  EXPECT_TRUE(p12::visit_safe_bags(pfx.value(), bmp, budget, [](std::vector<p12::SafeBag>&) { return true; }).ok());
  EXPECT_EQ(budget.left, 7 * kIterations);
  // The default budget of a file holds many real files' worth of work.
  EXPECT_GE(p12::kMaxFileWork, 100u * 2 * 10000);
}

}  // namespace
}  // namespace zelan
