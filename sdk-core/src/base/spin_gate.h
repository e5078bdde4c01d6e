// SpinGate: whether a thread that waits for something about to happen may
// busy-wait for it now, rather than sleep.
//
// Three waits busy-wait a little on a machine with cores to spare: a caller
// waiting for its reply, the dispatch thread looking at the socket after a
// request or a received text, and the JavaScript thread's callback pump
// after a delivery. On an idle core a look costs nothing anyone needs; on a
// machine whose cores are all taken, a busy-waiting thread holds the core
// that the thread it waits for (or the gateway's own process) needs, and
// every wait grows by a time slice.
//
// The gate tells the two apart by the turns of the busy-waits themselves: a
// turn (one look at the socket, one yield, one check between pauses) takes
// microseconds when the thread keeps its core, and comes back late (a time
// slice of another thread, milliseconds) only when the system gave the core
// to something else. `kLateTurns` late turns within `kLateWindow` close the
// gate for `kClosedFor`; it opens again by itself. On a machine whose cores
// are all taken a busy-wait meets a late turn every few milliseconds (some
// twenty in 100 ms); a quiet virtual machine's host also takes a core back
// now and then, for a few milliseconds, up to three times within 100 ms,
// which must not switch the busy-waits off. With fewer than four usable
// cores the gate is never open (has_spare_cores).
//
// Thread rules: lock-free; every member may be called from any thread. The
// process has one (`spin_gate()`); tests make their own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>

namespace zelan {

class SpinGate {
 public:
  // A turn that takes this long was not spent on the core.
  static constexpr std::chrono::microseconds kLate{2000};
  static constexpr int kLateTurns = 8;
  static constexpr std::chrono::milliseconds kLateWindow{100};
  static constexpr std::chrono::milliseconds kClosedFor{500};

  // `spare_cores`: whether busy-waiting may ever pay here.
  explicit SpinGate(bool spare_cores) : spare_cores_(spare_cores) {}

  // Whether a wait may busy-wait now (`now_ns`: steady-clock nanoseconds).
  bool open() const { return open_at(steady_now_ns()); }
  bool open_at(std::int64_t now_ns) const {
    return spare_cores_ && now_ns >= closed_until_ns_.load(std::memory_order_relaxed);
  }

  // One turn of a busy-wait took `took`, ending at `now_ns`.
  void note_turn(std::chrono::nanoseconds took) { note_turn_at(steady_now_ns(), took); }
  void note_turn_at(std::int64_t now_ns, std::chrono::nanoseconds took);

  static std::int64_t steady_now_ns();

 private:
  const bool spare_cores_;
  // The window of the late turns being counted: its start and its count.
  std::atomic<std::int64_t> window_start_ns_{std::numeric_limits<std::int64_t>::min() / 2};
  std::atomic<int> late_in_window_{0};
  std::atomic<std::int64_t> closed_until_ns_{std::numeric_limits<std::int64_t>::min()};
};

// The process's gate (open only where has_spare_cores()).
SpinGate& spin_gate();

}  // namespace zelan
