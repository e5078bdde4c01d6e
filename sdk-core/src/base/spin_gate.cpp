/*
 * Turns the timing of each busy-wait turn into the time until which the gate stays closed, and
 * builds the process's one gate from whether the machine has cores to spare. Only late turns touch
 * the shared counters.
 */
#include "base/spin_gate.h"

#include "base/no_destructor.h"
#include "base/thread.h"

namespace zelan {

std::int64_t SpinGate::steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SpinGate::note_turn_at(std::int64_t now_ns, std::chrono::nanoseconds took) {
  if (took < kLate) return;
  // Concurrent late turns may miscount by one; the gate is a hint.
  const std::int64_t window = std::chrono::nanoseconds(kLateWindow).count();
  int count = 1;
  // The first late turn after more than 100 ms starts a new window at 1. The start's initial value
  // of min/2 makes the difference large without overflowing, so the very first late turn always
  // opens a window.
  if (now_ns - window_start_ns_.load(std::memory_order_relaxed) > window) {
    window_start_ns_.store(now_ns, std::memory_order_relaxed);
    late_in_window_.store(1, std::memory_order_relaxed);
  } else {
    count = late_in_window_.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  if (count < kLateTurns) return;
  // For example, the eighth late turn within 100 ms of the window's start, at t, keeps open()
  // false until t + 500 ms.
  closed_until_ns_.store(now_ns + std::chrono::nanoseconds(kClosedFor).count(), std::memory_order_relaxed);
}

SpinGate& spin_gate() {
  static NoDestructor<SpinGate> gate(has_spare_cores());
  return gate.get();
}

}  // namespace zelan
