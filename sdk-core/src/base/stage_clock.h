// Stage times of one order or one fill, for the bench's breakdown of where
// the time goes (`npm run bench -- --stages`, through the testing addon).
//
// Recording is off unless switched on: a mark then costs one relaxed atomic
// load. When on, each mark stores the monotonic time (nanoseconds of
// std::chrono::steady_clock, the clock of Node's process.hrtime) of its
// stage, overwriting the previous one: the bench runs one order or one fill
// at a time and takes the marks after each.
//
// Thread rules: every function may be called from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace zelan::stages {

enum class Stage : std::uint8_t {
  // An order, in the order its stages happen.
  Call,          // the JavaScript method is entered
  ArgsRead,      // its arguments are read
  Checked,       // the account and permission checks have passed
  BodyMade,      // the request body is made
  Signed,        // the body is signed (signed methods only)
  FrameWritten,  // the frame is written to the socket
  ReplyRead,     // the reply's text is read off the socket
  ReplyRouted,   // the reply is handed to its caller
  CallerAwake,   // the caller has its reply
  ReplyParsed,   // the reply's body is read, its status checked and its record read
  JsObject,      // the JavaScript result is made (the method returns)
  // A pushed fill.
  FillFrameRead,   // the fill's text is read off the socket
  FillRouted,      // it is read as a fill record
  FillQueued,      // it is on the callback channel
  FillTsfnCalled,  // a sender wakes the JavaScript thread's pump (not marked
                   // when the pump was still awake from an earlier report)
  FillJsStart,     // the JavaScript thread's pump starts
  FillDequeued,    // the pump has taken it off the channel
  Count
};
inline constexpr std::size_t kStageCount = static_cast<std::size_t>(Stage::Count);

// "call", "args_read", ..., "fill_js_start".
std::string_view stage_name(Stage stage);

namespace detail {
extern std::atomic<bool> g_recording;
extern std::atomic<std::int64_t> g_last_frame_read;
void record(Stage stage, std::int64_t ns);
}  // namespace detail

inline bool recording() { return detail::g_recording.load(std::memory_order_relaxed); }

// The monotonic clock in nanoseconds.
std::int64_t now_ns();

// Records `stage` at the current time when recording is on.
inline void mark(Stage stage) {
  if (recording()) detail::record(stage, now_ns());
}

// The reading thread notes when a frame's text was read; the stage that
// classifies it (a reply or a fill) records it under its own name.
inline void note_frame_read() {
  if (recording()) detail::g_last_frame_read.store(now_ns(), std::memory_order_relaxed);
}
inline void mark_frame_read_as(Stage stage) {
  if (recording()) detail::record(stage, detail::g_last_frame_read.load(std::memory_order_relaxed));
}

void set_recording(bool on);

// The stages recorded since the last take, in stage order; clears them.
std::vector<std::pair<Stage, std::int64_t>> take();

}  // namespace zelan::stages
