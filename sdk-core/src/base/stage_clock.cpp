/*
 * Keeps one slot per stage holding its latest mark's time, where zero means unmarked. take()
 * gathers and clears the marked slots.
 */
#include "base/stage_clock.h"

#include <chrono>

namespace zelan::stages {

namespace detail {
std::atomic<bool> g_recording{false};
std::atomic<std::int64_t> g_last_frame_read{0};

namespace {
// Slots start at zero, so every stage begins unmarked.
std::array<std::atomic<std::int64_t>, kStageCount> g_times{};
}  // namespace

void record(Stage stage, std::int64_t ns) {
  g_times[static_cast<std::size_t>(stage)].store(ns, std::memory_order_relaxed);
}
}  // namespace detail

std::string_view stage_name(Stage stage) {
  static constexpr std::array<std::string_view, kStageCount> kNames{
      "call",          "args_read",       "checked",        "body_made",     "signed",
      "frame_written", "reply_read",      "reply_routed",   "caller_awake",  "reply_parsed",
      "js_object",     "fill_frame_read", "fill_routed",  "fill_queued",
      "fill_tsfn_called", "fill_js_start", "fill_dequeued"};
  const auto i = static_cast<std::size_t>(stage);
  // A value at or past Count names no stage and reads "unknown".
  return i < kStageCount ? kNames[i] : std::string_view("unknown");
}

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void set_recording(bool on) {
  detail::g_recording.store(on, std::memory_order_relaxed);
  // Switching off discards leftover marks, so the next run starts from empty slots.
  if (!on) take();
}

std::vector<std::pair<Stage, std::int64_t>> take() {
  std::vector<std::pair<Stage, std::int64_t>> out;
  for (std::size_t i = 0; i < kStageCount; ++i) {
    // Reading and clearing in one exchange means a mark stored meanwhile shows up in this take or
    // the next. It is never cleared unread.
    const std::int64_t ns = detail::g_times[i].exchange(0, std::memory_order_relaxed);
    if (ns != 0) out.emplace_back(static_cast<Stage>(i), ns);
  }
  return out;
}

}  // namespace zelan::stages
