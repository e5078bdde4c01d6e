// The pump's view of a callback channel: takes messages of type T as far as
// they are queued and turns each into a `Delivery`. A message that converts
// to nothing is skipped.
//
// Thread rules: `take` on the JavaScript thread only; `set_wake` once, before
// the first `take`.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "callback/callback_pump.h"

namespace zelan::js {

template <class T>
class ChannelSource : public CallbackSource {
 public:
  using Convert = std::function<std::optional<Delivery>(T&&)>;

  ChannelSource(Receiver<T> receiver, Convert convert)
      : receiver_(std::move(receiver)), convert_(std::move(convert)) {}

  void set_wake(std::function<void()> wake) override { receiver_.set_wake(std::move(wake)); }

  Received take(std::size_t max, bool arm) override {
    Received out;
    // A look that would arm nothing and find nothing is made without the
    // channel's lock: the sending threads then never wait for a pump that
    // keeps looking during a lull.
    if (!arm && !receiver_.maybe_ready()) return out;
    messages_.clear();
    const RecvStatus taken = receiver_.take_or_arm(messages_, max, arm);
    out.deliveries.reserve(messages_.size());
    for (T& message : messages_) {
      if (auto delivery = convert_(std::move(message))) out.deliveries.push_back(std::move(*delivery));
    }
    messages_.clear();
    out.status = taken == RecvStatus::Disconnected ? Status::Disconnected
                 : taken == RecvStatus::Empty      ? Status::Empty
                                                   : Status::Message;
    return out;
  }

 private:
  Receiver<T> receiver_;
  Convert convert_;
  std::vector<T> messages_;  // reused between takes
};

}  // namespace zelan::js
