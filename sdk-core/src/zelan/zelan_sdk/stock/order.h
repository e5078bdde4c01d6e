// Single stock order entry: placing, cancelling and changing the price or
// the quantity of one stock order ("SetXBFTXOrd" on "ICPXBF", signed when a
// certificate is loaded).
//
// Each operation logs its call, checks the account (a logged-in stock
// account) and the StockTrading permission, runs its own checks, builds the
// request and sends it without waiting: it hands back the pending reply, so
// that the caller can release the SdkClient mutex before it waits
// (`await_reply`) and reads the order result at "/XBFTXORD"
// (`stock_order_result_from_reply`). A refused call sends nothing and uses
// no request identifier.
//
// Thread rules: JavaScript thread, with the SdkClient mutex held by the
// caller; the connector's mutex is taken and released inside the send.
#pragma once

#include <string>

#include "base/result.h"
#include "transport/waiting_call_registry.h"
#include "zelan/methods.h"
#include "zelan/models/order_records.h"
#include "zelan/models/request_account.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/request_order.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan {

inline constexpr GatewayMethod kStockOrderEntry{"SetXBFTXOrd", "ICPXBF", true};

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

// What an order entry hands back: the printed form of the request that was
// sent and the receiving end of its reply channel. The caller owns both.
struct PendingCall {
  std::string command;
  PendingReply reply;
};

// Places one order. Before the order check, a user-defined text with
// characters other than ASCII letters and digits is cleared (WARN line and
// UserDefInvalid event with those characters), and one longer than 10 bytes
// is cut (UserDefTooLong event with the whole text); neither stops the
// order. `is_async` only puts "_asyn": 2 into the body.
Result<PendingCall> place_order(SdkClient& client, const Account& account, Order order,
                                bool is_async);

// Cancels the order of `result`; CanNotModifyError when it has no symbol.
// The branch and account sent are those of `account`.
Result<PendingCall> cancel_order(SdkClient& client, const Account& account,
                                 const OrderResult& result, bool is_async);

// Changes the price of an order ("_oxtp" "15") after check_modify_price.
Result<PendingCall> modify_price(SdkClient& client, const Account& account,
                                 const ModifyPrice& change, bool is_async);

// Changes the quantity of an order ("_oxtp" "20") after
// check_modify_quantity.
Result<PendingCall> modify_quantity(SdkClient& client, const Account& account,
                                    const ModifyQuantity& change, bool is_async);

}  // namespace zelan
