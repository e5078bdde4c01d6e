// The callback table: seven slots, one per callback message kind, each empty
// or holding one registered JavaScript callback; one mutex guards them.
//
// The mutex is taken by the setters, by emptying (shutdown, release of the
// CoreSdk), by the login/logout referencing and by the pump once per
// delivery; no JavaScript runs under it (a callback may set callbacks).
// Replaced or removed handles are dropped (released) after the mutex is let
// go.
//
// Thread rules: the JavaScript thread only (`mark_all_aborted` also from the
// environment's teardown).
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
  // The function registered in `slot`, or null when the slot is empty or its
  // function is being torn down (a delivery for it is dropped).
  napi_value function(napi_env env, CallbackSlot slot);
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
