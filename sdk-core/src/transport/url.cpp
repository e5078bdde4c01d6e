#include "transport/url.h"

#include "base/error.h"
#include "transport/web_url.h"

namespace zelan::transport {
namespace {

// The transport's view of a parsed URL: a WebSocket (`websocket`) or an HTTPS one.
Result<Url> transport_url(std::string_view text, bool websocket) {
  ZELAN_ASSIGN_OR_RETURN(WebUrl web, parse_web_url(text));
  Url url;
  if (websocket && (web.scheme == "ws" || web.scheme == "wss")) {
    url.tls = web.scheme == "wss";
  } else if (!websocket && web.scheme == "https") {
    url.tls = true;
  } else {
    return Error::message("URL error: unsupported URL scheme: " + bounded_quoted_value(web.scheme));
  }
  if (!websocket && (!web.username.empty() || !web.password.empty())) {
    return Error::message("URL error: a URL with user information");
  }
  // A special scheme always has a host, and never an empty one.
  url.host = web.host_name();
  if (url.host.empty()) return Error::message("URL error: no host name in the URL");
  url.port = web.port_or_default();
  url.host_header = web.host_and_port();
  url.resource = web.pathname();
  if (web.query) url.resource += "?" + *web.query;
  return url;
}

}  // namespace

Result<Url> parse_ws_url(std::string_view text) { return transport_url(text, true); }
Result<Url> parse_https_url(std::string_view text) { return transport_url(text, false); }

}  // namespace zelan::transport
