// Single futures and options order entry: placing, cancelling and changing
// the price or the lots of one order ("SetXBFTXOrd" on "ICPXBF", signed when
// a certificate is loaded), and the two change-request builders.
//
// Each operation checks the account (a logged-in futures and options
// account, by the type stored at login) and the FutoptTrading permission,
// runs its own checks, builds the body on a copy of the session's futures
// and options common part (clerk included) and sends it; then, with no lock
// held, waits for the reply, logs its elapsed time ("[place_futopt_order]:
// 1.5ms") and reads the order result at "/XBFTXORD" (operation.h). A refused
// call sends nothing and uses no request identifier. `is_async` only puts
// "_asyn": 2 into the body; the call waits for the reply in every case. The
// market type of an order is never sent by a cancellation or a change.
//
// The `send_*` steps are the part of each operation that runs under the
// SdkClient mutex, after the account and permission checks: they hand back
// the pending reply.
//
// Thread rules: the operations take the SdkClient mutex themselves (the
// caller holds no lock of the system); the `send_*` steps need it held.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "transport/waiting_call_registry.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/request_account.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/request_order.h"
#include "zelan/zelan_sdk/operation.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::futopt {

// The cancellation of one futures and options order, made from its order
// result ("_oxtp" "30" is a key of its own; the common part carries none).
struct FutOptCancelRequest {
  std::string seq_no;
  std::string order_no;  // "" when the order result has none
  std::string date;
  std::string symbol;
  Oxtp oxtp = Oxtp::CancelOrder;

  bool operator==(const FutOptCancelRequest&) const = default;
};

constexpr auto describe(std::type_identity<FutOptCancelRequest>) {
  using R = FutOptCancelRequest;
  using namespace req;
  return record<R>("FutOptCancelRequest", field("seq_no", "txse", &R::seq_no),
                   field("order_no", "comm", &R::order_no), field("date", "date", &R::date),
                   field("symbol", "symb", &R::symbol), field("oxtp", "_oxtp", &R::oxtp));
}

// The order entry operations.
inline constexpr ReplyReading<FutOptOrderResult> kFutOptOrderResultReply{
    .pointer = "/XBFTXORD",
    .read = futopt_order_result_from_value,
    .read_flat = futopt_order_result_from_flat};
// Every entry: the order method, a futures and options account, the
// FutoptTrading permission, the futures and options common part.
constexpr OperationSpec entry_spec(std::string_view tag, std::optional<Oxtp> oxtp = std::nullopt) {
  return {.tag = tag, .method = methods::kFutOptPlaceOrder, .account = AccountKind::FutOpt,
          .scope = Scope::FutoptTrading, .common = CommonPart::FutOpt, .oxtp = oxtp};
}
inline constexpr Operation<FutOptOrderResult> kPlaceFutOptOrder{
    .spec = entry_spec("place_futopt_order"), .reply = kFutOptOrderResultReply};
inline constexpr Operation<FutOptOrderResult> kCancelFutOptOrder{
    .spec = entry_spec("cancel_futopt_order"), .reply = kFutOptOrderResultReply};
inline constexpr Operation<FutOptOrderResult> kModifyFutOptPrice{
    .spec = entry_spec("modify_futopt_price", Oxtp::ModifyPrice), .reply = kFutOptOrderResultReply};
inline constexpr Operation<FutOptOrderResult> kModifyFutOptLot{
    .spec = entry_spec("modify_futopt_lot", Oxtp::ModifyQuantity), .reply = kFutOptOrderResultReply};

// Places one order. After the checks it logs "[place_futopt_order]
// account={},order={}, is_async={}" and prepares the order
// (prepare_wire_order, UserDefRules::BeforeCheck): the user-defined-text
// rules with their events, the order check, its symbols taken apart and
// completed from the session's symbol maps; a symbol that does not decode
// or a product the maps lack ("Symbol Name error") refuses the order.
Result<FutOptOrderResult> place_order(SdkClient& client, const Account& account,
                                      FutOptOrder order, bool is_async);

// Cancels the order of `result`; CanNotModifyError when it has no symbol.
// The branch and account sent are those of `account`.
Result<FutOptOrderResult> cancel_order(SdkClient& client, const Account& account,
                                       const FutOptOrderResult& result, bool is_async);

// Changes the price of an order ("_oxtp" "15") after
// check_futopt_modify_price; the new price goes out as given.
Result<FutOptOrderResult> modify_price(SdkClient& client, const Account& account,
                                       const FutOptModifyPrice& change, bool is_async);

// Changes the lots of an order ("_oxtp" "20") after check_futopt_modify_lot
// (a new lot below 0 is refused; 0 goes out).
Result<FutOptOrderResult> modify_lot(SdkClient& client, const Account& account,
                                     const FutOptModifyLot& change, bool is_async);

// The price change of an order result: its sequence number, order number
// ("" when none), date, asty "1", market type, price type and symbol, with
// the new price and the new price type (Limit when a price is given without
// one). CanNotModifyError when the result has no symbol or no price type.
Result<FutOptModifyPrice> make_modify_price(const FutOptOrderResult& order,
                                            const std::optional<std::string>& price,
                                            const std::optional<FutOptPriceType>& price_type);

// The lot change of an order result, likewise; CanNotModifyError when it
// has no symbol.
Result<FutOptModifyLot> make_modify_lot(const FutOptOrderResult& order, std::int32_t lot);

// The steps of the four operations that run under the SdkClient mutex after
// the account and permission checks.
Result<PendingReply> send_place_order(SdkClient& client, const Account& account,
                                      FutOptOrder order, bool is_async);
Result<PendingReply> send_cancel_order(SdkClient& client, const Account& account,
                                       const FutOptOrderResult& result, bool is_async);
Result<PendingReply> send_modify_price(SdkClient& client, const Account& account,
                                       const FutOptModifyPrice& change, bool is_async);
Result<PendingReply> send_modify_lot(SdkClient& client, const Account& account,
                                     const FutOptModifyLot& change, bool is_async);

}  // namespace zelan::futopt
