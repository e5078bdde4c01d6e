#include "transport/url.h"

#include <algorithm>
#include <cctype>

#include "base/ascii.h"

namespace zelan::transport {
namespace {

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Bytes a URI may hold outside the characters of its syntax: controls, space
// and non-ASCII are refused so that no text can add lines to the request.
bool has_unsafe_byte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u >= 0x7f;
  });
}

Result<std::uint16_t> parse_port(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return Error::message("invalid port number");
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return Error::message("invalid port number");
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > 65535) return Error::message("invalid port number");
  return static_cast<std::uint16_t>(value);
}

enum class Family : std::uint8_t { WebSocket, Https };

Result<Url> parse_url(std::string_view text, Family family) {
  if (has_unsafe_byte(text)) return Error::message("invalid URL: unexpected character");
  auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      !std::all_of(text.begin(), text.begin() + colon, is_scheme_char)) {
    return Error::message("invalid URL: no scheme");
  }
  std::string scheme = ascii_lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  Url url;
  if (family == Family::WebSocket && scheme == "wss") {
    url.tls = true;
  } else if (family == Family::Https && scheme == "https") {
    url.tls = true;
  } else if (family != Family::WebSocket || scheme != "ws") {
    return Error::message("URL error: unsupported URL scheme: " + scheme);
  }
  if (rest.substr(0, 2) != "//") return Error::message("URL error: no host name in the URL");
  rest.remove_prefix(2);

  auto authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view tail = authority_end == std::string_view::npos ? std::string_view{}
                                                                  : rest.substr(authority_end);
  auto fragment = tail.find('#');
  if (fragment != std::string_view::npos) tail = tail.substr(0, fragment);

  auto at = authority.rfind('@');
  if (family == Family::Https && at != std::string_view::npos) {
    return Error::message("URL error: a URL with user information");
  }
  std::string_view host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
  url.host_header = std::string(host_port);

  std::string_view host;
  std::string_view port_text;
  bool has_port = false;
  if (!host_port.empty() && host_port.front() == '[') {
    auto close = host_port.find(']');
    if (close == std::string_view::npos) return Error::message("invalid URL: unclosed IPv6 address");
    host = host_port.substr(1, close - 1);
    std::string_view after = host_port.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return Error::message("invalid URL: bad authority");
      port_text = after.substr(1);
      has_port = true;
    }
  } else {
    auto port_colon = host_port.find(':');
    host = host_port.substr(0, port_colon);
    if (port_colon != std::string_view::npos) {
      port_text = host_port.substr(port_colon + 1);
      has_port = true;
    }
  }
  if (host.empty()) return Error::message("URL error: no host name in the URL");
  url.host = std::string(host);
  if (has_port && !port_text.empty()) {
    ZELAN_ASSIGN_OR_RETURN(url.port, parse_port(port_text));
  } else {
    url.port = url.tls ? 443 : 80;
  }
  if (tail.empty() || tail.front() != '/') url.resource.push_back('/');
  url.resource.append(tail);
  return url;
}

}  // namespace

Result<Url> parse_ws_url(std::string_view text) { return parse_url(text, Family::WebSocket); }
Result<Url> parse_https_url(std::string_view text) { return parse_url(text, Family::Https); }

}  // namespace zelan::transport
