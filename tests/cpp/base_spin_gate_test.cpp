/*
 * Checks SpinGate, which decides from recent turn durations whether spinning is allowed. A gate
 * built with spare cores stays open until kLateTurns turns of at least kLate fall within
 * kLateWindow, then stays shut for kClosedFor before opening again. Each table case feeds
 * timestamped turns into a fresh gate through note_turn_at and asks open_at at one instant. A gate
 * built without spare cores is never open.
 */
#include "base/spin_gate.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelan {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Converts milliseconds to the nanosecond ticks that note_turn_at and open_at take: ms(1000) is
// 1'000'000'000.
constexpr std::int64_t ms(std::int64_t n) { return n * 1'000'000; }

// `count` turns that took `took`, `apart_ms` apart from `from_ms` on.
std::vector<std::pair<std::int64_t, nanoseconds>> turns(int count, std::int64_t from_ms, std::int64_t apart_ms,
                                                       nanoseconds took) {
  std::vector<std::pair<std::int64_t, nanoseconds>> out;
  for (int i = 0; i < count; ++i) out.emplace_back(ms(from_ms + i * apart_ms), took);
  return out;
}

TEST(SpinGate, ClosesAfterLateTurnsCloseTogetherAndOpensAgain) {
  const int n = SpinGate::kLateTurns;
  const nanoseconds late = SpinGate::kLate;
  const std::int64_t window = SpinGate::kLateWindow.count();
  const std::int64_t closed = SpinGate::kClosedFor.count();
  // The n-th late turn within the window lands at 1000 + (n - 1) * step.
  const std::int64_t step = window / n;
  const std::int64_t last = 1000 + (n - 1) * step;
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, nanoseconds>> turns;
    std::int64_t asked_at_ms;
    bool open;
  };
  std::vector<Case> cases = {
      {"no turn yet", {}, 1000, true},
      {"quick turns", turns(3 * n, 1000, 1, microseconds(5)), 1000 + 3 * n, true},
      {"a few late turns: a host's hiccups", turns(n - 1, 1000, step, late), last, true},
      {"as many late turns, spread over more than the window", turns(n, 1000, window / (n - 1) + 1, late),
       1000 + window + n, true},
      {"as many within the window: the machine is busy", turns(n, 1000, step, late), last, false},
      {"still closed just before the pause ends", turns(n, 1000, step, late), last + closed - 1, false},
      {"open again after the pause", turns(n, 1000, step, late), last + closed, true},
      {"just under the late mark", turns(2 * n, 1000, 1, late - nanoseconds(1)), 1000 + 2 * n, true},
  };
  // Quick turns between the late ones change nothing.
  Case mixed{"quick turns between the late ones", {}, last, false};
  // Each late turn is followed half a millisecond later by a 5 microsecond turn, so the quick
  // turns interleave without pushing the late ones apart.
  for (const auto& t : turns(n, 1000, step, late)) {
    mixed.turns.push_back(t);
    mixed.turns.emplace_back(t.first + ms(1) / 2, microseconds(5));
  }
  cases.push_back(mixed);
  for (const Case& c : cases) {
    SpinGate gate(true);
    for (const auto& [at, took] : c.turns) gate.note_turn_at(at, took);
    EXPECT_EQ(gate.open_at(ms(c.asked_at_ms)), c.open) << c.name;
  }
}

TEST(SpinGate, NeverOpenWithoutSpareCores) {
  SpinGate gate(false);
  EXPECT_FALSE(gate.open_at(ms(1000)));
  gate.note_turn_at(ms(1000), microseconds(1));
  EXPECT_FALSE(gate.open());
}

}  // namespace
}  // namespace zelan
