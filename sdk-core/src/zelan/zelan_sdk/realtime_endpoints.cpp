#include "zelan/zelan_sdk/realtime_endpoints.h"

#include <algorithm>
#include <cctype>

#include "base/ascii.h"
#include "base/logger.h"
#include "transport/url.h"

namespace zelan {
namespace {

constexpr const char* kTarget = "sdk_core::zelan::zelan_sdk::auth::auth";

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool is_version_segment(std::string_view segment) {
  if (segment.size() < 2 || segment[0] != 'v') return false;
  std::string_view rest = segment.substr(1);
  const auto dot = rest.find('.');
  if (dot == std::string_view::npos) return all_digits(rest);
  return all_digits(rest.substr(0, dot)) && all_digits(rest.substr(dot + 1));
}

std::optional<std::string> realtime_endpoint_filter(const std::string& endpoint,
                                                    std::string_view domain) {
  // A URL with another scheme is refused for its scheme, not as unparsable.
  const auto colon = endpoint.find(':');
  if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(endpoint[0])) &&
      std::all_of(endpoint.begin(), endpoint.begin() + colon, [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
      }) &&
      ascii_lower(endpoint.substr(0, colon)) != "wss") {
    ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: scheme is not wss", endpoint);
    return std::nullopt;
  }
  auto url = transport::parse_ws_url(endpoint);
  if (!url.ok()) {
    ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: {}", endpoint, url.error().display());
    return std::nullopt;
  }
  if (!url.value().tls) {
    ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: scheme is not wss", endpoint);
    return std::nullopt;
  }
  const std::string host = ascii_lower(url.value().host);
  std::string suffix(1, '.');
  suffix += domain;
  if (host.size() <= suffix.size() || host.compare(host.size() - suffix.size(), suffix.size(), suffix) != 0) {
    ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: host is not *.{}", endpoint, domain);
    return std::nullopt;
  }
  std::string_view segments(url.value().resource);
  segments = segments.substr(0, segments.find('?'));
  if (!segments.empty() && segments.front() == '/') segments.remove_prefix(1);
  while (true) {
    const auto slash = segments.find('/');
    if (is_version_segment(segments.substr(0, slash))) {
      ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: contains version segment", endpoint);
      return std::nullopt;
    }
    if (slash == std::string_view::npos) break;
    segments.remove_prefix(slash + 1);
  }
  return endpoint;
}

std::pair<std::optional<std::string>, std::optional<std::string>> filter_streaming_endpoints(
    const std::optional<std::string>& speed, const std::optional<std::string>& normal,
    std::string_view domain) {
  std::optional<std::string> s, n;
  if (speed) s = realtime_endpoint_filter(*speed, domain);
  if (normal) n = realtime_endpoint_filter(*normal, domain);
  return {std::move(s), std::move(n)};
}

}  // namespace zelan
