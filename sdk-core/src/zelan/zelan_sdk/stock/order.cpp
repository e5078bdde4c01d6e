/*
 * Single stock order entry. Each public operation queues a deferred INFO line and hands
 * run_order_entry a send_* step. That step runs the operation's own checks, builds the request and
 * passes it to send_operation, which returns the pending reply. The make_* helpers only build
 * change requests from an order result and send nothing.
 */
#include "zelan/zelan_sdk/stock/order.h"

#include <fmt/format.h>

#include "base/logger.h"
#include "zelan/zelan_sdk/stock/order_checks.h"
#include "zelan/zelan_sdk/change_request.h"
#include "zelan/zelan_sdk/user_def_rules.h"

namespace zelan::stock {
namespace {

constexpr std::string_view kClientTarget = "client";

// Renders is_async as "true" or "false" for the log lines.
const char* bool_text(bool value) { return value ? "true" : "false"; }

}  // namespace

void apply_user_def_rules(SdkClient& client, Order& order, std::string_view tag) {
  apply_user_def_text_rules(client, order.user_def, tag);
}

Result<PendingReply> send_place_order(SdkClient& client, const Account& account, Order order,
                                      bool is_async) {
  // The rules run before check_order, so the cleared or cut user_def is what gets checked and
  // sent. `order` is a by-value copy.
  apply_user_def_rules(client, order, "place_order");
  ZELAN_RETURN_IF_ERROR(check_order(order));
  return send_operation(client, kPlaceOrder.spec, account, std::move(order), is_async);
}

Result<PendingReply> send_cancel_order(SdkClient& client, const Account& account,
                                       const OrderResult& result, bool is_async) {
  // A result without a symbol cannot be cancelled; this is refused before any field is copied.
  if (!result.stock_no) return SdkError::of(SdkError::Kind::CanNotModifyError);
  CancelRequest cancel;
  cancel.seq_no = result.seq_no;
  // A missing order number is sent as an empty string.
  cancel.order_no = result.order_no.value_or("");
  cancel.date = result.date;
  cancel.stock_no = *result.stock_no;
  cancel.market_type = result.market_type;
  return send_operation(client, kCancelOrder.spec, account, std::move(cancel), is_async);
}

Result<PendingReply> send_modify_price(SdkClient& client, const Account& account,
                                       const ModifyPrice& change, bool is_async) {
  // A change that fails the check returns here, so nothing is sent.
  ZELAN_RETURN_IF_ERROR(check_modify_price(change));
  return send_operation(client, kModifyPrice.spec, account, change, is_async);
}

Result<PendingReply> send_modify_quantity(SdkClient& client, const Account& account,
                                          const ModifyQuantity& change, bool is_async) {
  ZELAN_RETURN_IF_ERROR(check_modify_quantity(change));
  return send_operation(client, kModifyQuantity.spec, account, change, is_async);
}

Result<OrderResult> place_order(SdkClient& client, const Account& account, Order order,
                                bool is_async) {
  ZELAN_INFO_LATER(kClientTarget, "[place_order] account={},order={}, is_async={}",
                   account, order, bool_text(is_async));
  // The lambda moves `order` into send_place_order, so it is only meaningful to run it once.
  return run_order_entry(client, kPlaceOrder, account, [&](SdkClient& c) {
    return send_place_order(c, account, std::move(order), is_async);
  });
}

Result<OrderResult> cancel_order(SdkClient& client, const Account& account,
                                 const OrderResult& result, bool is_async) {
  ZELAN_INFO_LATER(kClientTarget, "[cancel_order] order={}, is_async={}", result,
                   bool_text(is_async));
  return run_order_entry(client, kCancelOrder, account, [&](SdkClient& c) {
    return send_cancel_order(c, account, result, is_async);
  });
}

Result<OrderResult> modify_price(SdkClient& client, const Account& account,
                                 const ModifyPrice& change, bool is_async) {
  ZELAN_INFO_LATER(kClientTarget, "[modify_price] order={},is_async={}", change,
                   bool_text(is_async));
  return run_order_entry(client, kModifyPrice, account, [&](SdkClient& c) {
    return send_modify_price(c, account, change, is_async);
  });
}

Result<OrderResult> modify_quantity(SdkClient& client, const Account& account,
                                    const ModifyQuantity& change, bool is_async) {
  ZELAN_INFO_LATER(kClientTarget, "[modify_quantity] order={}, is_async={}", change,
                   bool_text(is_async));
  return run_order_entry(client, kModifyQuantity, account, [&](SdkClient& c) {
    return send_modify_quantity(c, account, change, is_async);
  });
}

Result<ModifyPrice> make_modify_price(const OrderResult& order,
                                      const std::optional<std::string>& price,
                                      const std::optional<PriceType>& price_type) {
  // Both the symbol and the old price type are required, so a result missing either cannot become
  // a price change.
  if (!order.stock_no || !order.price_type) return SdkError::of(SdkError::Kind::CanNotModifyError);
  ModifyPrice change = change_request_of<ModifyPrice>(order);
  change.price_type = *order.price_type;
  change.stock_no = *order.stock_no;
  // The new price type is the given one if any; otherwise it is Limit when a price is given, and
  // otherwise none. For example, price "12.5" with no type gives Limit, and giving neither leaves
  // both new fields empty.
  change.new_price_type = price_type ? price_type
                                     : (price ? std::optional(PriceType::Limit) : std::nullopt);
  change.new_price = price;
  return change;
}

// Only the symbol is required here. The quantity is not checked until check_modify_quantity runs
// when the change is sent.
Result<ModifyQuantity> make_modify_quantity(const OrderResult& order, std::int64_t quantity) {
  if (!order.stock_no) return SdkError::of(SdkError::Kind::CanNotModifyError);
  ModifyQuantity change = change_request_of<ModifyQuantity>(order);
  change.stock_no = *order.stock_no;
  change.new_quantity = quantity;
  return change;
}

}  // namespace zelan::stock
