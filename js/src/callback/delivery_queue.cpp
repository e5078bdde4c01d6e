/*
 * A single mutex-guarded deque with a condition variable connects any number of pushing threads to
 * a receiver. `push` appends and wakes one waiter, and `close` sets the closed flag and wakes all
 * waiters. `receive` waits up to the timeout and hands out one delivery per call.
 */
#include "callback/delivery_queue.h"

namespace zelan::js {

void DeliveryQueue::push(Delivery delivery) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(delivery));
  }
  // The notify comes after the lock is released, so the woken receiver does not block again on the
  // mutex.
  ready_.notify_one();
}

void DeliveryQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

CallbackSource::Received DeliveryQueue::receive(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  ready_.wait_for(lock, timeout, [&] { return !queue_.empty() || closed_; });
  // The queue is checked before `closed_`, so deliveries pushed before `close` are still handed
  // out first.
  if (!queue_.empty()) {
    Received received{Status::Message, std::move(queue_.front())};
    queue_.pop_front();
    return received;
  }
  // A wait that times out with nothing queued and no close reports Empty.
  return Received{closed_ ? Status::Disconnected : Status::Empty, std::nullopt};
}

}  // namespace zelan::js
