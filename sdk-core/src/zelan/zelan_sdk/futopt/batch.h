// Futures and options batches ("BatXBFTXOrd" on "ICPXBF"): up to 30 new
// orders ("_oxtp" "10"), price changes ("15"), lot changes ("20") or
// cancellations ("30") in one request, and the two reads of batches, today's batch list ("120") and the
// orders of one batch ("100"). Every body carries the futures and options
// common part.
//
// A batch request carries its operation code once and, for the changes and
// cancellations, the host's local date ("date"); each entry's keys go with
// the entry's position appended ("lino1" ... "lino30", in byte order:
// "lino1", "lino10", ..., "lino2"). An entry's "lino" is its market's code,
// or "" for a market type without one. The entries are signed when a
// certificate is loaded, send without waiting and wait for the reply with
// no lock held, logging "[tag]: {elapsed}"; a batch refused by a check
// (more than 30 entries, an order or a change that fails its check) sends
// nothing. The batch list and detail are never signed and wait holding the
// SdkClient mutex.
//
// Results: the entries read one order result per entry at
// "/XBFTXORDS/XBFTXORDS"; the list and the detail read their list there too
// (ResponseParseError when it does not read). A reply that holds no orders
// there is refused by its failing status block, the batch's own
// ("/XBFTXORDS/TAStatus") before the reply's, as a ResponseError with the
// gateway's cause (batch_common.h); without a failure, no list is
// EmptyTargetResponseError for the entries and an empty list for the list
// and the detail.
//
// Thread rules: the operations take the SdkClient mutex themselves (the
// caller holds no lock of the system); the `send_*` steps need it held.
#pragma once

#include <vector>

#include "base/result.h"
#include "transport/waiting_call_registry.h"
#include "zelan/models/batch_records.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/request_account.h"
#include "zelan/models/request_order.h"
#include "zelan/zelan_sdk/operation.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::futopt {

// The most entries one batch may hold.
inline constexpr std::size_t kBatchLimit = 30;

// The log target of the batches' own lines.
inline constexpr std::string_view kBatchLogTarget =
    "sdk_core::zelan::zelan_sdk::futopt::futopt_batch";

inline constexpr ReplyReading<std::vector<FutOptOrderResult>> kBatchEntryReply{
    "/XBFTXORDS/XBFTXORDS", read_futopt_order_results};
constexpr OperationSpec batch_entry_spec(std::string_view tag) {
  return {tag, methods::kFutOptBatchEntry, AccountKind::FutOpt, Scope::FutoptTrading,
          CommonPart::FutOpt};
}
inline constexpr Operation<std::vector<FutOptOrderResult>> kBatchPlaceOrder{
    batch_entry_spec("place_batch_futopt_order"), kBatchEntryReply};
inline constexpr Operation<std::vector<FutOptOrderResult>> kBatchModifyPrice{
    batch_entry_spec("batch_modify_futopt_price"), kBatchEntryReply};
inline constexpr Operation<std::vector<FutOptOrderResult>> kBatchModifyLot{
    batch_entry_spec("batch_modify_futopt_lot"), kBatchEntryReply};
inline constexpr Operation<std::vector<FutOptOrderResult>> kBatchCancelOrder{
    batch_entry_spec("batch_cancel_futopt_order"), kBatchEntryReply};

// Places the orders. After the account and permission checks it logs the
// call and prepares each order in list order (prepare_wire_order,
// UserDefRules::AroundCheck): the invalid-character rule of the
// user-defined text (its WARN line and event), check_futopt_order, the
// length rule (its event), the symbols taken apart and completed from the
// session's maps. The first order that fails refuses the batch (the events
// of the orders before it stay posted), and so do more than 30 orders
// (counted after every order has been prepared). The orders go out without
// their date or their own operation code.
Result<std::vector<FutOptOrderResult>> batch_place_order(SdkClient& client,
                                                         const Account& account,
                                                         std::vector<FutOptOrder> orders);

// Changes the prices. Logs the call, then after the account and permission
// checks refuses more than 30 changes (BatchOrderLengthTooLong) and then
// the first change that fails check_futopt_modify_price.
Result<std::vector<FutOptOrderResult>> batch_modify_price(
    SdkClient& client, const Account& account, const std::vector<FutOptModifyPrice>& changes);

// Changes the lots; more than 30 changes refuse the batch, and then the
// first change that fails check_futopt_modify_lot (a new lot below 0).
Result<std::vector<FutOptOrderResult>> batch_modify_lot(
    SdkClient& client, const Account& account, const std::vector<FutOptModifyLot>& changes);

// Cancels the orders (their market types and order numbers); more than 30
// refuse the batch.
Result<std::vector<FutOptOrderResult>> batch_cancel_order(
    SdkClient& client, const Account& account, const std::vector<FutOptOrderResult>& orders);

// The steps of the entries that run under the SdkClient mutex after the
// account and permission checks.
Result<PendingReply> send_batch_place_order(SdkClient& client, const Account& account,
                                            std::vector<FutOptOrder> orders);
Result<PendingReply> send_batch_modify_price(SdkClient& client, const Account& account,
                                             const std::vector<FutOptModifyPrice>& changes);
Result<PendingReply> send_batch_modify_lot(SdkClient& client, const Account& account,
                                           const std::vector<FutOptModifyLot>& changes);
Result<PendingReply> send_batch_cancel_order(SdkClient& client, const Account& account,
                                             const std::vector<FutOptOrderResult>& orders);

// Today's batches of the account (the host's local date, dates::now()).
Result<std::vector<BatchResult>> batch_order_list(SdkClient& client, const Account& account);

// The orders of one batch, named by its date and batch sequence number
// (sent unchanged; its function type, branch and account are not sent).
Result<std::vector<FutOptOrderResult>> batch_order_detail(SdkClient& client,
                                                          const Account& account,
                                                          const BatchResult& batch);

// The answer of a batch detail reply, as described above.
Result<std::vector<FutOptOrderResult>> batch_detail_from_reply(const Json& reply);

}  // namespace zelan::futopt
