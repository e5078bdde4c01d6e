// What the callback pump hands to a registered JavaScript callback.
//
// A `Delivery` names the slot of the callback table and carries a builder
// that makes the call's arguments on the JavaScript thread: (null, value) or
// (error). The builder owns the record it converts; it runs at most once and
// is dropped without running when the callback can no longer be called.
//
// Thread rules: made on any thread, built on the JavaScript thread.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/binding_error.h"

namespace zelan::js {

// Slots of the callback table, one per callback message kind.
enum class CallbackSlot : std::size_t {
  Order = 0,               // innerSetOnOrder
  OrderChanged = 1,        // innerSetOnOrderChanged
  Filled = 2,              // setOnFilled
  FutOptOrder = 3,         // innerSetOnFutoptOrder
  FutOptOrderChanged = 4,  // innerSetOnFutoptOrderChanged
  FutOptFilled = 5,        // setOnFutoptFilled
  Event = 6,               // innerSetOnEvent
};
inline constexpr std::size_t kCallbackSlots = 7;

using ArgsBuilder = std::function<Conv<std::vector<napi_value>>(napi_env)>;

struct Delivery {
  CallbackSlot slot = CallbackSlot::Event;
  ArgsBuilder build;
};

// (null, value) where `value` is made by `make_value` on the JavaScript thread.
Delivery deliver_value(CallbackSlot slot, std::function<Conv<napi_value>(napi_env)> make_value);
// (error): a JavaScript `Error` with `message` = text, `code` "GenericFailure".
Delivery deliver_error(CallbackSlot slot, std::string text);
// (null, [code, message]) for the event callback.
Delivery deliver_event(std::string code, std::string message);

}  // namespace zelan::js
