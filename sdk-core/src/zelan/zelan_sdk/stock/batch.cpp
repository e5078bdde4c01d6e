/*
 * Stock batch operations. Each entry operation hands its send_* step to run_batch_entry. That step
 * checks the entry count against kBatchLimit, checks each entry in list order, and builds a
 * BatchBody from one head and one entry per item, in the caller's order. The two reads build a
 * BatchOrderListRequest or a BatchOrderDetailRequest, send it through run_request_with or
 * run_request, and parse the returned Json themselves with batch_list_from_reply or
 * batch_detail_from_reply.
 */
#include "zelan/zelan_sdk/stock/batch.h"

#include "base/dates.h"
#include "base/logger.h"
#include "zelan/models/request_query.h"
#include "zelan/types.h"
#include "zelan/zelan_sdk/batch_common.h"
#include "zelan/zelan_sdk/stock/order.h"
#include "zelan/zelan_sdk/stock/order_checks.h"

namespace zelan::stock {
namespace {

constexpr std::string_view kClientTarget = "client";
constexpr std::string_view kBatchTarget = "sdk_core::zelan::zelan_sdk::stock::batch";

// The batch list and detail read their reply themselves (batch_*_from_reply).
inline constexpr Operation<Json> kBatchOrderList{
    {"batch_order_list", methods::kStockBatchQuery, AccountKind::Stock, Scope::StockTrading,
     CommonPart::Stock},
    {"", whole_reply},
    {{}, {}, true}};
// Shares its method, account kind, scope and common part with the list operation; only the tag
// differs. The request body sent with it tells the two queries apart.
inline constexpr Operation<Json> kBatchOrderDetail{
    {"batch_order_result", methods::kStockBatchQuery, AccountKind::Stock, Scope::StockTrading,
     CommonPart::Stock},
    {"", whole_reply},
    {{}, {}, true}};

// Forwards to the shared checker with the stock limit of 30. For example, 31 entries are refused
// before any body is built, and 30 pass.
Status check_batch_limit(std::size_t size) { return zelan::check_batch_limit(size, kBatchLimit); }

// Checks every item in list order; the first failure.
template <class Item>
Status check_each(const std::vector<Item>& items, Status (*check)(const Item&)) {
  // Stops at the first failing item, so later items are never checked. An empty list passes.
  for (const Item& item : items) ZELAN_RETURN_IF_ERROR(check(item));
  return ok_status();
}

// The head of a change or a cancellation: the fixed domain, sub-domain and
// session go with the operation code.
BatchHead change_head(std::string oxtp) { return BatchHead{std::move(oxtp), "1", "0", "0"}; }

}  // namespace

// Both readers share batch_query_answer and differ only in the row reader. The rule that picks
// between an error and an empty list lives there.
Result<std::vector<BatchResult>> batch_list_from_reply(const Json& reply) {
  return batch_query_answer<BatchResult>(reply, read_batch_results);
}

Result<std::vector<OrderResult>> batch_detail_from_reply(const Json& reply) {
  return batch_query_answer<OrderResult>(reply, read_stock_order_results);
}

// ---------------------------------------------------------------- entries

Result<PendingReply> send_batch_place_order(SdkClient& client, const Account& account,
                                            std::vector<Order> orders) {
  ZELAN_INFO(kClientTarget, "[batch place order] account={}, order_array={}",
             req::printed_form(account), req::printed_form(orders));
  ZELAN_INFO(kBatchTarget, "[batch order] condition={}", req::printed_form(orders));
  // The user-def rules run on every order before the count check, so a 31-order batch still emits
  // their warnings and events before it is refused. `orders` is a by-value copy, so the caller's
  // orders stay unchanged.
  for (Order& order : orders) apply_user_def_rules(client, order, "batch_place_order");
  ZELAN_RETURN_IF_ERROR(check_batch_limit(orders.size()));
  ZELAN_RETURN_IF_ERROR(check_each<Order>(orders, check_order));
  // A placement uses head code "10" with the other three head fields left empty. Changes and
  // cancellations instead get "1", "0", "0" from change_head.
  return send_batch(client, kBatchPlaceOrder.spec, account,
                    BatchBody<BatchOrderEntry>{BatchHead{"10", {}, {}, {}},
                                               entries_of(orders, batch_order_entry)});
}

// Unlike the quantity step, this step writes no condition line. The call line comes from
// batch_modify_price before the lock is taken.
Result<PendingReply> send_batch_modify_price(SdkClient& client, const Account& account,
                                             const std::vector<ModifyPrice>& changes) {
  ZELAN_RETURN_IF_ERROR(check_batch_limit(changes.size()));
  ZELAN_RETURN_IF_ERROR(check_each<ModifyPrice>(changes, check_modify_price));
  return send_batch(client, kBatchModifyPrice.spec, account,
                    BatchBody<BatchPriceEntry>{change_head("15"),
                                               entries_of(changes, batch_price_entry)});
}

Result<PendingReply> send_batch_modify_quantity(SdkClient& client, const Account& account,
                                                const std::vector<ModifyQuantity>& changes) {
  ZELAN_INFO(kBatchTarget, "[batch order] condition={}", req::printed_form(changes));
  ZELAN_RETURN_IF_ERROR(check_batch_limit(changes.size()));
  ZELAN_RETURN_IF_ERROR(check_each<ModifyQuantity>(changes, check_modify_quantity));
  return send_batch(client, kBatchModifyQuantity.spec, account,
                    BatchBody<BatchQuantityEntry>{change_head("20"),
                                                  entries_of(changes, batch_quantity_entry)});
}

// Only the count is checked. Each order result is turned into an entry by batch_cancel_entry with
// no check of its own.
Result<PendingReply> send_batch_cancel_order(SdkClient& client, const Account& account,
                                             const std::vector<OrderResult>& orders) {
  ZELAN_RETURN_IF_ERROR(check_batch_limit(orders.size()));
  return send_batch(client, kBatchCancelOrder.spec, account,
                    BatchBody<BatchCancelEntry>{change_head("30"),
                                                entries_of(orders, batch_cancel_entry)});
}

// This function writes no log line itself; both of its lines come from send_batch_place_order,
// after the account checks.
Result<std::vector<OrderResult>> batch_place_order(SdkClient& client, const Account& account,
                                                   std::vector<Order> orders) {
  // The lambda moves `orders` into the send step, so running it a second time would send an empty
  // vector.
  return run_batch_entry(client, kBatchPlaceOrder, account, [&](SdkClient& c) {
    return send_batch_place_order(c, account, std::move(orders));
  });
}

Result<std::vector<OrderResult>> batch_modify_price(SdkClient& client, const Account& account,
                                                    const std::vector<ModifyPrice>& changes) {
  ZELAN_INFO(kClientTarget, "[batch modify price] account={}, order_array={}",
             req::printed_form(account), req::printed_form(changes));
  return run_batch_entry(client, kBatchModifyPrice, account, [&](SdkClient& c) {
    return send_batch_modify_price(c, account, changes);
  });
}

Result<std::vector<OrderResult>> batch_modify_quantity(SdkClient& client, const Account& account,
                                                       const std::vector<ModifyQuantity>& changes) {
  ZELAN_INFO(kClientTarget, "[batch modify volume] account={}, order_array={}",
             req::printed_form(account), req::printed_form(changes));
  return run_batch_entry(client, kBatchModifyQuantity, account, [&](SdkClient& c) {
    return send_batch_modify_quantity(c, account, changes);
  });
}

Result<std::vector<OrderResult>> batch_cancel_order(SdkClient& client, const Account& account,
                                                    const std::vector<OrderResult>& orders) {
  ZELAN_INFO(kClientTarget, "[batch cancel order] account={}, order_array={}",
             req::printed_form(account), req::printed_form(orders));
  return run_batch_entry(client, kBatchCancelOrder, account, [&](SdkClient& c) {
    return send_batch_cancel_order(c, account, orders);
  });
}

// ---------------------------------------------------------------- reads

Result<std::vector<BatchResult>> batch_order_list(SdkClient& client, const Account& account) {
  ZELAN_INFO(kClientTarget, "[batch order list] account={}", req::printed_form(account));
  // The request date is the host's local today, written as digits. It is computed in the builder,
  // at the time the request is made.
  auto reply = run_request_with(client, kBatchOrderList, account, [](SdkClient&) {
    return Result<BatchOrderListRequest>(
        BatchOrderListRequest{Oxtp::BatchOrderList, dates::digits_text(dates::local_today())});
  });
  // A failed call returns its error, so only a received reply reaches the reader.
  if (!reply.ok()) return std::move(reply).error();
  return batch_list_from_reply(*reply);
}

Result<std::vector<OrderResult>> batch_order_detail(SdkClient& client, const Account& account,
                                                    const BatchResult& batch) {
  ZELAN_INFO(kClientTarget, "[batch order detail] account={}", req::printed_form(account));
  // The batch is named by the date and batch_seq_no of the BatchResult, so an element of
  // batch_order_list's result can be passed straight in.
  auto reply = run_request(client, kBatchOrderDetail, account,
                           BatchOrderDetailRequest{Oxtp::BatchOrderDetail, batch.date,
                                                   batch.batch_seq_no});
  if (!reply.ok()) return std::move(reply).error();
  return batch_detail_from_reply(*reply);
}

}  // namespace zelan::stock
