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
// does not switch spinning off for long. Nobody spins while the gate is
// closed (fewer than four cores, or all of them busy: see SpinGate): the
// core a spinning caller kept would be the one the reading thread or the
// gateway's own process needs.
//
// Thread rules: lock-free; shared by every call of one registry.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "base/spin_gate.h"

namespace zelan {

class ReplySpinBudget {
 public:
  static constexpr std::chrono::nanoseconds kSpinCap = std::chrono::microseconds(1000);

  // `gate`: whether a spinning caller leaves cores for the others now (the
  // process's by default); it outlives the budget.
  explicit ReplySpinBudget(const SpinGate& gate = spin_gate()) : gate_(gate) {}

  // The busy-wait for the next call: zero when the gate is closed or replies
  // are typically slower than the cap, else twice the typical wait, at most
  // the cap.
  std::chrono::nanoseconds budget() const;

  // Takes the time one call waited until its reply arrived.
  void record(std::chrono::nanoseconds waited);

 private:
  const SpinGate& gate_;
  std::atomic<std::int64_t> typical_ns_{kSpinCap.count() / 2};
};

}  // namespace zelan
