// The callback thread: takes the messages off the callback channel, turns
// each into a `Delivery` and queues the calls of the callbacks registered for
// their kinds, without ever blocking on JavaScript. What has piled up on the
// channel is taken at once (up to `kCallbackBatch` messages) and queued as
// one call per run of messages for the same callback, which the JavaScript
// thread delivers one by one, in order.
//
// `CallbackRuntime` is what a CoreSdk and its callback thread share (by
// shared_ptr): the callback table, the stop flag and the receiving end of
// the callback channel. The thread ends when the stop flag is found set at
// the top of its loop (within about 100 ms of `shutdown()`, the release of
// the CoreSdk or the environment's teardown) or when the channel has lost all
// its senders; it then marks itself finished, which the teardown waits for so
// that no detached thread runs into the process's exit.
//
// Thread rules: `start_callback_thread` and `stop_callback_thread` on the
// JavaScript thread; the loop on its own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "callback/callback_table.h"
#include "callback/delivery.h"

namespace zelan::js {

// The receiving end of the callback channel, seen from the callback thread.
class CallbackSource {
 public:
  enum class Status { Message, Empty, Disconnected };
  struct Received {
    Status status = Status::Empty;
    std::vector<Delivery> deliveries;  // with Status::Message, in channel order
  };
  virtual ~CallbackSource() = default;
  // Waits at most `timeout` for the next message, then takes what else is
  // already there, up to `max` messages in all.
  virtual Received receive(std::chrono::milliseconds timeout, std::size_t max) = 0;
};

struct CallbackRuntime {
  CallbackTable table;
  std::atomic<bool> stop{false};
  std::mutex source_mutex;  // held by the thread during each wait
  std::shared_ptr<CallbackSource> source;

  std::mutex finished_mutex;
  std::condition_variable finished_cv;
  bool started = false;
  bool finished = false;
};

inline constexpr std::chrono::milliseconds kCallbackReceiveWait{100};
inline constexpr std::size_t kCallbackBatch = 1024;

// Starts the detached callback thread ("zelan_event_listener", 2 MiB stack).
// Returns false when the thread could not be started.
bool start_callback_thread(const std::shared_ptr<CallbackRuntime>& runtime);

// Sets the stop flag and waits up to `wait` for the thread to finish.
// Returns whether it finished.
bool stop_callback_thread(CallbackRuntime& runtime, std::chrono::milliseconds wait);

// The loop body (exposed for the thread starter).
void callback_loop(const std::shared_ptr<CallbackRuntime>& runtime);

}  // namespace zelan::js
