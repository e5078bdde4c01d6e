// The channels an incoming-message router posts to, both ends of each, for
// tests that route texts and look at what came out.
//
// Thread rules: as the channels' own.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "transport/waiting_call_registry.h"
#include "zelan/message_router.h"

namespace zelan::testing {

struct RouterChannels {
  std::shared_ptr<WaitingCallRegistry> registry = std::make_shared<WaitingCallRegistry>(&read_reply_body);
  std::pair<EventSender, Receiver<SdkEvent>> events = make_channel<SdkEvent>();
  std::pair<CallbackSender, Receiver<CallbackMessage>> callbacks = make_channel<CallbackMessage>();

  // Sinks over these channels; reports held in `held` when it is given.
  RouterSinks sinks(std::vector<CallbackMessage>* held = nullptr) {
    return RouterSinks{*registry, events.first, callbacks.first, held};
  }
};

}  // namespace zelan::testing
