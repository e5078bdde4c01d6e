// The URLs of the transport: WebSocket ("ws://", "wss://") and HTTPS, parsed
// by the rules of the WHATWG URL Standard (web_url.h) and then checked for
// their scheme.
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
  std::string host;          // lowercased; without the square brackets of an IPv6 literal
  std::uint16_t port = 0;    // the URL's port, else 80 ("ws") or 443 ("wss", "https")
  std::string host_header;   // host, and ":port" unless the port is the default
  std::string resource;      // path (dot segments resolved, percent-encoded) and query
};

using WsUrl = Url;

// Parses an absolute URL whose scheme is "ws" or "wss" (any letter case).
// User information is dropped (never sent), and so is the fragment. A URL
// that does not parse fails with the parser's text; one with another scheme
// with "URL error: unsupported URL scheme: {scheme}", the scheme quoted as
// every refused value is (bounded_quoted_value, base/error.h).
Result<Url> parse_ws_url(std::string_view text);

// The same for an "https" URI; one with user information is refused (the
// HTTPS client never sends credentials from a URL, e.g. of a redirect).
Result<Url> parse_https_url(std::string_view text);

}  // namespace zelan::transport
