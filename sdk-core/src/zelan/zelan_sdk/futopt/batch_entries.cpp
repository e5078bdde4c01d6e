/*
 * Builds and sends the four kinds of batch entries: placements, price changes, lot changes and
 * cancellations. Each `send_*` step checks its input, builds a `FutOptBatchBody` from a head and
 * the converted entries, and hands it to `send_batch`. The public functions log the call and pass
 * their `send_*` step to `run_batch_entry`, which runs it with the client and reads the
 * `FutOptOrderResult` list from the reply. A refused check returns before `send_batch`, so nothing
 * is sent.
 */
#include "zelan/zelan_sdk/futopt/batch.h"

#include "base/dates.h"
#include "base/logger.h"
#include "zelan/models/futopt_batch_records.h"
#include "zelan/zelan_sdk/batch_common.h"
#include "zelan/zelan_sdk/futopt/order_checks.h"
#include "zelan/zelan_sdk/futopt/wire_order.h"

namespace zelan::futopt {
namespace {

constexpr std::string_view kClientTarget = "client";

// Binds the shared limit check to `kBatchLimit`: 30 entries pass, 31 are refused with
// BatchOrderLengthTooLong.
Status check_batch_limit(std::size_t size) { return zelan::check_batch_limit(size, kBatchLimit); }

// The head of a change or a cancellation: its code and the local date now.
FutOptBatchHead change_head(std::string oxtp) {
  // The date is read each time a head is built, so a batch built just after local midnight carries
  // the new day's digits.
  return FutOptBatchHead{std::move(oxtp), dates::digits_text(dates::local_today())};
}

}  // namespace

// Placements are logged here, after the account and permission checks, unlike the other three
// kinds, which log before `run_batch_entry`.
Result<PendingReply> send_batch_place_order(SdkClient& client, const Account& account,
                                            std::vector<FutOptOrder> orders) {
  ZELAN_INFO(kClientTarget, "[batch futopt_place order] account={}, order_array={}",
             req::printed_form(account), req::printed_form(orders));
  ZELAN_INFO(kBatchLogTarget, "[batch order] condition={}", req::printed_form(orders));
  std::vector<FutOptWireOrder> wire;
  wire.reserve(orders.size());
  // Each order is moved out of `orders` into its prepared wire form. The first failure returns at
  // once and drops the orders already prepared, while any events they posted stay posted.
  for (FutOptOrder& order : orders) {
    ZELAN_ASSIGN_OR_RETURN(FutOptWireOrder prepared,
                           prepare_wire_order(client, std::move(order), UserDefRules::AroundCheck,
                                              "batch_place_futopt_order"));
    wire.push_back(std::move(prepared));
  }
  // The count is checked only after every order was prepared. A 31-order list therefore runs all
  // 31 preparations, with their events, before it is refused.
  ZELAN_RETURN_IF_ERROR(check_batch_limit(wire.size()));
  // Code "10" with no date, unlike the changes and cancellations.
  return send_batch(client, kBatchPlaceOrder.spec, account,
                    FutOptBatchBody<FutOptWireOrder>{{"10", std::nullopt}, std::move(wire)});
}

Result<PendingReply> send_batch_modify_price(SdkClient& client, const Account& account,
                                             const std::vector<FutOptModifyPrice>& changes) {
  // Here the limit comes first, so 31 changes are refused before any single change is checked.
  ZELAN_RETURN_IF_ERROR(check_batch_limit(changes.size()));
  for (const FutOptModifyPrice& change : changes) {
    ZELAN_RETURN_IF_ERROR(check_futopt_modify_price(change));
  }
  // Code "15" with the local date. Each change becomes one entry through
  // `futopt_batch_price_entry`, in list order.
  return send_batch(client, kBatchModifyPrice.spec, account,
                    FutOptBatchBody<FutOptBatchPriceEntry>{
                        change_head("15"), entries_of(changes, futopt_batch_price_entry)});
}

Result<PendingReply> send_batch_modify_lot(SdkClient& client, const Account& account,
                                           const std::vector<FutOptModifyLot>& changes) {
  ZELAN_INFO(kBatchLogTarget, "[batch order] condition={}", req::printed_form(changes));
  ZELAN_RETURN_IF_ERROR(check_batch_limit(changes.size()));
  for (const FutOptModifyLot& change : changes) {
    ZELAN_RETURN_IF_ERROR(check_futopt_modify_lot(change));
  }
  // Code "20" with the local date.
  return send_batch(client, kBatchModifyLot.spec, account,
                    FutOptBatchBody<FutOptBatchLotEntry>{change_head("20"),
                                                         entries_of(changes, futopt_batch_lot_entry)});
}

Result<PendingReply> send_batch_cancel_order(SdkClient& client, const Account& account,
                                             const std::vector<FutOptOrderResult>& orders) {
  // Cancellations have only the size check. Their entries take what `futopt_batch_cancel_entry`
  // reads from each result.
  ZELAN_RETURN_IF_ERROR(check_batch_limit(orders.size()));
  return send_batch(client, kBatchCancelOrder.spec, account,
                    FutOptBatchBody<FutOptBatchCancelEntry>{
                        change_head("30"), entries_of(orders, futopt_batch_cancel_entry)});
}

Result<std::vector<FutOptOrderResult>> batch_place_order(SdkClient& client,
                                                         const Account& account,
                                                         std::vector<FutOptOrder> orders) {
  // The builder moves `orders` out of the captured vector, so it holds the orders only for its
  // first call.
  return run_batch_entry(client, kBatchPlaceOrder, account, [&](SdkClient& c) {
    return send_batch_place_order(c, account, std::move(orders));
  });
}

Result<std::vector<FutOptOrderResult>> batch_modify_price(
    SdkClient& client, const Account& account, const std::vector<FutOptModifyPrice>& changes) {
  // Logged before `run_batch_entry`, so a call refused by the account or permission check still
  // leaves this line.
  ZELAN_INFO(kClientTarget, "[batch modify price] account={}, order_array={}",
             req::printed_form(account), req::printed_form(changes));
  return run_batch_entry(client, kBatchModifyPrice, account, [&](SdkClient& c) {
    return send_batch_modify_price(c, account, changes);
  });
}

Result<std::vector<FutOptOrderResult>> batch_modify_lot(
    SdkClient& client, const Account& account, const std::vector<FutOptModifyLot>& changes) {
  ZELAN_INFO(kClientTarget, "[batch modify volume] account={}, order_array={}",
             req::printed_form(account), req::printed_form(changes));
  return run_batch_entry(client, kBatchModifyLot, account, [&](SdkClient& c) {
    return send_batch_modify_lot(c, account, changes);
  });
}

Result<std::vector<FutOptOrderResult>> batch_cancel_order(
    SdkClient& client, const Account& account, const std::vector<FutOptOrderResult>& orders) {
  ZELAN_INFO(kClientTarget, "[batch cancel order] account={}, order_array={}",
             req::printed_form(account), req::printed_form(orders));
  return run_batch_entry(client, kBatchCancelOrder, account, [&](SdkClient& c) {
    return send_batch_cancel_order(c, account, orders);
  });
}

}  // namespace zelan::futopt
