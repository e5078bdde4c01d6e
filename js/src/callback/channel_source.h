// The callback thread's view of a callback channel: receives a message of
// type T with a deadline and turns it into a `Delivery`. A message that
// converts to nothing is skipped.
//
// Thread rules: `receive` on the callback thread only.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "base/channel.h"
#include "callback/callback_loop.h"

namespace zelan::js {

template <class T>
class ChannelSource : public CallbackSource {
 public:
  using Convert = std::function<std::optional<Delivery>(T&&)>;

  ChannelSource(Receiver<T> receiver, Convert convert)
      : receiver_(std::move(receiver)), convert_(std::move(convert)) {}

  Received receive(std::chrono::milliseconds timeout) override {
    auto received = receiver_.receive_until(std::chrono::steady_clock::now() + timeout);
    switch (received.status) {
      case RecvStatus::Ok: {
        auto delivery = convert_(std::move(*received.value));
        if (!delivery) return Received{Status::Empty, std::nullopt};
        return Received{Status::Message, std::move(delivery)};
      }
      case RecvStatus::Disconnected: return Received{Status::Disconnected, std::nullopt};
      default: return Received{Status::Empty, std::nullopt};
    }
  }

 private:
  Receiver<T> receiver_;
  Convert convert_;
};

}  // namespace zelan::js
