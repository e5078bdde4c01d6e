#include "callback/callback_pump.h"

#include <mutex>
#include <utility>

#include "base/logger.h"
#include "base/stage_clock.h"

namespace zelan::js {

namespace {

constexpr const char* kTarget = "zelan_js::callback";
constexpr const char kResourceName[] = "zelan_js.callback";

// The pump's context: a share of the runtime, freed by the function's
// finalizer.
struct PumpContext {
  std::shared_ptr<CallbackRuntime> runtime;
};

void finalize_pump(napi_env /*env*/, void* data, void* /*hint*/) {
  std::unique_ptr<PumpContext> context(static_cast<PumpContext*>(data));
  std::unique_lock lock(context->runtime->pump->mutex);
  context->runtime->pump->stopped = true;
  context->runtime->pump->function = nullptr;
}

// Queues one run of the pump (any thread; never blocks).
void wake_pump(PumpState& pump) {
  std::shared_lock lock(pump.mutex);
  if (pump.stopped || pump.function == nullptr) return;
  napi_call_threadsafe_function(pump.function, nullptr, napi_tsfn_nonblocking);
}

// Hands the pending exception, if any, to Node.js as an uncaught exception
// ('uncaughtException', or the end of the process), as one thrown by a timer
// callback would be.
void raise_pending_as_uncaught(napi_env env) {
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) != napi_ok || !pending) return;
  napi_value error = nullptr;
  if (napi_get_and_clear_last_exception(env, &error) == napi_ok) napi_fatal_exception(env, error);
}

// One call of `function` with the arguments `build` makes; a failure to make
// them is thrown as an uncaught exception instead.
void call_once(napi_env env, napi_value function, const ArgsBuilder& build) {
  if (!build) return;
  auto args = build(env);
  if (!args.ok()) {
    throw_binding_error(env, args.error());
    raise_pending_as_uncaught(env);
    return;
  }
  napi_value undefined = nullptr;
  napi_get_undefined(env, &undefined);
  napi_value ignored = nullptr;
  napi_call_function(env, undefined, function, args.value().size(), args.value().data(), &ignored);
  raise_pending_as_uncaught(env);
}

// Takes and delivers the channel's messages on the JavaScript thread.
void deliver(napi_env env, CallbackRuntime& runtime) {
  {
    std::shared_lock lock(runtime.pump->mutex);
    if (runtime.pump->stopped) return;
  }
  // Takes and delivers until the channel is found empty, which arms it: the
  // next message wakes the pump again. A run that has delivered a whole
  // batch lets the event loop have its turn first and comes back after it.
  std::size_t taken = 0;
  for (;;) {
    CallbackSource::Received received = runtime.source->take(kCallbackBatch - taken, /*arm=*/true);
    if (received.status == CallbackSource::Status::Empty) return;
    if (!received.deliveries.empty()) stages::mark(stages::Stage::FillDequeued);
    taken += received.deliveries.size();
    for (Delivery& delivery : received.deliveries) {
      napi_handle_scope scope = nullptr;
      const bool scoped = napi_open_handle_scope(env, &scope) == napi_ok;
      // Looked up per delivery: a callback may replace or remove callbacks,
      // or shut the session down.
      if (napi_value function = runtime.table.function(env, delivery.slot)) {
        call_once(env, function, delivery.build);
      }
      if (scoped) napi_close_handle_scope(env, scope);
    }
    if (received.status == CallbackSource::Status::Disconnected) {
      std::unique_lock lock(runtime.pump->mutex);
      if (!std::exchange(runtime.pump->channel_closed, true))
        ZELAN_INFO(kTarget, "====callback channel disconnected====");
      return;
    }
    {
      std::shared_lock lock(runtime.pump->mutex);
      if (runtime.pump->stopped) return;  // a callback shut the session down
    }
    if (taken >= kCallbackBatch) {
      wake_pump(*runtime.pump);
      return;
    }
  }
}

// One run of the pump on the JavaScript thread.
void run_pump(napi_env env, napi_value /*function*/, void* data, void* /*call*/) {
  stages::mark(stages::Stage::FillJsStart);
  auto* context = static_cast<PumpContext*>(data);
  if (env == nullptr || context == nullptr) return;
  deliver(env, *context->runtime);
}

}  // namespace

Conv<Unit> start_callback_pump(napi_env env, const std::shared_ptr<CallbackRuntime>& runtime) {
  napi_value name = nullptr;
  napi_status status = napi_create_string_utf8(env, kResourceName, sizeof(kResourceName) - 1, &name);
  if (status != napi_ok) return make_napi_error(status, "");
  auto context = std::make_unique<PumpContext>(PumpContext{runtime});
  napi_threadsafe_function function = nullptr;
  status = napi_create_threadsafe_function(env, nullptr, nullptr, name, /*max_queue_size=*/0,
                                           /*initial_thread_count=*/1, context.get(), finalize_pump,
                                           context.get(), run_pump, &function);
  if (status != napi_ok) return make_napi_error(status, "");
  context.release();  // owned by the function's finalizer now
  // The registered callbacks keep the process alive, not the pump.
  napi_unref_threadsafe_function(env, function);
  {
    std::unique_lock lock(runtime->pump->mutex);
    runtime->pump->function = function;
  }
  std::weak_ptr<PumpState> pump = runtime->pump;
  runtime->source->set_wake([pump] {
    stages::mark(stages::Stage::FillTsfnCalled);
    if (auto alive = pump.lock()) wake_pump(*alive);
  });
  // Whatever was queued before the pump existed is delivered now.
  wake_pump(*runtime->pump);
  return Unit{};
}

void stop_callback_pump(CallbackRuntime& runtime) {
  napi_threadsafe_function function = nullptr;
  {
    std::unique_lock lock(runtime.pump->mutex);
    if (runtime.pump->stopped) return;
    runtime.pump->stopped = true;
    function = std::exchange(runtime.pump->function, nullptr);
  }
  ZELAN_INFO(kTarget, "====stop callback loop====");
  // Released outside the lock: its finalizer takes it.
  if (function != nullptr) napi_release_threadsafe_function(function, napi_tsfn_release);
}

}  // namespace zelan::js
