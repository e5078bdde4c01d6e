// One registered JavaScript callback: an N-API threadsafe function and its
// aborted flag behind a reader-writer lock.
//
// The function is created with an unbounded queue and one initial thread, so
// a call queued in non-blocking mode is refused only while the function is
// closing: no report is lost because the JavaScript thread is busy, and
// queued calls are delivered afterwards in queueing order.
//
// Lifetime: the state is shared (shared_ptr) between the handle, the
// function's finalizer and the environment's cleanup, so a detached thread
// never touches a finalized function: the finalizer marks the state aborted
// under the write lock, and `call` checks the flag under the read lock while
// it queues. The handle's destructor releases the function unless it is
// aborted.
//
// Thread rules: `create`, `set_referenced` and the destructor on the
// JavaScript thread; `call` and `mark_aborted` on any thread.
#pragma once

#include <node_api.h>

#include <memory>
#include <shared_mutex>
#include <vector>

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

  // Queues one call without blocking, which calls the function once per
  // builder, in order; the builders are dropped when the function is aborted
  // or refuses the call.
  void call(std::vector<ArgsBuilder> builds);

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
  explicit TsfnHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace zelan::js
