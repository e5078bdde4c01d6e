// The one HTTPS request of the system: a JSON POST (the market-data token
// exchange), over the same TLS stack, URL parser, answer-head reader and
// write loop as the gateway connection.
//
// The server is always verified (chain against the default trust store and
// host name). At most 5 redirects are followed, only to https URLs; 307 and
// 308 repeat the POST, 301, 302 and 303 continue with a GET. Each TCP
// connect and TLS handshake is bounded, and so is the whole exchange
// (redirects included), so a silent server cannot hold its caller for ever;
// answers larger than 4 MiB are refused.
//
// Thread rules: may run on any thread; shares nothing between calls.
#pragma once

#include <chrono>
#include <string>

#include "base/result.h"
#include "transport/io_deadline.h"

namespace zelan::transport {

struct HttpsLimits {
  ConnectTimeouts steps;                     // TCP connect and TLS handshake of each request
  std::chrono::milliseconds whole{30'000};   // the whole exchange, redirects included

  static HttpsLimits all(std::chrono::milliseconds limit) { return {ConnectTimeouts::all(limit), limit}; }
};

// The answer's body when its status is below 400. Otherwise a plain message
// error: for a status of 400 or more "{url}: status code {n}" with the URL
// that gave it (after redirects) and " (redirected from {first url})" when
// redirected; for a transport failure "{url}: {what failed}" (a time limit
// that ran out is named: "... timed out after 30 s").
Result<std::string> https_post_json(const std::string& url, const std::string& json_body,
                                    const HttpsLimits& limits = {});

}  // namespace zelan::transport
