// Damaged PKCS#12 files: truncated and corrupted copies of good files give
// CertErrors (or, where the damage lies in unchecked octets, a certificate),
// never a crash. Worth running under the sanitizers (ZELAN_SANITIZE=ON).
#include <gtest/gtest.h>

#include <random>

#include "cert/load_certificate.h"
#include "cert_der_builder.h"
#include "lib/pfx.h"

namespace zelan {
namespace {

using certtest::Bytes;

// Loads the bytes; fails the test unless the result is a certificate or a
// CertError. Returns true when it loaded.
bool loads(const Bytes& file, const std::string& what) {
  auto r = load_certificate_from_bytes(file, certtest::kPassword, certtest::kUserId);
  if (!r.ok()) {
    EXPECT_TRUE(r.error().holds<CertError>()) << what;
  }
  // The reader alone must behave as well.
  auto pfx = p12::parse_pfx(file);
  if (pfx.ok()) (void)p12::decrypt_safe_bags(pfx.value(), certtest::kPassword);
  return r.ok();
}

class CertMutation : public ::testing::TestWithParam<const char*> {};

TEST_P(CertMutation, TruncatedFilesAreErrors) {
  const Bytes good = certtest::read_fixture(GetParam());
  ASSERT_TRUE(loads(good, "intact"));
  // Every length up to 64, then about 100 more spread over the file.
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n < 64; ++n) lengths.push_back(n);
  for (std::size_t n = 64; n < good.size(); n += std::max<std::size_t>(1, good.size() / 100)) lengths.push_back(n);
  lengths.push_back(good.size() - 1);
  for (std::size_t n : lengths) {
    EXPECT_FALSE(loads(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), "truncated"))
        << n;
  }
}

TEST_P(CertMutation, CorruptedOctetsNeverCrash) {
  const Bytes good = certtest::read_fixture(GetParam());
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<std::size_t> position(0, good.size() - 1);
  const std::uint8_t specials[] = {0x00, 0x80, 0x81, 0x84, 0xFF, 0x7F, 0x30, 0x24};
  int damaged = 0;
  for (int i = 0; i < 250; ++i) {
    Bytes bad = good;
    const std::size_t at = position(rng);
    // Early octets are mostly tags and lengths: hit them more often.
    const std::size_t where = (i % 3 == 0) ? at % 64 : at;
    bad[where] = (i % 2 == 0) ? static_cast<std::uint8_t>(bad[where] ^ (1u << (i % 8)))
                              : specials[static_cast<std::size_t>(i) % std::size(specials)];
    if (bad == good) continue;
    if (!loads(bad, "corrupted at " + std::to_string(where))) ++damaged;
  }
  EXPECT_GT(damaged, 0);
}

TEST_P(CertMutation, InsertedAndDeletedOctetsNeverCrash) {
  const Bytes good = certtest::read_fixture(GetParam());
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> position(0, good.size() - 1);
  for (int i = 0; i < 60; ++i) {
    Bytes bad = good;
    const auto at = static_cast<std::ptrdiff_t>(position(rng));
    if (i % 2 == 0) {
      bad.erase(bad.begin() + at);
    } else {
      bad.insert(bad.begin() + at, static_cast<std::uint8_t>(rng()));
    }
    EXPECT_FALSE(loads(bad, "length changed at " + std::to_string(at)));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, CertMutation, ::testing::Values("aes256.p12", "legacy.p12", "plaincerts.p12"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace zelan
