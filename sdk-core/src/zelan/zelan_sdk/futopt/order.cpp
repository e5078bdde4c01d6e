/*
 * Places, cancels and changes single futures and options orders. Each `send_*` step checks or
 * prepares its input and hands a request to `send_operation`. The public functions pass that step
 * to `run_order_entry`, which runs it with the client and reads the `FutOptOrderResult`.
 * `make_modify_price` and `make_modify_lot` build change requests from an earlier order result,
 * and those requests then feed `modify_price` and `modify_lot`.
 */
#include "zelan/zelan_sdk/futopt/order.h"

#include <fmt/format.h>

#include "base/logger.h"
#include "zelan/zelan_sdk/futopt/order_checks.h"
#include "zelan/zelan_sdk/futopt/wire_order.h"
#include "zelan/zelan_sdk/change_request.h"

namespace zelan::futopt {
namespace {

constexpr std::string_view kClientTarget = "client";

// Spells `is_async` as "true" or "false" in the log lines.
const char* bool_text(bool value) { return value ? "true" : "false"; }

}  // namespace

Result<PendingReply> send_place_order(SdkClient& client, const Account& account,
                                      FutOptOrder order, bool is_async) {
  ZELAN_INFO_LATER(kClientTarget, "[place_futopt_order] account={},order={}, is_async={}",
                   account, order, bool_text(is_async));
  // BeforeCheck user-defined rules. A refused order returns before `send_operation`, so nothing is
  // sent.
  ZELAN_ASSIGN_OR_RETURN(FutOptWireOrder wire,
                         prepare_wire_order(client, std::move(order), UserDefRules::BeforeCheck,
                                            "place_futopt_order"));
  return send_operation(client, kPlaceFutOptOrder.spec, account, std::move(wire), is_async);
}

Result<PendingReply> send_cancel_order(SdkClient& client, const Account& account,
                                       const FutOptOrderResult& result, bool is_async) {
  // A result without a symbol cannot name the order to cancel, so it is refused with
  // CanNotModifyError. A missing order number is sent as an empty string.
  if (!result.symbol) return SdkError::of(SdkError::Kind::CanNotModifyError);
  FutOptCancelRequest cancel;
  cancel.seq_no = result.seq_no;
  cancel.order_no = result.order_no.value_or("");
  cancel.date = result.date;
  cancel.symbol = *result.symbol;
  return send_operation(client, kCancelFutOptOrder.spec, account, std::move(cancel), is_async);
}

Result<PendingReply> send_modify_price(SdkClient& client, const Account& account,
                                       const FutOptModifyPrice& change, bool is_async) {
  // The change is checked before sending, and a failing change sends nothing.
  ZELAN_RETURN_IF_ERROR(check_futopt_modify_price(change));
  return send_operation(client, kModifyFutOptPrice.spec, account, change, is_async);
}

Result<PendingReply> send_modify_lot(SdkClient& client, const Account& account,
                                     const FutOptModifyLot& change, bool is_async) {
  ZELAN_RETURN_IF_ERROR(check_futopt_modify_lot(change));
  return send_operation(client, kModifyFutOptLot.spec, account, change, is_async);
}

Result<FutOptOrderResult> place_order(SdkClient& client, const Account& account,
                                      FutOptOrder order, bool is_async) {
  return run_order_entry(client, kPlaceFutOptOrder, account, [&](SdkClient& c) {
    // The order is moved inside the builder, so the builder must run only once.
    return send_place_order(c, account, std::move(order), is_async);
  });
}

Result<FutOptOrderResult> cancel_order(SdkClient& client, const Account& account,
                                       const FutOptOrderResult& result, bool is_async) {
  // Placement logs inside `send_place_order` instead, after `run_order_entry` has begun.
  ZELAN_INFO_LATER(kClientTarget, "[cancel_order] order={}, is_async={}", result,
                   bool_text(is_async));
  return run_order_entry(client, kCancelFutOptOrder, account, [&](SdkClient& c) {
    return send_cancel_order(c, account, result, is_async);
  });
}

Result<FutOptOrderResult> modify_price(SdkClient& client, const Account& account,
                                       const FutOptModifyPrice& change, bool is_async) {
  ZELAN_INFO_LATER(kClientTarget, "[modify_price] order={},is_async={}", change,
                   bool_text(is_async));
  return run_order_entry(client, kModifyFutOptPrice, account, [&](SdkClient& c) {
    return send_modify_price(c, account, change, is_async);
  });
}

Result<FutOptOrderResult> modify_lot(SdkClient& client, const Account& account,
                                     const FutOptModifyLot& change, bool is_async) {
  ZELAN_INFO_LATER(kClientTarget, "[modify_lot] order={}, is_async={}", change,
                   bool_text(is_async));
  return run_order_entry(client, kModifyFutOptLot, account, [&](SdkClient& c) {
    return send_modify_lot(c, account, change, is_async);
  });
}

// Builds a price change from an earlier result, keeping the result's own price type and symbol. If
// `price_type` is given, it is kept. Otherwise a `price` alone implies Limit: "101" with no type
// gives Limit at "101", and neither argument gives neither value.
Result<FutOptModifyPrice> make_modify_price(const FutOptOrderResult& order,
                                            const std::optional<std::string>& price,
                                            const std::optional<FutOptPriceType>& price_type) {
  // Both the symbol and the original price type are copied into the change, so a result without
  // either is refused.
  if (!order.symbol || !order.price_type) return SdkError::of(SdkError::Kind::CanNotModifyError);
  FutOptModifyPrice change = change_request_of<FutOptModifyPrice>(order);
  change.price_type = *order.price_type;
  change.stock_no = *order.symbol;
  change.new_price_type =
      price_type ? price_type : (price ? std::optional(FutOptPriceType::Limit) : std::nullopt);
  change.new_price = price;
  return change;
}

// `lot` is not checked here. `check_futopt_modify_lot` judges it when the change is sent.
Result<FutOptModifyLot> make_modify_lot(const FutOptOrderResult& order, std::int32_t lot) {
  if (!order.symbol) return SdkError::of(SdkError::Kind::CanNotModifyError);
  FutOptModifyLot change = change_request_of<FutOptModifyLot>(order);
  change.symbol = *order.symbol;
  change.new_quantity = lot;
  return change;
}

}  // namespace zelan::futopt
