// One registered JavaScript callback: a reference to the function, which the
// callback pump calls on the JavaScript thread, and an N-API threadsafe
// function on it, which keeps the event loop alive while it is referenced
// (a logged-in session), with its aborted flag behind a reader-writer lock.
//
// Lifetime: the state is shared (shared_ptr) between the handle, the
// function's finalizer and the environment's cleanup, so a detached thread
// never touches a finalized function: the finalizer marks the state aborted
// under the write lock, and `call` checks the flag under the read lock while
// it queues. The handle's destructor releases the function unless it is
// aborted, and deletes its reference to the JavaScript function always.
//
// Thread rules: `create`, `function`, `set_referenced` and the destructor on
// the JavaScript thread; `mark_aborted` on any thread. The destructor runs
// while the handle's environment lives: handles are dropped by the callback
// table (a setter, shutdown(), the CoreSdk's finalizer, the environment's
// cleanup hook), never after the environment's teardown.
#pragma once

#include <node_api.h>

#include <memory>
#include <shared_mutex>

#include "callback/delivery.h"
#include "lib/binding_error.h"

namespace zelan::js {

class TsfnHandle {
 public:
  // Fails with the N-API status and an empty message when N-API refuses the
  // function (for instance when `function` is not a function).
  static Conv<std::shared_ptr<TsfnHandle>> create(napi_env env, napi_value function);

  ~TsfnHandle();
  TsfnHandle(const TsfnHandle&) = delete;
  TsfnHandle& operator=(const TsfnHandle&) = delete;

  // The function, or null once the threadsafe function is aborted (the
  // environment is being torn down).
  napi_value function(napi_env env) const;

  // Keeps (true) or stops keeping (false) the Node.js event loop alive.
  // Skips an aborted function and one already in the asked state.
  Conv<Unit> set_referenced(napi_env env, bool referenced);

  void mark_aborted();
  bool aborted() const;

  struct State {
    mutable std::shared_mutex mutex;
    bool aborted = false;
    bool referenced = true;
    napi_threadsafe_function function = nullptr;
  };

 private:
  TsfnHandle(std::shared_ptr<State> state, napi_env env, napi_ref function)
      : state_(std::move(state)), env_(env), function_(function) {}
  std::shared_ptr<State> state_;
  napi_env env_;
  napi_ref function_;  // deleted by the destructor
};

}  // namespace zelan::js
