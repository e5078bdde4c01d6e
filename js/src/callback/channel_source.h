// The callback thread's view of a callback channel: receives messages of
// type T (the first with a deadline, the rest as far as they are already
// there) and turns each into a `Delivery`. A message that converts to
// nothing is skipped.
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

  Received receive(std::chrono::milliseconds timeout, std::size_t max) override {
    Received out;
    auto received = receiver_.receive_until(std::chrono::steady_clock::now() + timeout);
    for (std::size_t taken = 0;;) {
      if (received.status == RecvStatus::Disconnected) {
        out.status = Status::Disconnected;
        return out;
      }
      if (received.status != RecvStatus::Ok) break;
      if (auto delivery = convert_(std::move(*received.value))) {
        out.deliveries.push_back(std::move(*delivery));
      }
      if (++taken >= max) break;
      received = receiver_.try_receive();
    }
    out.status = out.deliveries.empty() ? Status::Empty : Status::Message;
    return out;
  }

 private:
  Receiver<T> receiver_;
  Convert convert_;
};

}  // namespace zelan::js
