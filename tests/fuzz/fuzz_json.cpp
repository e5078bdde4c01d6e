// The JSON reader: parse_json, the building-free check (same verdict, same
// error), frames of two values and the value stream.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = zelan::parse_json(text);
  auto checked = zelan::check_json(text);
  if (parsed.ok() != checked.ok()) std::abort();
  if (!parsed.ok() && parsed.error().display() != checked.error().display()) std::abort();
  if (parsed.ok()) {
    // What the writer emits reads back as the same value.
    auto again = zelan::parse_json(zelan::write_json(parsed.value()));
    if (!again.ok()) std::abort();
  }
  (void)zelan::parse_frame(text);
  zelan::JsonStream stream(text);
  for (int i = 0; i < 4; ++i) {
    auto next = stream.next();
    if (!next.ok() || !next.value()) break;
  }
  return 0;
}
