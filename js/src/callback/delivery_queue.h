// An in-process callback source: an unbounded queue of deliveries with a
// count of open senders. Pushing never blocks; `close` says the last sender
// is gone, after which the queue drains and then reports Disconnected.
//
// Thread rules: every member may be called from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "callback/callback_loop.h"

namespace zelan::js {

class DeliveryQueue final : public CallbackSource {
 public:
  void push(Delivery delivery);
  void close();
  Received receive(std::chrono::milliseconds timeout) override;

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Delivery> queue_;
  bool closed_ = false;
};

}  // namespace zelan::js
