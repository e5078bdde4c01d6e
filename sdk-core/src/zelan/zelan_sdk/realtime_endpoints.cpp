/*
 * Screens the streaming endpoint URLs from the market-data token reply. Each URL is parsed and
 * must use the wss scheme. Its host must end in "." plus the domain, with something before that.
 * No path segment may read as an API version, either as written or after percent-decoding. Each
 * rejection logs one WARN line with its reason and yields nothing. An accepted endpoint comes back
 * as the caller's own text, and filter_streaming_endpoints applies the same test to the speed and
 * normal endpoints separately.
 */
#include "zelan/zelan_sdk/realtime_endpoints.h"

#include "base/logger.h"
#include "transport/web_url.h"

namespace zelan {
namespace {

constexpr const char* kTarget = "sdk_core::zelan::zelan_sdk::auth::auth";

// Empty input is false, so an empty part such as the one after the dot in "v1." never counts as
// digits.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool is_version_segment(std::string_view segment) {
  // Requires at least one character after the 'v' and compares the case exactly, so "V1" fails
  // here.
  if (segment.size() < 2 || segment[0] != 'v') return false;
  std::string_view rest = segment.substr(1);
  const auto dot = rest.find('.');
  // Only the first dot splits, so for "v1.2.3" the tail "2.3" still holds a dot and fails
  // all_digits.
  if (dot == std::string_view::npos) return all_digits(rest);
  return all_digits(rest.substr(0, dot)) && all_digits(rest.substr(dot + 1));
}

std::optional<std::string> realtime_endpoint_filter(const std::string& endpoint,
                                                    std::string_view domain) {
  auto parsed = transport::parse_web_url(endpoint);
  if (!parsed.ok()) {
    ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: {}", endpoint, parsed.error().display());
    return std::nullopt;
  }
  const transport::WebUrl& url = parsed.value();
  if (url.scheme != "wss") {
    ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: scheme is not wss", endpoint);
    return std::nullopt;
  }
  // The parser gives the host percent-decoded and lowercased, an IP address
  // in its one canonical form.
  const std::string host = url.host.value_or("");
  const std::string suffix = "." + std::string(domain);
  // Example with domain "md.test": the suffix ".md.test" has 8 characters. "a.md.test" (9) passes,
  // "md.test" (7) fails the length test, and "xmd.test" (8) fails because <= demands at least one
  // character before the suffix.
  if (host.size() <= suffix.size() || host.compare(host.size() - suffix.size(), suffix.size(), suffix) != 0) {
    ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: host is not *.{}", endpoint, domain);
    return std::nullopt;
  }
  // The segments as parsed (dot segments resolved); a percent-encoded
  // version ("v%31") counts as the version it names.
  for (const std::string& segment : url.path) {
    if (is_version_segment(segment) || is_version_segment(transport::percent_decode(segment))) {
      ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: contains version segment", endpoint);
      return std::nullopt;
    }
  }
  // Returns the input string rather than a rebuilt URL, so the caller stores exactly what the
  // reply sent.
  return endpoint;
}

std::pair<std::optional<std::string>, std::optional<std::string>> filter_streaming_endpoints(
    const std::optional<std::string>& speed, const std::optional<std::string>& normal,
    std::string_view domain) {
  std::optional<std::string> s, n;
  // An absent input skips the filter, and a present one that fails also ends up empty, so the
  // result cannot tell the two cases apart.
  if (speed) s = realtime_endpoint_filter(*speed, domain);
  if (normal) n = realtime_endpoint_filter(*normal, domain);
  return {std::move(s), std::move(n)};
}

}  // namespace zelan
