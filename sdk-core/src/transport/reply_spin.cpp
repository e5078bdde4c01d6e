/*
 * Turns recorded reply waits into a busy-wait budget: budget() reads the shared moving average,
 * and record() moves that average an eighth of the way toward each clipped sample.
 */
#include "transport/reply_spin.h"

#include <algorithm>

namespace zelan {

std::chrono::nanoseconds ReplySpinBudget::budget() const {
  if (!gate_.open()) return std::chrono::nanoseconds::zero();
  const std::int64_t typical = typical_ns_.load(std::memory_order_relaxed);
  if (typical > kSpinCap.count()) return std::chrono::nanoseconds::zero();
  return std::chrono::nanoseconds(std::min<std::int64_t>(2 * typical, kSpinCap.count()));
}

void ReplySpinBudget::record(std::chrono::nanoseconds waited) {
  const std::int64_t sample = std::clamp<std::int64_t>(waited.count(), 0, 2 * kSpinCap.count());
  // Concurrent callers may lose one another's update; the average is a hint.
  const std::int64_t typical = typical_ns_.load(std::memory_order_relaxed);
  // Example: typical 500000 ns, sample 900000 ns gives 500000 + 400000/8 = 550000 ns.
  typical_ns_.store(typical + (sample - typical) / 8, std::memory_order_relaxed);
}

}  // namespace zelan
