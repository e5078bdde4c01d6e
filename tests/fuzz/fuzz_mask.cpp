// Secret masking of log texts: any text, one pass; a text with no key comes
// back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/logger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string masked = zelan::log::mask_secrets(text);
  const bool has_key = text.find("auin") != std::string_view::npos || text.find("auth") != std::string_view::npos;
  if (!has_key && masked != text) std::abort();
  return 0;
}
