// Acceptance of the streaming endpoints that the market-data token reply
// offers. An endpoint is kept only when it is a wss URL on a host of the
// market-data domain and names no API version in its path; anything else is
// logged at WARN and dropped.
//
// Thread rules: pure functions (they only log).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zelan {

// True for "v" + digits, optionally "." + digits: v1, v10, v1.0 (not v, v.1,
// v1., v1.2.3, V1, v1a, version).
bool is_version_segment(std::string_view segment);

// The endpoint text unchanged when acceptable, else nothing (after a WARN
// line naming the reason). `domain` is the market-data service's domain; the
// host must end with "." + domain with at least one label before it.
std::optional<std::string> realtime_endpoint_filter(const std::string& endpoint,
                                                    std::string_view domain);

// (speed, normal), each judged on its own; absent stays absent.
std::pair<std::optional<std::string>, std::optional<std::string>> filter_streaming_endpoints(
    const std::optional<std::string>& speed, const std::optional<std::string>& normal,
    std::string_view domain);

}  // namespace zelan
