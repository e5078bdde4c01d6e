// The deliveries of the callback channel's messages:
//  - order and order-change reports (kinds 0, 1, 3, 4): (null, JsResult)
//    with isSuccess true and no message when the report carries no message
//    text, else isSuccess false and the text; data is the order result when
//    the report carries one;
//  - fills (kinds 2, 5): (null, fill) without a message text, else (error)
//    with the text and the code "GenericFailure";
//  - session events (kind 6): (null, [code, message]); LogoutAttempt and
//    Error give nothing.
//
// Thread rules: runs on the JavaScript thread (the pump), which then builds
// the values.
#pragma once

#include <memory>
#include <optional>

#include "base/channel.h"
#include "callback/callback_pump.h"
#include "callback/delivery.h"
#include "zelan/events.h"

namespace zelan::js {

std::optional<Delivery> callback_delivery(CallbackMessage&& message);

// The pump's source over the receiving end of a callback channel.
std::shared_ptr<CallbackSource> make_callback_source(Receiver<CallbackMessage> receiver);

}  // namespace zelan::js
