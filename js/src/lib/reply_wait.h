// The wait of an order method for its gateway reply.
//
// Polls the reply channel without blocking, sleeping `interval` between
// polls, until a reply arrives or more than `timeout` has passed since the
// start. A reply already in the channel is taken before the deadline is
// looked at (so a zero timeout still takes it); an elapsed time equal to the
// timeout does not end the wait. A channel whose sender is gone is polled
// like an empty one. Returns the reply unchanged, or nothing on timeout,
// which the caller turns into `Timeout` ("The event waited for never came").
//
// `Receiver` is any receiving end with `std::optional<Reply> try_recv()`.
//
// Thread rules: takes no lock of the system; runs on the caller's thread.
#pragma once

#include <chrono>
#include <optional>
#include <thread>

namespace zelan::js {

inline constexpr std::chrono::seconds kReplyTimeout{100'000'000};
inline constexpr std::chrono::microseconds kReplyPollInterval{100};

template <class Receiver>
auto wait_reply(Receiver& receiver, std::chrono::nanoseconds timeout,
                std::chrono::nanoseconds interval) -> decltype(receiver.try_recv()) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    auto reply = receiver.try_recv();
    if (reply) return reply;
    if (std::chrono::steady_clock::now() - start > timeout) return decltype(receiver.try_recv()){};
    if (interval.count() > 0) {
      // sleep_for resumes after an interruption for the rest of the interval.
      std::this_thread::sleep_for(interval);
    }
  }
}

}  // namespace zelan::js
