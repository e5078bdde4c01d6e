// The PKCS#12 reader: parse_pfx, then the decryption of its contents and the
// certificate loading under a small derivation budget (a fuzzer finds the
// slow inputs the budget exists for).
#include <cstdint>
#include <vector>

#include "cert/load_certificate.h"
#include "lib/kdf.h"
#include "lib/pfx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zelan::p12::ByteView file(data, size);
  auto pfx = zelan::p12::parse_pfx(file);
  if (!pfx.ok()) return 0;
  const zelan::p12::SecretBytes bmp = zelan::p12::password_to_bmp_string("zelan-pass");
  zelan::p12::KdfBudget budget{20'000};
  (void)zelan::p12::visit_safe_bags(pfx.value(), bmp, budget, [](std::vector<zelan::p12::SafeBag>& bags) {
    return bags.size() > 16;
  });
  return 0;
}
