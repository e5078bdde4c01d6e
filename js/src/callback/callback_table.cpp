/*
 * Keeps one shared TsfnHandle per CallbackSlot in a fixed array indexed by the slot's value,
 * guarded by mutex_. Replacing or clearing moves the old handles out under the lock, and they are
 * released only after it is dropped.
 */
#include "callback/callback_table.h"

#include <utility>

namespace zelan::js {

void CallbackTable::set(CallbackSlot slot, std::shared_ptr<TsfnHandle> handle) {
  std::shared_ptr<TsfnHandle> previous;
  {
    std::lock_guard lock(mutex_);
    // The old handle is moved into `previous`, which is destroyed only after the lock's block
    // ends, so its release never runs while mutex_ is held.
    previous = std::exchange(slots_[static_cast<std::size_t>(slot)], std::move(handle));
  }
}

void CallbackTable::clear() {
  std::array<std::shared_ptr<TsfnHandle>, kCallbackSlots> taken;
  {
    std::lock_guard lock(mutex_);
    // Swapping with an empty array empties every slot at once; the old handles die with `taken`
    // after the lock is released.
    taken.swap(slots_);
  }
}

napi_value CallbackTable::function(napi_env env, CallbackSlot slot) {
  std::lock_guard lock(mutex_);
  const auto& handle = slots_[static_cast<std::size_t>(slot)];
  return handle ? handle->function(env) : nullptr;
}

Conv<Unit> CallbackTable::set_referenced(napi_env env, bool referenced) {
  std::lock_guard lock(mutex_);
  for (const auto& handle : slots_) {
    if (!handle) continue;
    auto done = handle->set_referenced(env, referenced);
    // Stops at the first failure, so handles earlier in slot order keep the new setting and later
    // ones keep the old.
    if (!done.ok()) return done;
  }
  return Unit{};
}

void CallbackTable::mark_all_aborted() {
  std::lock_guard lock(mutex_);
  for (const auto& handle : slots_) {
    if (handle) handle->mark_aborted();
  }
}

}  // namespace zelan::js
