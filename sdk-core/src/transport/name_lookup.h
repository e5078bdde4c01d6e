// Name resolution within a deadline.
//
// The system's resolver (getaddrinfo) may take as long as it likes and
// cannot be cancelled, so a lookup that has a deadline runs it on a helper
// thread and waits for it no longer than the deadline: a resolver that does
// not answer in time fails the lookup with a text that names the host and
// the limit. At most one lookup of a host and service is in flight: a caller
// that finds one still running (one whose earlier caller gave up on it)
// waits for its answer within its own deadline instead of starting another,
// so a resolver that never answers holds one thread (and whatever the
// resolver holds) per host, however often a connection is tried. The answer
// goes to every caller still waiting; the next lookup after it asks afresh.
// An address literal ("127.0.0.1", "::1") is read at once, without a thread
// and without the resolver.
//
// Thread rules: any thread. `replace_resolver` is for tests; it must not run
// while lookups are being started, and a lookup in flight keeps the
// resolver it started with.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "transport/socket_platform.h"

namespace zelan::transport {

// Resolves `host` and `service` (the port's digits) to the addresses to try,
// in order. May block for as long as it takes.
using Resolver = std::function<Result<std::vector<ResolvedAddress>>(const std::string& host,
                                                                      const std::string& service)>;

// Replaces the resolver of host names (an empty function restores the
// system's); returns the previous one.
Resolver replace_resolver(Resolver resolver);

// The addresses of `host`:`service`. With a deadline the resolver (the
// lookup in flight for the pair, or a new one) answers by then or the lookup
// fails with "Unable to connect to {host}:{service}: name resolution timed
// out after {limit}" (`limit` as the text shows it); without one the
// resolver is asked on the caller's thread.
Result<std::vector<ResolvedAddress>> resolve_within(
    const std::string& host, const std::string& service,
    std::optional<std::chrono::steady_clock::time_point> deadline, std::chrono::milliseconds limit);

}  // namespace zelan::transport
