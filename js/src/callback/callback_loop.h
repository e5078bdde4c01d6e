// The callback thread: takes each message off the callback channel, turns it
// into a `Delivery` and queues a call of the callback registered for its
// kind, without ever blocking on JavaScript.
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

#include "callback/callback_table.h"
#include "callback/delivery.h"

namespace zelan::js {

// The receiving end of the callback channel, seen from the callback thread.
class CallbackSource {
 public:
  enum class Status { Message, Empty, Disconnected };
  struct Received {
    Status status = Status::Empty;
    std::optional<Delivery> delivery;  // set with Status::Message
  };
  virtual ~CallbackSource() = default;
  // Waits at most `timeout` for the next message.
  virtual Received receive(std::chrono::milliseconds timeout) = 0;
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

// Starts the detached callback thread ("zelan_event_listener", 2 MiB stack).
// Returns false when the thread could not be started.
bool start_callback_thread(const std::shared_ptr<CallbackRuntime>& runtime);

// Sets the stop flag and waits up to `wait` for the thread to finish.
// Returns whether it finished.
bool stop_callback_thread(CallbackRuntime& runtime, std::chrono::milliseconds wait);

// The loop body (exposed for the thread starter).
void callback_loop(const std::shared_ptr<CallbackRuntime>& runtime);

}  // namespace zelan::js
