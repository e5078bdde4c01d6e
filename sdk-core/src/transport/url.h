// WebSocket URLs ("ws://" and "wss://").
//
// Thread rules: plain values and pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace zelan::transport {

struct WsUrl {
  bool tls = false;          // "wss"
  std::string host;          // without the square brackets of an IPv6 literal
  std::uint16_t port = 0;    // the URL's port, else 80 ("ws") or 443 ("wss")
  std::string host_header;   // the authority without its user-information part
  std::string resource;      // path and query as written; "/" when the path is empty
};

// Parses an absolute URI whose scheme is "ws" or "wss" (any letter case) and
// whose authority names a non-empty host. The fragment is dropped. Anything
// else is an error naming what is wrong.
Result<WsUrl> parse_ws_url(std::string_view text);

}  // namespace zelan::transport
