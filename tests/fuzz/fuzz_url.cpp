// The URL parser (WebSocket and HTTPS URLs).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "transport/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (auto parse : {&zelan::transport::parse_ws_url, &zelan::transport::parse_https_url}) {
    auto url = parse(text);
    if (!url.ok()) continue;
    // Nothing that could add a line to a request passes.
    for (char c : url.value().resource + url.value().host_header)
      if (static_cast<unsigned char>(c) <= 0x20) std::abort();
    if (url.value().host.empty()) std::abort();
  }
  return 0;
}
