/*
 * Finishes an order entry: waits for the sent call's reply, logs the elapsed time, then reads the
 * order result from that reply.
 */
#include "zelan/zelan_sdk/stock/order_wait.h"

#include "base/duration_text.h"
#include "base/logger.h"
#include "zelan/ws_connector.h"

namespace zelan {

Result<OrderResult> finish_order_entry(Result<PendingCall> sent, std::string_view tag,
                                       std::chrono::steady_clock::time_point started,
                                       std::chrono::nanoseconds timeout) {
  // A failed send skips the wait but still reaches the elapsed-time log below.
  Result<Json> reply = [&]() -> Result<Json> {
    if (!sent.ok()) return std::move(sent).error();
    return await_reply(sent->reply, timeout);
  }();
  ZELAN_INFO("client", "{}{}", tag, duration_text(std::chrono::steady_clock::now() - started));
  if (!reply.ok()) return std::move(reply).error();
  return stock_order_result_from_reply(*reply);
}

}  // namespace zelan
