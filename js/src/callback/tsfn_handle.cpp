#include "callback/tsfn_handle.h"

#include <mutex>
#include <utility>

#include "base/stage_clock.h"

namespace zelan::js {

namespace {

// One fixed async-resource name for every callback.
constexpr const char kResourceName[] = "zelan_js.callback";

// Finalizer data: a share of the handle's state.
struct FinalizeData {
  std::shared_ptr<TsfnHandle::State> state;
};

void finalize_function(napi_env /*env*/, void* data, void* /*hint*/) {
  std::unique_ptr<FinalizeData> owned(static_cast<FinalizeData*>(data));
  std::unique_lock lock(owned->state->mutex);
  owned->state->aborted = true;
  owned->state->function = nullptr;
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

// One call of the function with the arguments `build` makes; a failure to
// make them is thrown as an uncaught exception instead.
void call_once(napi_env env, napi_value function, napi_value receiver, const ArgsBuilder& build) {
  if (!build) return;
  auto args = build(env);
  if (!args.ok()) {
    throw_binding_error(env, args.error());
    raise_pending_as_uncaught(env);
    return;
  }
  napi_value ignored = nullptr;
  napi_call_function(env, receiver, function, args.value().size(), args.value().data(), &ignored);
  raise_pending_as_uncaught(env);
}

// Runs on the JavaScript thread for each queued call: calls the function once
// per builder, in order, each in a handle scope of its own. With no
// environment or function (the function is being torn down) only frees the
// builders.
void call_js(napi_env env, napi_value function, void* /*context*/, void* data) {
  stages::mark(stages::Stage::FillJsStart);
  std::unique_ptr<std::vector<ArgsBuilder>> builds(static_cast<std::vector<ArgsBuilder>*>(data));
  if (env == nullptr || function == nullptr || !builds) return;
  napi_value undefined = nullptr;
  napi_get_undefined(env, &undefined);
  for (const ArgsBuilder& build : *builds) {
    napi_handle_scope scope = nullptr;
    const bool scoped = napi_open_handle_scope(env, &scope) == napi_ok;
    call_once(env, function, undefined, build);
    if (scoped) napi_close_handle_scope(env, scope);
  }
}

}  // namespace

Conv<std::shared_ptr<TsfnHandle>> TsfnHandle::create(napi_env env, napi_value function) {
  auto state = std::make_shared<State>();
  napi_value name = nullptr;
  napi_status status =
      napi_create_string_utf8(env, kResourceName, sizeof(kResourceName) - 1, &name);
  if (status != napi_ok) return make_napi_error(status, "");
  auto finalize = std::make_unique<FinalizeData>(FinalizeData{state});
  napi_threadsafe_function tsfn = nullptr;
  status = napi_create_threadsafe_function(env, function, nullptr, name,
                                           /*max_queue_size=*/0, /*initial_thread_count=*/1,
                                           finalize.get(), finalize_function,
                                           /*context=*/nullptr, call_js, &tsfn);
  if (status != napi_ok) return make_napi_error(status, "");
  finalize.release();  // owned by the function's finalizer now
  state->function = tsfn;
  return std::shared_ptr<TsfnHandle>(new TsfnHandle(std::move(state)));
}

TsfnHandle::~TsfnHandle() {
  napi_threadsafe_function function = nullptr;
  {
    std::unique_lock lock(state_->mutex);
    if (!state_->aborted) function = state_->function;
    state_->function = nullptr;  // no further calls through this state
  }
  // Released outside the lock: the finalizer takes it. Calls already queued
  // are still delivered; the finalizer then marks the state aborted.
  if (function != nullptr) napi_release_threadsafe_function(function, napi_tsfn_release);
}

void TsfnHandle::call(std::vector<ArgsBuilder> builds) {
  std::shared_lock lock(state_->mutex);
  if (state_->aborted || state_->function == nullptr || builds.empty()) return;
  auto data = std::make_unique<std::vector<ArgsBuilder>>(std::move(builds));
  if (napi_call_threadsafe_function(state_->function, data.get(), napi_tsfn_nonblocking) ==
      napi_ok) {
    data.release();  // freed by call_js
  }
}

Conv<Unit> TsfnHandle::set_referenced(napi_env env, bool referenced) {
  std::unique_lock lock(state_->mutex);
  if (state_->aborted || state_->function == nullptr) return Unit{};
  if (state_->referenced == referenced) return Unit{};
  const napi_status status = referenced ? napi_ref_threadsafe_function(env, state_->function)
                                        : napi_unref_threadsafe_function(env, state_->function);
  if (status != napi_ok) return make_napi_error(status, "");
  state_->referenced = referenced;
  return Unit{};
}

void TsfnHandle::mark_aborted() {
  std::unique_lock lock(state_->mutex);
  state_->aborted = true;
}

bool TsfnHandle::aborted() const {
  std::shared_lock lock(state_->mutex);
  return state_->aborted;
}

}  // namespace zelan::js
