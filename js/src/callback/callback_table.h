// The callback table: seven slots, one per callback message kind, each empty
// or holding one registered JavaScript callback; one mutex guards them.
//
// The mutex is taken by the setters, by emptying (shutdown, release of the
// CoreSdk), by the login/logout referencing and by the callback thread once
// per message. Under it the callback thread only queues a call, never waits
// for JavaScript. Replaced or removed handles are dropped (released) after
// the mutex is let go, on the JavaScript thread.
//
// Thread rules: `dispatch` on the callback thread; everything else on the
// JavaScript thread.
#pragma once

#include <node_api.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "callback/delivery.h"
#include "callback/tsfn_handle.h"
#include "lib/binding_error.h"

namespace zelan::js {

class CallbackTable {
 public:
  // Puts a handle in its slot; the previous one is released.
  void set(CallbackSlot slot, std::shared_ptr<TsfnHandle> handle);
  // Empties every slot; the taken handles are released.
  void clear();
  // Queues the calls of the deliveries' callbacks, in order: one queued call
  // per run of deliveries for the same slot. A delivery for an empty slot is
  // dropped.
  void dispatch(std::vector<Delivery> deliveries);
  // Walks the slots in order 0..6 and (un)references every stored function,
  // skipping empty slots and aborted functions. The first N-API failure ends
  // the walk and is returned (its status, empty message).
  Conv<Unit> set_referenced(napi_env env, bool referenced);
  // Marks every stored function aborted (environment teardown).
  void mark_all_aborted();

 private:
  std::mutex mutex_;
  std::array<std::shared_ptr<TsfnHandle>, kCallbackSlots> slots_;
};

}  // namespace zelan::js
