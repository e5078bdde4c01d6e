// A multi-producer, single-consumer channel.
//
// `make_channel<T>()` gives an unbounded channel, `make_channel<T>(n)` one
// that holds at most n messages (a send on a full one waits for room). The
// ends share the channel's state:
// - Sender: copyable; every copy is one sending end. When the last one is
//   released the receiver sees "disconnected" once the queue is empty.
// - Receiver: move-only, the one receiving end. When it is released every
//   send fails (and gives the message back to nobody).
// Messages are received in the order in which they were sent.
//
// A receiver that has no thread of its own to block in (an event loop) sets a
// wake-up hook instead and takes what is queued with `take_or_arm`: when that
// finds the queue empty the receiver is armed, and the next send (or the
// release of the last sender) disarms it and calls the hook once, on the
// sending thread, with no lock held. A receiver that took something comes
// back by itself, so during a burst the senders pay no wake-up at all.
//
// Thread rules: each end may be used from any thread; a Receiver is used by
// one thread at a time (keep it behind a mutex to share it). The wake-up hook
// is set once, before the first `take_or_arm`, and must not block.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>


namespace zelan {

enum class RecvStatus {
  Ok,            // a message
  Empty,         // nothing queued now (try_receive only)
  Timeout,       // the deadline passed (receive_until only)
  Disconnected,  // nothing queued and every sender released
};

template <class T>
struct Received {
  RecvStatus status = RecvStatus::Empty;
  std::optional<T> value;  // set when status is Ok
  explicit operator bool() const { return status == RecvStatus::Ok; }
};

namespace detail {
template <class T>
struct ChannelState {
  explicit ChannelState(std::size_t cap) : capacity(cap) {}
  std::mutex mutex;
  std::condition_variable readable;  // a message arrived or the last sender left
  std::condition_variable writable;  // room freed or the receiver left
  std::deque<T> queue;
  std::size_t capacity;  // 0: unbounded
  std::size_t senders = 1;
  bool receiver_alive = true;
  // A lock-free hint for a receiver that looks before it sleeps: set with the
  // mutex held whenever `queue` becomes non-empty or the last sender leaves,
  // cleared when the queue is emptied. The locked state stays the truth.
  std::atomic<bool> maybe_ready{false};
  // The receiver's wake-up hook (set once, before the first arming) and
  // whether the next send calls it.
  std::function<void()> wake;
  bool armed = false;

  // Called with the lock held after a message was queued or the last sender
  // left: whether the sender calls the hook once it has let the lock go.
  bool disarm() { return std::exchange(armed, false); }
};
}  // namespace detail

template <class T>
class Sender;
template <class T>
class Receiver;
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity = 0);

template <class T>
class Sender {
 public:
  Sender() = default;  // no channel: every send fails
  Sender(const Sender& other) : state_(other.state_) {
    if (state_) {
      std::lock_guard<std::mutex> lock(state_->mutex);
      ++state_->senders;
    }
  }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() { release(); }

  // Queues the message; waits for room on a full bounded channel. False when
  // the receiver is gone (the message is dropped).
  bool send(T message) { return send_kept(message); }

  // As send, but a message the channel does not take (the receiver is gone)
  // stays with the caller, unmoved.
  bool send_kept(T& message) {
    if (!state_) return false;
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (!queue_locked(lock, message)) return false;
    const bool wake = state_->disarm();
    lock.unlock();
    state_->readable.notify_one();
    if (wake) state_->wake();
    return true;
  }

  // As send_kept, then releases this sending end, both under one lock. For a
  // channel that carries one message (a call's reply): the receiver, woken by
  // the message, never finds the end's release still to take the lock after
  // it, which would cost one of the two threads a sleep and a wake-up.
  bool send_last_kept(T& message) {
    if (!state_) return false;
    bool sent = false;
    bool last = false;
    bool wake = false;
    {
      std::unique_lock<std::mutex> lock(state_->mutex);
      sent = queue_locked(lock, message);
      last = --state_->senders == 0;
      if (last) state_->maybe_ready.store(true, std::memory_order_release);
      if (sent || last) wake = state_->disarm();
    }
    if (last) {
      state_->readable.notify_all();
    } else if (sent) {
      state_->readable.notify_one();
    }
    if (wake) state_->wake();
    state_.reset();
    return sent;
  }

  // Queues every message of `messages` in order under one lock, as that many
  // sends would (waiting for room on a full bounded channel), and empties it.
  // False when the receiver is gone (the rest are dropped).
  bool send_all(std::vector<T>& messages) {
    if (messages.empty()) return true;
    if (!state_) return false;
    std::unique_lock<std::mutex> lock(state_->mutex);
    for (T& message : messages) {
      if (state_->capacity != 0 && state_->queue.size() >= state_->capacity) {
        // Full: the receiver must hear of what is queued before this waits
        // for the room only it can make.
        const bool wake = state_->disarm();
        lock.unlock();
        state_->readable.notify_one();
        if (wake) state_->wake();
        lock.lock();
      }
      state_->writable.wait(lock, [&] {
        return !state_->receiver_alive || state_->capacity == 0 ||
               state_->queue.size() < state_->capacity;
      });
      if (!state_->receiver_alive) break;
      state_->queue.push_back(std::move(message));
      state_->maybe_ready.store(true, std::memory_order_release);
    }
    const bool alive = state_->receiver_alive;
    const bool wake = state_->disarm();
    lock.unlock();
    messages.clear();
    state_->readable.notify_one();
    if (wake) state_->wake();
    return alive;
  }

  // Like send, but fails instead of waiting when a bounded channel is full.
  bool try_send(T message) {
    if (!state_) return false;
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (!state_->receiver_alive ||
        (state_->capacity != 0 && state_->queue.size() >= state_->capacity)) {
      return false;
    }
    state_->queue.push_back(std::move(message));
    state_->maybe_ready.store(true, std::memory_order_release);
    const bool wake = state_->disarm();
    lock.unlock();
    state_->readable.notify_one();
    if (wake) state_->wake();
    return true;
  }

  // Releases this sending end now.
  void release() {
    if (!state_) return;
    bool last = false;
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      last = --state_->senders == 0;
      if (last) {
        state_->maybe_ready.store(true, std::memory_order_release);
        wake = state_->disarm();
      }
    }
    if (last) state_->readable.notify_all();
    if (wake) state_->wake();
    state_.reset();
  }

  bool valid() const { return state_ != nullptr; }

 private:
  friend std::pair<Sender<T>, Receiver<T>> make_channel<T>(std::size_t capacity);
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  // With the lock held: waits for room on a full bounded channel, then
  // queues the message and sets the hint; false, the message unmoved, when
  // the receiver is gone.
  bool queue_locked(std::unique_lock<std::mutex>& lock, T& message) {
    state_->writable.wait(lock, [&] {
      return !state_->receiver_alive || state_->capacity == 0 ||
             state_->queue.size() < state_->capacity;
    });
    if (!state_->receiver_alive) return false;
    state_->queue.push_back(std::move(message));
    state_->maybe_ready.store(true, std::memory_order_release);
    return true;
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;  // no channel: always disconnected
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Receiver() { release(); }

  // Without waiting: Ok, Empty or Disconnected.
  Received<T> try_receive() {
    if (!state_) return {RecvStatus::Disconnected, std::nullopt};
    std::unique_lock<std::mutex> lock(state_->mutex);
    return take(lock, RecvStatus::Empty);
  }

  // Waits until a message, the release of every sender, or the deadline
  // (time_point::max() waits without a deadline): Ok, Timeout or Disconnected.
  Received<T> receive_until(std::chrono::steady_clock::time_point deadline) {
    if (!state_) return {RecvStatus::Disconnected, std::nullopt};
    std::unique_lock<std::mutex> lock(state_->mutex);
    auto ready = [&] { return !state_->queue.empty() || state_->senders == 0; };
    if (deadline == std::chrono::steady_clock::time_point::max()) {
      state_->readable.wait(lock, ready);
    } else {
      state_->readable.wait_until(lock, deadline, ready);
    }
    return take(lock, RecvStatus::Timeout);
  }

  // Waits for a message: Ok or Disconnected.
  Received<T> receive() { return receive_until(std::chrono::steady_clock::time_point::max()); }

  // Sets the wake-up hook (see the top of this file). Call it once, before
  // the first `take_or_arm`.
  void set_wake(std::function<void()> wake) {
    if (!state_) return;
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->wake = std::move(wake);
  }

  // Without waiting, moves up to `max` queued messages to the end of `out`,
  // in order: Ok when it took any. When it finds nothing queued it arms the
  // wake-up hook (Empty; unless `arm` is false: the caller then comes back by
  // itself), or tells Disconnected once every sender is gone; after Ok the
  // caller comes back by itself.
  RecvStatus take_or_arm(std::vector<T>& out, std::size_t max, bool arm = true) {
    if (!state_) return RecvStatus::Disconnected;
    std::unique_lock<std::mutex> lock(state_->mutex);
    std::size_t taken = 0;
    for (; taken < max && !state_->queue.empty(); ++taken) {
      out.push_back(std::move(state_->queue.front()));
      state_->queue.pop_front();
    }
    if (state_->queue.empty() && state_->senders != 0)
      state_->maybe_ready.store(false, std::memory_order_relaxed);
    if (taken == 0) {
      if (state_->senders == 0) return RecvStatus::Disconnected;
      if (arm) state_->armed = static_cast<bool>(state_->wake);
      return RecvStatus::Empty;
    }
    lock.unlock();
    state_->writable.notify_all();
    return RecvStatus::Ok;
  }

  // Without the lock: false when nothing was queued and no sender had left
  // as of the last change the receiver can see. A cheap look for a receiver
  // that comes back by itself (a `take_or_arm` with `arm` false would find
  // the queue empty); true is only a hint, the locked state is the truth.
  bool maybe_ready() const {
    return !state_ || state_->maybe_ready.load(std::memory_order_acquire);
  }

  // Releases the receiving end now: later sends fail, waiting senders wake.
  void release() {
    if (!state_) return;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->receiver_alive = false;
      state_->armed = false;
      state_->queue.clear();
    }
    state_->writable.notify_all();
    state_.reset();
  }

  bool valid() const { return state_ != nullptr; }

 private:
  friend std::pair<Sender<T>, Receiver<T>> make_channel<T>(std::size_t capacity);
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  Received<T> take(std::unique_lock<std::mutex>& lock, RecvStatus when_none) {
    if (!state_->queue.empty()) {
      Received<T> r{RecvStatus::Ok, std::move(state_->queue.front())};
      state_->queue.pop_front();
      if (state_->queue.empty() && state_->senders != 0)
        state_->maybe_ready.store(false, std::memory_order_relaxed);
      lock.unlock();
      state_->writable.notify_one();
      return r;
    }
    return {state_->senders == 0 ? RecvStatus::Disconnected : when_none, std::nullopt};
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

// A new channel: unbounded when `capacity` is 0, else holding at most
// `capacity` messages.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
  auto state = std::make_shared<detail::ChannelState<T>>(capacity);
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace zelan
