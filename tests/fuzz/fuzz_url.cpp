// The URL parser (any URL; WebSocket and HTTPS URLs).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "transport/url.h"
#include "transport/web_url.h"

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
  // A parsed URL serialises to printable ASCII (without blanks when its
  // scheme is special) and parses back to itself.
  if (auto url = zelan::transport::parse_web_url(text); url.ok()) {
    const std::string href = url.value().href();
    const unsigned char lowest = url.value().is_special() ? 0x21 : 0x20;
    for (char c : href)
      if (static_cast<unsigned char>(c) < lowest || static_cast<unsigned char>(c) > 0x7E) std::abort();
    auto again = zelan::transport::parse_web_url(href);
    if (!again.ok() || again.value().href() != href) std::abort();
  }
  return 0;
}
