#include "zelan/zelan_sdk/stock/order.h"

#include <fmt/format.h>

#include "base/logger.h"
#include "zelan/models/request_envelope.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/stock/order_checks.h"
#include "zelan/zelan_sdk/stock/order_result_text.h"

namespace zelan {
namespace {

constexpr std::string_view kClientTarget = "client";
constexpr const char* kEventTarget = "sdk_core::zelan::zelan_sdk";
constexpr std::int32_t kAsyncFlag = 2;

const char* bool_text(bool value) { return value ? "true" : "false"; }

SdkEvent text_event(SdkEvent::Kind kind, std::string text) {
  SdkEvent event = SdkEvent::of(kind);
  event.text = std::move(text);
  return event;
}

// The client's stock common part as an order entry sends it.
StockCommon order_common(const SdkClient& client, std::optional<Oxtp> oxtp, bool is_async) {
  StockCommon common = client.stock_common;
  if (oxtp) common.oxtp = oxtp;
  if (is_async) common.async_flag = kAsyncFlag;
  return common;
}

Status check_stock_trading(const SdkClient& client, const Account& account) {
  ZELAN_RETURN_IF_ERROR(check_account(client, account, AccountKind::Stock));
  return check_permission(client, Scope::StockTrading);
}

// Frames and sends one order entry; the connector's mutex is held only for
// the send.
template <class Body>
Result<PendingCall> send_order_entry(SdkClient& client, const Account& account,
                                     StockCommon common, Body data) {
  const Command<Body> command = make_command<Body>(account, std::move(common), std::move(data));
  MethodRequest request = method_request(command);
  std::string printed = request.printed;
  if (!client.connector) return ConnectionClosed{};
  ZELAN_ASSIGN_OR_RETURN(PendingReply reply,
                         client.connector->start_method_call(kStockOrderEntry, std::move(request)));
  return PendingCall{std::move(printed), std::move(reply)};
}

// The common steps of a price or quantity change after its entry log.
template <class Change>
Result<PendingCall> send_change(SdkClient& client, const Account& account, const Change& change,
                                bool is_async, Oxtp oxtp, Status (*check)(const Change&)) {
  ZELAN_RETURN_IF_ERROR(check_stock_trading(client, account));
  ZELAN_RETURN_IF_ERROR(check(change));
  return send_order_entry(client, account, order_common(client, oxtp, is_async), change);
}

}  // namespace

Result<PendingCall> place_order(SdkClient& client, const Account& account, Order order,
                                bool is_async) {
  ZELAN_INFO(kClientTarget, "[place_order] account={},order={}, is_async={}",
             req::printed_form(account), req::printed_form(order), bool_text(is_async));
  ZELAN_RETURN_IF_ERROR(check_stock_trading(client, account));

  if (auto invalid = clear_invalid_order_user_def(order)) {
    ZELAN_WARN(kClientTarget, "[place_order] user_def contains invalid characters: '{}'", *invalid);
    post_event(client, text_event(SdkEvent::Kind::UserDefInvalid, std::move(*invalid)),
               kEventTarget, "send event error");
  }
  if (auto original = truncate_order_user_def(order)) {
    post_event(client, text_event(SdkEvent::Kind::UserDefTooLong, std::move(*original)),
               kEventTarget, "send event error");
  }
  ZELAN_RETURN_IF_ERROR(check_order(order));

  return send_order_entry(client, account, order_common(client, std::nullopt, is_async),
                          std::move(order));
}

Result<PendingCall> cancel_order(SdkClient& client, const Account& account,
                                 const OrderResult& result, bool is_async) {
  ZELAN_INFO(kClientTarget, "[cancel_order] order={}, is_async={}", printed_order_result(result),
             bool_text(is_async));
  ZELAN_RETURN_IF_ERROR(check_stock_trading(client, account));
  if (!result.stock_no) return SdkError::of(SdkError::Kind::CanNotModifyError);

  CancelRequest cancel;
  cancel.seq_no = result.seq_no;
  cancel.order_no = result.order_no.value_or("");
  cancel.date = result.date;
  cancel.stock_no = *result.stock_no;
  cancel.market_type = result.market_type;
  return send_order_entry(client, account, order_common(client, std::nullopt, is_async),
                          std::move(cancel));
}

Result<PendingCall> modify_price(SdkClient& client, const Account& account,
                                 const ModifyPrice& change, bool is_async) {
  ZELAN_INFO(kClientTarget, "[modify_price] order={},is_async={}", req::printed_form(change),
             bool_text(is_async));
  return send_change(client, account, change, is_async, Oxtp::ModifyPrice, check_modify_price);
}

Result<PendingCall> modify_quantity(SdkClient& client, const Account& account,
                                    const ModifyQuantity& change, bool is_async) {
  ZELAN_INFO(kClientTarget, "[modify_quantity] order={}, is_async={}", req::printed_form(change),
             bool_text(is_async));
  return send_change(client, account, change, is_async, Oxtp::ModifyQuantity,
                     check_modify_quantity);
}

}  // namespace zelan
