// A connection's incoming channel read one message at a time, the texts of a
// Texts message (several read in one go) each coming out as a Text message of
// its own, in order.
//
// Thread rules: one reading thread.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "transport/websocket_connection.h"

namespace zelan::testing {

class IncomingTexts {
 public:
  explicit IncomingTexts(transport::IncomingReceiver rx) : rx_(std::move(rx)) {}

  // The next message; nullopt when none came within `timeout`.
  std::optional<transport::TransportMessage> next(std::chrono::milliseconds timeout) {
    if (split_.empty()) {
      auto got = rx_.receive_until(std::chrono::steady_clock::now() + timeout).value;
      if (!got || got->kind != transport::TransportMessage::Kind::Texts) return got;
      got->each_text([&](std::string_view text) {
        split_.push_back(transport::TransportMessage::text_message(std::string(text)));
        return true;
      });
    }
    if (split_.empty()) return std::nullopt;
    transport::TransportMessage out = std::move(split_.front());
    split_.pop_front();
    return out;
  }

 private:
  transport::IncomingReceiver rx_;
  std::deque<transport::TransportMessage> split_;
};

}  // namespace zelan::testing
