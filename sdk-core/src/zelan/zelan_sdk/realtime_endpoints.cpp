#include "zelan/zelan_sdk/realtime_endpoints.h"

#include <cctype>
#include <memory>

#include <curl/curl.h>

#include "base/logger.h"

namespace zelan {
namespace {

constexpr const char* kTarget = "sdk_core::zelan::zelan_sdk::auth::auth";

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlText {
  char* p = nullptr;
  ~CurlText() { curl_free(p); }
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One part of a parsed URL, or nothing when the URL has no such part.
std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  CurlText text;
  if (curl_url_get(url, part, &text.p, 0) != CURLUE_OK || text.p == nullptr) return std::nullopt;
  return std::string(text.p);
}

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
  UrlHandle url(curl_url());
  if (!url) {
    ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: {}", endpoint, "out of memory");
    return std::nullopt;
  }
  const CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, endpoint.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) {
    ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: {}", endpoint, curl_url_strerror(rc));
    return std::nullopt;
  }
  const auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  if (!scheme || lower(*scheme) != "wss") {
    ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: scheme is not wss", endpoint);
    return std::nullopt;
  }
  const auto host = url_part(url.get(), CURLUPART_HOST);
  const std::string suffix = "." + std::string(domain);
  const std::string host_text = host ? lower(*host) : std::string();
  if (host_text.size() <= suffix.size() ||
      host_text.compare(host_text.size() - suffix.size(), suffix.size(), suffix) != 0) {
    ZELAN_WARN(kTarget, "[realtime] ignoring streaming endpoint {}: host is not *.{}", endpoint, domain);
    return std::nullopt;
  }
  const std::string path = url_part(url.get(), CURLUPART_PATH).value_or("/");
  std::string_view segments(path);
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
