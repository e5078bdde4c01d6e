// Stage times: recorded only while switched on, taken once, in stage order.
#include "base/stage_clock.h"

#include <gtest/gtest.h>

namespace zelan::stages {
namespace {

TEST(StageClock, RecordsOnlyWhileOnAndTakesOnce) {
  set_recording(false);
  mark(Stage::Call);
  EXPECT_TRUE(take().empty());

  set_recording(true);
  note_frame_read();
  const std::int64_t before = now_ns();
  mark(Stage::ArgsRead);
  mark(Stage::Call);
  mark_frame_read_as(Stage::ReplyRead);
  const auto taken = take();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].first, Stage::Call);  // stage order, not marking order
  EXPECT_EQ(taken[1].first, Stage::ArgsRead);
  EXPECT_EQ(taken[2].first, Stage::ReplyRead);
  EXPECT_GE(taken[1].second, before);
  EXPECT_LE(taken[2].second, before);  // the time the frame was read
  EXPECT_TRUE(take().empty());

  mark(Stage::FillQueued);
  set_recording(false);  // switching off drops what was not taken
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(stage_name(Stage::FillJsStart), "fill_js_start");
  EXPECT_EQ(stage_name(Stage::Call), "call");
}

}  // namespace
}  // namespace zelan::stages
