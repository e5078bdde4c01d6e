// Single stock order entry: placing, cancelling and changing the price or
// the quantity of one stock order ("SetXBFTXOrd" on "ICPXBF", signed when a
// certificate is loaded), and the two change-request builders.
//
// Each operation logs its call, checks the account (a logged-in stock
// account) and the StockTrading permission, runs its own checks, builds the
// request and sends it, then waits for the reply without any lock held,
// logs its elapsed time ("[place_order]: 1.5ms") and reads the order result
// at "/XBFTXORD" (operation.h). A refused call sends nothing and uses no
// request identifier.
//
// The `send_*` steps are the part of each operation that runs under the
// SdkClient mutex, after the checks: they hand back the pending reply.
//
// Thread rules: the operations take the SdkClient mutex themselves (the
// caller holds no lock of the system); the `send_*` steps need it held.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "transport/waiting_call_registry.h"
#include "zelan/models/order_records.h"
#include "zelan/models/request_account.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/request_order.h"
#include "zelan/zelan_sdk/operation.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::stock {

// The cancellation of one stock order, made from its order result.
struct CancelRequest {
  std::string seq_no;
  std::string order_no;  // "" when the order result has none
  std::string date;
  std::string asty = "1";
  std::string stock_no;
  MarketType market_type = MarketType::Common;
  Oxtp oxtp = Oxtp::CancelOrder;

  bool operator==(const CancelRequest&) const = default;
};

constexpr auto describe(std::type_identity<CancelRequest>) {
  using R = CancelRequest;
  using namespace req;
  return record<R>("CancelRequest", field("seq_no", "txse", &R::seq_no),
                   field("order_no", "comm", &R::order_no), field("date", "date", &R::date),
                   field("asty", "asty", &R::asty), field("stock_no", "symb", &R::stock_no),
                   field("market_type", "lino", &R::market_type), field("oxtp", "_oxtp", &R::oxtp));
}

// The order entry operations.
inline constexpr ReplyReading<OrderResult> kOrderResultReply{
    .pointer = "/XBFTXORD",
    .read = stock_order_result_from_value,
    .read_flat = stock_order_result_from_flat};
inline constexpr Operation<OrderResult> kPlaceOrder{
    .spec = {.tag = "place_order", .method = methods::kStockOrderEntry,
             .account = AccountKind::Stock, .scope = Scope::StockTrading},
    .reply = kOrderResultReply};
inline constexpr Operation<OrderResult> kCancelOrder{
    .spec = {.tag = "cancel_order", .method = methods::kStockOrderEntry,
             .account = AccountKind::Stock, .scope = Scope::StockTrading},
    .reply = kOrderResultReply};
inline constexpr Operation<OrderResult> kModifyPrice{
    .spec = {.tag = "modify_price", .method = methods::kStockOrderEntry,
             .account = AccountKind::Stock, .scope = Scope::StockTrading,
             .oxtp = Oxtp::ModifyPrice},
    .reply = kOrderResultReply};
inline constexpr Operation<OrderResult> kModifyQuantity{
    .spec = {.tag = "modify_quantity", .method = methods::kStockOrderEntry,
             .account = AccountKind::Stock, .scope = Scope::StockTrading,
             .oxtp = Oxtp::ModifyQuantity},
    .reply = kOrderResultReply};

// Places one order. Before the order check, a user-defined text with
// characters other than ASCII letters and digits is cleared (WARN line and
// UserDefInvalid event with those characters), and one longer than 10 bytes
// is cut (UserDefTooLong event with the whole text); neither stops the
// order. `is_async` only puts "_asyn": 2 into the body; the call waits for
// the reply in every case.
Result<OrderResult> place_order(SdkClient& client, const Account& account, Order order,
                                bool is_async);

// Cancels the order of `result`; CanNotModifyError when it has no symbol.
// The branch and account sent are those of `account`.
Result<OrderResult> cancel_order(SdkClient& client, const Account& account,
                                 const OrderResult& result, bool is_async);

// Changes the price of an order ("_oxtp" "15") after check_modify_price.
Result<OrderResult> modify_price(SdkClient& client, const Account& account,
                                 const ModifyPrice& change, bool is_async);

// Changes the quantity of an order ("_oxtp" "20") after
// check_modify_quantity.
Result<OrderResult> modify_quantity(SdkClient& client, const Account& account,
                                    const ModifyQuantity& change, bool is_async);

// The price change of an order result: its sequence number, order number
// ("" when none), date, asty "1", price type, symbol and market type, with
// the new price and the new price type (Limit when a price is given without
// one). CanNotModifyError when the result has no symbol or no price type.
Result<ModifyPrice> make_modify_price(const OrderResult& order,
                                      const std::optional<std::string>& price,
                                      const std::optional<PriceType>& price_type);

// The quantity change of an order result, likewise; CanNotModifyError when
// it has no symbol.
Result<ModifyQuantity> make_modify_quantity(const OrderResult& order, std::int64_t quantity);

// The user-defined-text rules of a new order: a text with characters other
// than ASCII letters and digits is cleared (WARN "[{tag}] user_def contains
// invalid characters: '{}'" under "client" and a UserDefInvalid event), one
// longer than 10 bytes is cut (UserDefTooLong event with the whole text).
void apply_user_def_rules(SdkClient& client, Order& order, std::string_view tag);

// The steps of the four operations that run under the SdkClient mutex after
// the account and permission checks (the entry log line excepted).
Result<PendingReply> send_place_order(SdkClient& client, const Account& account, Order order,
                                      bool is_async);
Result<PendingReply> send_cancel_order(SdkClient& client, const Account& account,
                                       const OrderResult& result, bool is_async);
Result<PendingReply> send_modify_price(SdkClient& client, const Account& account,
                                       const ModifyPrice& change, bool is_async);
Result<PendingReply> send_modify_quantity(SdkClient& client, const Account& account,
                                          const ModifyQuantity& change, bool is_async);

}  // namespace zelan::stock
