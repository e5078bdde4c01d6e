// Stock batches ("BatXBFTXOrd" on "ICPXBF"): up to 30 new orders, price
// changes, quantity changes or cancellations in one request, and the two
// reads of batches, today's batch list and the orders of one batch.
//
// A batch request carries its operation code once ("_oxtp") and each
// entry's keys with the entry's position appended ("lino1" ... "lino30";
// the body's keys, and so the signature's key list, come in byte order:
// "lino1", "lino10", "lino11", ..., "lino2"). The four entries are signed
// when a certificate is loaded, send without waiting and wait for the reply
// with no lock held; the batch list and detail are never signed and wait
// holding the SdkClient mutex. A batch refused by a check sends nothing.
//
// Results: the entries read one order result per order at
// "/XBFTXORDS/XBFTXORDS"; the list and the detail read their list there
// too. A reply that holds no orders there is refused by its failing status
// block, the batch's own ("/XBFTXORDS/TAStatus") before the reply's, as a
// ResponseError with the gateway's cause (batch_common.h); without a
// failure, no list is EmptyTargetResponseError for the entries and an
// empty list for the list and the detail.
//
// Thread rules: the operations take the SdkClient mutex themselves (the
// caller holds no lock of the system); the `send_*` steps need it held.
#pragma once

#include <vector>

#include "base/result.h"
#include "transport/waiting_call_registry.h"
#include "zelan/models/batch_records.h"
#include "zelan/models/order_records.h"
#include "zelan/models/request_account.h"
#include "zelan/models/request_order.h"
#include "zelan/zelan_sdk/operation.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::stock {

// The most entries one batch may hold.
inline constexpr std::size_t kBatchLimit = 30;

inline constexpr ReplyReading<std::vector<OrderResult>> kBatchEntryReply{
    "/XBFTXORDS/XBFTXORDS", read_stock_order_results};
inline constexpr Operation<std::vector<OrderResult>> kBatchPlaceOrder{
    {"batch_place_order", methods::kStockBatchEntry, AccountKind::Stock, Scope::StockTrading},
    kBatchEntryReply};
inline constexpr Operation<std::vector<OrderResult>> kBatchModifyPrice{
    {"batch_modify_price", methods::kStockBatchEntry, AccountKind::Stock, Scope::StockTrading},
    kBatchEntryReply};
inline constexpr Operation<std::vector<OrderResult>> kBatchModifyQuantity{
    {"batch_modify_quantity", methods::kStockBatchEntry, AccountKind::Stock, Scope::StockTrading},
    kBatchEntryReply};
inline constexpr Operation<std::vector<OrderResult>> kBatchCancelOrder{
    {"batch_cancel_order", methods::kStockBatchEntry, AccountKind::Stock, Scope::StockTrading},
    kBatchEntryReply};

// Places the orders. After the checks of the account and the permission it
// logs the call, applies the user-defined-text rules to every order (their
// WARN lines and events even when the batch is then refused), refuses more
// than 30 orders (BatchOrderLengthTooLong) and then the first order that
// fails check_order.
Result<std::vector<OrderResult>> batch_place_order(SdkClient& client, const Account& account,
                                                   std::vector<Order> orders);

// Changes the prices; more than 30 changes, or the first change that fails
// check_modify_price, refuses the batch.
Result<std::vector<OrderResult>> batch_modify_price(SdkClient& client, const Account& account,
                                                    const std::vector<ModifyPrice>& changes);

// Changes the quantities; more than 30 changes, or the first change that
// fails check_modify_quantity (a negative quantity included), refuses the
// batch.
Result<std::vector<OrderResult>> batch_modify_quantity(SdkClient& client, const Account& account,
                                                       const std::vector<ModifyQuantity>& changes);

// Cancels the orders (their sequence numbers and market types); more than 30
// refuses the batch. The order results are not checked otherwise.
Result<std::vector<OrderResult>> batch_cancel_order(SdkClient& client, const Account& account,
                                                    const std::vector<OrderResult>& orders);

// Today's batches of the account (the host's local date).
Result<std::vector<BatchResult>> batch_order_list(SdkClient& client, const Account& account);

// The orders of one batch, named by its date and batch sequence number.
Result<std::vector<OrderResult>> batch_order_detail(SdkClient& client, const Account& account,
                                                    const BatchResult& batch);

// The steps of the four entries that run under the SdkClient mutex after the
// account and permission checks.
Result<PendingReply> send_batch_place_order(SdkClient& client, const Account& account,
                                            std::vector<Order> orders);
Result<PendingReply> send_batch_modify_price(SdkClient& client, const Account& account,
                                             const std::vector<ModifyPrice>& changes);
Result<PendingReply> send_batch_modify_quantity(SdkClient& client, const Account& account,
                                                const std::vector<ModifyQuantity>& changes);
Result<PendingReply> send_batch_cancel_order(SdkClient& client, const Account& account,
                                             const std::vector<OrderResult>& orders);

// The answers of a batch list and of a batch detail reply: the list at
// "/XBFTXORDS/XBFTXORDS" (ResponseParseError when it does not read); a reply
// without orders is refused by its failing status block (ResponseError with
// its cause), or else is an empty list.
Result<std::vector<BatchResult>> batch_list_from_reply(const Json& reply);
Result<std::vector<OrderResult>> batch_detail_from_reply(const Json& reply);

}  // namespace zelan::stock
