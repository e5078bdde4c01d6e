// The reader of an HTTP answer head (WebSocket handshake, HTTPS answers).
#include <cstdint>
#include <string_view>

#include "transport/http_head.h"
#include "transport/ws_handshake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto end = zelan::transport::find_head_end(text);
  // When a head end is found, only the text before it is parsed; otherwise the whole input is, so
  // inputs without an end still reach the parser.
  auto head = zelan::transport::parse_http_head(end ? text.substr(0, *end) : text);
  // Only a parsed head is probed, for Location and an upgrade check with a fixed key; results are
  // dropped, so only crashes count.
  if (head.ok()) {
    (void)head.value().header("Location");
    (void)zelan::transport::check_upgrade(head.value(), "dGhlIHNhbXBsZSBub25jZQ==");
  }
  return 0;
}
