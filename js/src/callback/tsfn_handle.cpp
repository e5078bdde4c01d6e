#include "callback/tsfn_handle.h"

#include <mutex>
#include <utility>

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

}  // namespace

Conv<std::shared_ptr<TsfnHandle>> TsfnHandle::create(napi_env env, napi_value function) {
  auto state = std::make_shared<State>();
  napi_value name = nullptr;
  napi_status status =
      napi_create_string_utf8(env, kResourceName, sizeof(kResourceName) - 1, &name);
  if (status != napi_ok) return make_napi_error(status, "");
  auto finalize = std::make_unique<FinalizeData>(FinalizeData{state});
  // Never called: it only keeps the event loop alive while referenced.
  napi_threadsafe_function tsfn = nullptr;
  status = napi_create_threadsafe_function(env, function, nullptr, name,
                                           /*max_queue_size=*/0, /*initial_thread_count=*/1,
                                           finalize.get(), finalize_function,
                                           /*context=*/nullptr, /*call_js_cb=*/nullptr, &tsfn);
  if (status != napi_ok) return make_napi_error(status, "");
  finalize.release();  // owned by the function's finalizer now
  state->function = tsfn;
  napi_ref ref = nullptr;
  status = napi_create_reference(env, function, 1, &ref);
  if (status != napi_ok) {
    napi_release_threadsafe_function(tsfn, napi_tsfn_release);
    return make_napi_error(status, "");
  }
  return std::shared_ptr<TsfnHandle>(new TsfnHandle(std::move(state), env, ref));
}

napi_value TsfnHandle::function(napi_env env) const {
  if (aborted()) return nullptr;
  napi_value value = nullptr;
  if (napi_get_reference_value(env, function_, &value) != napi_ok) return nullptr;
  return value;
}

TsfnHandle::~TsfnHandle() {
  napi_threadsafe_function function = nullptr;
  bool aborted = false;
  {
    std::unique_lock lock(state_->mutex);
    aborted = state_->aborted;
    if (!aborted) function = state_->function;
    state_->function = nullptr;
  }
  // Released outside the lock: the finalizer takes it.
  if (function != nullptr) napi_release_threadsafe_function(function, napi_tsfn_release);
  // The reference is deleted whatever became of the function: Node-API
  // frees no reference of ours with the environment. The environment still
  // lives here (see the thread rules in the header).
  napi_delete_reference(env_, function_);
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
