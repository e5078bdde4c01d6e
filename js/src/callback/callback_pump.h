// Delivery of the callback channel on the JavaScript thread.
//
// The senders (the thread that reads the gateway, the event listener) queue
// messages on the callback channel; a message that finds the pump asleep
// wakes the JavaScript thread through one thread-safe function, the pump.
// Each run of the pump takes what has piled up (up to `kCallbackBatch`
// messages), turns each into a `Delivery` and calls the callback registered
// for its kind, one by one, in channel order, each in a handle scope of its
// own. A run takes again once it has delivered what it took, until it finds
// the channel empty, which arms it: the pump then sleeps until the next
// message, so a batch of messages costs one wake-up of the JavaScript thread
// and an idle session costs nothing. A run that has delivered a whole batch
// queues the next run itself, so the event loop gets its turn in between.
//
// `CallbackRuntime` is what a CoreSdk and its pump share: the callback table,
// the receiving end of the channel and the pump's state. The pump does not
// keep the event loop alive by itself; the registered callbacks do while the
// session is logged in (`CallbackTable::set_referenced`). `stop_callback_pump`
// (shutdown(), the release of the CoreSdk, the environment's teardown) ends
// it: later messages are dropped.
//
// Thread rules: `start_callback_pump` and `stop_callback_pump` on the
// JavaScript thread; the wake-up on any sending thread; the deliveries on the
// JavaScript thread.
#pragma once

#include <node_api.h>

#include <chrono>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "callback/callback_table.h"
#include "callback/delivery.h"

namespace zelan::js {

// The receiving end of the callback channel, seen from the pump.
class CallbackSource {
 public:
  enum class Status { Message, Empty, Disconnected };
  struct Received {
    Status status = Status::Empty;
    std::vector<Delivery> deliveries;  // in channel order
  };
  virtual ~CallbackSource() = default;
  // Sets the wake-up, called on a sending thread; once, before any `take`.
  virtual void set_wake(std::function<void()> wake) = 0;
  // Takes up to `max` messages without waiting; Empty arms the wake-up when
  // `arm` (see Receiver::take_or_arm). A message that converts to nothing
  // still counts as taken (Message with no delivery).
  virtual Received take(std::size_t max, bool arm) = 0;
};

// The pump's thread-safe function and whether it has ended.
struct PumpState {
  std::shared_mutex mutex;
  bool stopped = false;
  bool channel_closed = false;  // the channel lost every sender and is drained
  napi_threadsafe_function function = nullptr;  // null once released or finalized
};

struct CallbackRuntime {
  CallbackTable table;
  std::shared_ptr<CallbackSource> source;
  std::shared_ptr<PumpState> pump = std::make_shared<PumpState>();
};

inline constexpr std::size_t kCallbackBatch = 1024;

// Creates the pump of `runtime` and arms its channel. Fails with the N-API
// status when the thread-safe function cannot be made.
Conv<Unit> start_callback_pump(napi_env env, const std::shared_ptr<CallbackRuntime>& runtime);

// Ends the pump: nothing more is delivered; calls already queued find it
// stopped and return. Logs "====stop callback loop====" the first time.
void stop_callback_pump(CallbackRuntime& runtime);

}  // namespace zelan::js
