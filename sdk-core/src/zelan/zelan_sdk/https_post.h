// The one HTTPS request of the system: a JSON POST (the market-data token
// exchange).
//
// A fresh client per call: TLS verification on against the system trust store,
// a 30-second connect timeout, at most 5 redirects followed and a 60-second
// limit on the whole transfer, so a stalled server cannot hold its caller for
// ever. No proxy is read from the environment.
//
// Thread rules: may run on any thread; shares nothing between calls.
#pragma once

#include <string>

#include "base/result.h"

namespace zelan {

// The answer's body when its status is below 400. Otherwise a plain message
// error: for a status of 400 or more "{url}: status code {n}" with the URL
// that gave it (after redirects) and " (redirected from {first url})" when
// redirected; for a transport failure libcurl's description of it.
Result<std::string> https_post_json(const std::string& url, const std::string& json_body);

}  // namespace zelan
