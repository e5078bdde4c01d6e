// The second half of an order method: after the order entry was sent (and
// the SdkClient mutex released), wait for the gateway's reply, log the
// elapsed time and read the order result.
//
// Thread rules: JavaScript thread; takes no lock of the system (the reply
// arrives through the incoming-message thread and the waiting-call
// registry).
#pragma once

#include <chrono>
#include <string_view>

#include "base/result.h"
#include "zelan/models/order_records.h"
#include "zelan/zelan_sdk/stock/order.h"

namespace zelan {

// How long an order method waits for its reply.
inline constexpr std::chrono::seconds kOrderReplyTimeout{100'000'000};

// Waits for the reply of `sent` (Timeout when none comes in `timeout`; the
// error delivered in its place, such as ConnectionClosed; the reply status
// check's error), then logs at INFO, target "client", `tag` followed by the
// time since `started` ("[place_order]: 1.5ms"), whether the call succeeded
// or not, and last reads the order result at "/XBFTXORD". A failed `sent`
// is logged the same way and returned unchanged.
Result<OrderResult> finish_order_entry(Result<PendingCall> sent, std::string_view tag,
                                       std::chrono::steady_clock::time_point started,
                                       std::chrono::nanoseconds timeout = kOrderReplyTimeout);

}  // namespace zelan
