// The chunked body decoder: whole and byte-split input agree, and the body
// never passes its limit.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "transport/chunked_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t kMax = 4096;
  auto whole = zelan::transport::decode_chunked(text, kMax);
  zelan::transport::ChunkedDecoder decoder(kMax);
  bool failed = false;
  const std::size_t step = size % 7 + 1;
  for (std::size_t i = 0; i < size && !failed; i += step) failed = !decoder.feed(text.substr(i, step)).ok();
  const bool split_ok = !failed && decoder.complete();
  if (whole.ok() != split_ok) std::abort();
  if (whole.ok() && (whole.value() != decoder.body() || whole.value().size() > kMax)) std::abort();
  return 0;
}
