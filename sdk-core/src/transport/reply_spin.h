// ReplySpinBudget: how long a caller waiting for a gateway reply busy-waits
// before it goes to sleep.
//
// Sleeping on a condition variable and being woken by the reading thread
// costs tens of microseconds on a loaded or virtualised machine, which is a
// large share of a sub-millisecond order round trip. A caller whose replies
// have lately come back within `kSpinCap` therefore spins for about twice
// the typical wait first; when replies take longer (a distant gateway, a slow
// query) the typical wait passes the cap and nobody spins, so no core is
// burnt for nothing. The typical wait is a moving average in which each
// reply counts one eighth, clipped at twice the cap so that one slow reply
// does not switch spinning off for long. On a machine of fewer than four
// cores nobody spins: the core a spinning caller kept would be the one the
// reading thread or the gateway's own process needs.
//
// Thread rules: lock-free; shared by every call of one registry.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "base/thread.h"

namespace zelan {

class ReplySpinBudget {
 public:
  static constexpr std::chrono::nanoseconds kSpinCap = std::chrono::microseconds(1000);

  // `spare_cores`: whether a spinning caller leaves cores for the others
  // (by default, whether this machine has four or more).
  explicit ReplySpinBudget(bool spare_cores = has_spare_cores()) : spare_cores_(spare_cores) {}

  // The busy-wait for the next call: zero when replies are typically slower
  // than the cap, else twice the typical wait, at most the cap.
  std::chrono::nanoseconds budget() const;

  // Takes the time one call waited until its reply arrived.
  void record(std::chrono::nanoseconds waited);

 private:
  const bool spare_cores_;
  std::atomic<std::int64_t> typical_ns_{kSpinCap.count() / 2};
};

}  // namespace zelan
