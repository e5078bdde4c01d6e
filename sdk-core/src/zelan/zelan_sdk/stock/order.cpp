#include "zelan/zelan_sdk/stock/order.h"

#include <fmt/format.h>

#include "base/logger.h"
#include "zelan/zelan_sdk/stock/order_checks.h"

namespace zelan::stock {
namespace {

constexpr std::string_view kClientTarget = "client";
constexpr const char* kEventTarget = "sdk_core::zelan::zelan_sdk";

const char* bool_text(bool value) { return value ? "true" : "false"; }

SdkEvent text_event(SdkEvent::Kind kind, std::string text) {
  SdkEvent event = SdkEvent::of(kind);
  event.text = std::move(text);
  return event;
}

// The order-result fields every change request starts from.
template <class Change>
Change change_of(const OrderResult& order) {
  Change change;
  change.txse = order.seq_no;
  change.order_no = order.order_no.value_or("");
  change.date = order.date;
  change.asty = std::string(1, '1');  // (a literal assignment trips a GCC 12 -Wrestrict false alarm)
  change.market_type = order.market_type;
  return change;
}

}  // namespace

void apply_user_def_rules(SdkClient& client, Order& order, std::string_view tag) {
  if (auto invalid = clear_invalid_order_user_def(order)) {
    ZELAN_WARN(kClientTarget, "[{}] user_def contains invalid characters: '{}'", tag, *invalid);
    post_event(client, text_event(SdkEvent::Kind::UserDefInvalid, std::move(*invalid)),
               kEventTarget, "send event error");
  }
  if (auto original = truncate_order_user_def(order)) {
    post_event(client, text_event(SdkEvent::Kind::UserDefTooLong, std::move(*original)),
               kEventTarget, "send event error");
  }
}

Result<PendingReply> send_place_order(SdkClient& client, const Account& account, Order order,
                                      bool is_async) {
  apply_user_def_rules(client, order, "place_order");
  ZELAN_RETURN_IF_ERROR(check_order(order));
  return send_operation(client, kPlaceOrder.spec, account, std::move(order), is_async);
}

Result<PendingReply> send_cancel_order(SdkClient& client, const Account& account,
                                       const OrderResult& result, bool is_async) {
  if (!result.stock_no) return SdkError::of(SdkError::Kind::CanNotModifyError);
  CancelRequest cancel;
  cancel.seq_no = result.seq_no;
  cancel.order_no = result.order_no.value_or("");
  cancel.date = result.date;
  cancel.stock_no = *result.stock_no;
  cancel.market_type = result.market_type;
  return send_operation(client, kCancelOrder.spec, account, std::move(cancel), is_async);
}

Result<PendingReply> send_modify_price(SdkClient& client, const Account& account,
                                       const ModifyPrice& change, bool is_async) {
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
  ZELAN_INFO(kClientTarget, "[place_order] account={},order={}, is_async={}",
             req::printed_form(account), req::printed_form(order), bool_text(is_async));
  return run_order_entry(client, kPlaceOrder, account, [&](SdkClient& c) {
    return send_place_order(c, account, std::move(order), is_async);
  });
}

Result<OrderResult> cancel_order(SdkClient& client, const Account& account,
                                 const OrderResult& result, bool is_async) {
  ZELAN_INFO(kClientTarget, "[cancel_order] order={}, is_async={}", req::printed_form(result),
             bool_text(is_async));
  return run_order_entry(client, kCancelOrder, account, [&](SdkClient& c) {
    return send_cancel_order(c, account, result, is_async);
  });
}

Result<OrderResult> modify_price(SdkClient& client, const Account& account,
                                 const ModifyPrice& change, bool is_async) {
  ZELAN_INFO(kClientTarget, "[modify_price] order={},is_async={}", req::printed_form(change),
             bool_text(is_async));
  return run_order_entry(client, kModifyPrice, account, [&](SdkClient& c) {
    return send_modify_price(c, account, change, is_async);
  });
}

Result<OrderResult> modify_quantity(SdkClient& client, const Account& account,
                                    const ModifyQuantity& change, bool is_async) {
  ZELAN_INFO(kClientTarget, "[modify_quantity] order={}, is_async={}", req::printed_form(change),
             bool_text(is_async));
  return run_order_entry(client, kModifyQuantity, account, [&](SdkClient& c) {
    return send_modify_quantity(c, account, change, is_async);
  });
}

Result<ModifyPrice> make_modify_price(const OrderResult& order,
                                      const std::optional<std::string>& price,
                                      const std::optional<PriceType>& price_type) {
  if (!order.stock_no || !order.price_type) return SdkError::of(SdkError::Kind::CanNotModifyError);
  ModifyPrice change = change_of<ModifyPrice>(order);
  change.price_type = *order.price_type;
  change.stock_no = *order.stock_no;
  change.new_price_type = price_type ? price_type
                                     : (price ? std::optional(PriceType::Limit) : std::nullopt);
  change.new_price = price;
  return change;
}

Result<ModifyQuantity> make_modify_quantity(const OrderResult& order, std::int64_t quantity) {
  if (!order.stock_no) return SdkError::of(SdkError::Kind::CanNotModifyError);
  ModifyQuantity change = change_of<ModifyQuantity>(order);
  change.stock_no = *order.stock_no;
  change.new_quantity = quantity;
  return change;
}

}  // namespace zelan::stock
