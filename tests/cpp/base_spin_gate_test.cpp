#include "base/spin_gate.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelan {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr std::int64_t ms(std::int64_t n) { return n * 1'000'000; }

TEST(SpinGate, ClosesAfterLateTurnsCloseTogetherAndOpensAgain) {
  struct Turn {
    std::int64_t at_ns;
    nanoseconds took;
  };
  struct Case {
    const char* name;
    std::vector<Turn> turns;
    std::int64_t asked_at_ns;
    bool open;
  };
  static_assert(SpinGate::kLateTurns == 3, "the cases below count three late turns");
  const nanoseconds late = SpinGate::kLate;
  const nanoseconds quick = microseconds(5);
  const Case cases[] = {
      {"no turn yet", {}, ms(1000), true},
      {"quick turns", {{ms(1000), quick}, {ms(1001), quick}, {ms(1002), quick}}, ms(1002), true},
      {"two late turns: a host's hiccups", {{ms(1000), late}, {ms(1010), late}}, ms(1010), true},
      {"three late turns, spread over more than the window",
       {{ms(1000), late}, {ms(1060), late}, {ms(1120), late}}, ms(1120), true},
      {"three late turns within the window: busy", {{ms(1000), late}, {ms(1030), late}, {ms(1060), late}},
       ms(1060), false},
      {"still closed just before the pause ends", {{ms(1000), late}, {ms(1030), late}, {ms(1060), late}},
       ms(1559), false},
      {"open again after the pause", {{ms(1000), late}, {ms(1030), late}, {ms(1060), late}}, ms(1560), true},
      {"quick turns between do not reset the count",
       {{ms(1000), late}, {ms(1010), quick}, {ms(1020), late}, {ms(1030), quick}, {ms(1040), late}},
       ms(1100), false},
      {"just under the late mark",
       {{ms(1000), late - nanoseconds(1)}, {ms(1001), late - nanoseconds(1)}, {ms(1002), late - nanoseconds(1)}},
       ms(1002), true},
  };
  for (const Case& c : cases) {
    SpinGate gate(true);
    for (const Turn& t : c.turns) gate.note_turn_at(t.at_ns, t.took);
    EXPECT_EQ(gate.open_at(c.asked_at_ns), c.open) << c.name;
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
