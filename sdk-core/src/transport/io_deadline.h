// Time limits of the blocking steps of a connection: opening TCP, the TLS
// handshake, an HTTP exchange, a frame write.
//
// Thread rules: plain values and pure functions.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "base/result.h"
#include "transport/socket_platform.h"

namespace zelan::transport {

using SteadyClock = std::chrono::steady_clock;

// A point in time after which a step fails with `timeout_text`, and/or a
// bound on each wait without progress. Both absent: no limit.
struct IoDeadline {
  std::optional<SteadyClock::time_point> at;
  std::optional<std::chrono::milliseconds> stall;
  std::string timeout_text = "IO error: timed out";

  static IoDeadline none() { return {}; }
  static IoDeadline after(std::chrono::milliseconds limit, std::string text) {
    return IoDeadline{SteadyClock::now() + limit, std::nullopt, std::move(text)};
  }
  // The earlier of this deadline and `limit` from now, named by `text` when
  // `limit` is the one that ends first.
  IoDeadline within(std::chrono::milliseconds limit, std::string text) const {
    const auto own = SteadyClock::now() + limit;
    if (at && *at <= own) return *this;
    return IoDeadline{own, stall, std::move(text)};
  }

  // How long the next wait may last (nullopt: no limit); zero when passed.
  std::optional<std::chrono::milliseconds> wait_time() const {
    std::optional<std::chrono::milliseconds> left = stall;
    if (at) {
      auto until = std::chrono::duration_cast<std::chrono::milliseconds>(*at - SteadyClock::now());
      until = std::max(until, std::chrono::milliseconds(0));
      left = left ? std::min(*left, until) : until;
    }
    return left;
  }
  bool passed() const { return at && SteadyClock::now() >= *at; }
};

// Waits on `socket` for `what` within `deadline`: ok when ready, the
// deadline's text when it passed, the system's error when the wait failed.
Status wait_within(const Socket& socket, WaitFor what, const IoDeadline& deadline);

// The limits of opening a connection: each step is bounded on its own; and
// of an open one: how long a frame may take to leave once the socket was
// found full.
struct ConnectTimeouts {
  std::chrono::milliseconds tcp_connect{30'000};
  std::chrono::milliseconds tls_handshake{30'000};
  std::chrono::milliseconds http_handshake{30'000};  // WebSocket upgrade / HTTP exchange
  std::chrono::milliseconds frame_write{10'000};     // a frame not out by then ends the connection

  // The same figure for every opening step (tests use a short one).
  static ConnectTimeouts all(std::chrono::milliseconds limit) {
    ConnectTimeouts steps;
    steps.tcp_connect = steps.tls_handshake = steps.http_handshake = limit;
    return steps;
  }
};

}  // namespace zelan::transport
