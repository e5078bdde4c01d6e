// The URLs of the transport: WebSocket ("ws://", "wss://") and HTTPS.
//
// Thread rules: plain values and pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace zelan::transport {

struct Url {
  bool tls = false;          // "wss" or "https"
  std::string host;          // without the square brackets of an IPv6 literal
  std::uint16_t port = 0;    // the URL's port, else 80 ("ws") or 443 ("wss", "https")
  std::string host_header;   // the authority without its user-information part
  std::string resource;      // path and query as written; "/" when the path is empty
};

using WsUrl = Url;

// Parses an absolute URI whose scheme is "ws" or "wss" (any letter case) and
// whose authority names a non-empty host. The fragment is dropped. Anything
// else is an error naming what is wrong.
Result<Url> parse_ws_url(std::string_view text);

// The same for an "https" URI; one with user information is refused (the
// HTTPS client never sends credentials from a URL, e.g. of a redirect).
Result<Url> parse_https_url(std::string_view text);

}  // namespace zelan::transport
