/*
 * Runs the callback thread's loop: receives a batch from the source under source_mutex, then
 * dispatches it to the table outside that lock. The loop ends on the stop flag, a null source or a
 * disconnected channel. Every exit marks the runtime finished, which stop_callback_thread waits
 * on; start records whether a thread exists, so stop does not wait for one that never ran.
 */
#include "callback/callback_loop.h"

#include "base/logger.h"
#include "base/stage_clock.h"
#include "base/thread.h"

namespace zelan::js {

namespace {

constexpr const char* kTarget = "zelan_js::callback";

void mark_finished(CallbackRuntime& runtime) {
  {
    std::lock_guard lock(runtime.finished_mutex);
    // Set under finished_mutex so a waiter checking its predicate cannot miss the change between
    // its check and its wait.
    runtime.finished = true;
  }
  runtime.finished_cv.notify_all();
}

}  // namespace

void callback_loop(const std::shared_ptr<CallbackRuntime>& runtime) {
  while (!runtime->stop.load()) {
    CallbackSource::Received received;
    {
      std::lock_guard lock(runtime->source_mutex);
      // A source reset to null ends the loop like the stop flag; the lock keeps it from being
      // replaced mid-receive.
      if (!runtime->source) break;
      received = runtime->source->receive(kCallbackReceiveWait, kCallbackBatch);
    }
    if (!received.deliveries.empty()) {
      stages::mark(stages::Stage::FillDequeued);
      runtime->table.dispatch(std::move(received.deliveries));
      stages::mark(stages::Stage::FillTsfnCalled);
    }
    // A disconnected receive can still carry messages; they are dispatched above before the loop
    // ends.
    if (received.status == CallbackSource::Status::Disconnected) {
      ZELAN_INFO(kTarget, "====callback channel disconnected====");
      mark_finished(*runtime);
      return;
    }
  }
  ZELAN_INFO(kTarget, "====stop callback loop====");
  mark_finished(*runtime);
}

bool start_callback_thread(const std::shared_ptr<CallbackRuntime>& runtime) {
  const bool started =
      start_detached_thread("zelan_event_listener", [runtime] { callback_loop(runtime); }).ok();
  std::lock_guard lock(runtime->finished_mutex);
  runtime->started = started;
  return started;
}

bool stop_callback_thread(CallbackRuntime& runtime, std::chrono::milliseconds wait) {
  runtime.stop.store(true);
  std::unique_lock lock(runtime.finished_mutex);
  // With no thread started there is nothing to wait for, so this reports finished at once.
  if (!runtime.started) return true;
  return runtime.finished_cv.wait_for(lock, wait, [&] { return runtime.finished; });
}

}  // namespace zelan::js
