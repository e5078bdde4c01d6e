/*
 * Adapts the shared conditional-order query and cancel functions to the stock side. Each function
 * makes one forwarding call and fills the callee's remaining optional argument with std::nullopt,
 * the slot the stock side leaves empty. None of them adds checks, state or locking. The shared
 * function's result or error comes back unchanged.
 */
#include "zelan/zelan_sdk/condition/stock_queries.h"

#include "zelan/zelan_sdk/condition/cancel.h"
#include "zelan/zelan_sdk/condition/queries.h"

namespace zelan::condition {

// Returns the account's conditional orders. An absent status is passed on as absent rather than
// replaced by a default.
Result<std::vector<ConditionDetail>> stock_condition_orders(SdkClient& client,
                                                            const Account& account,
                                                            std::optional<ConditionStatus> status) {
  return query_condition_order(client, account, std::nullopt, status);
}

// Looks up by GUID, yet the result is still a vector of details, so the caller reads the match out
// of the list.
Result<std::vector<ConditionDetail>> stock_condition_order_by_id(SdkClient& client,
                                                                 const Account& account,
                                                                 const std::string& guid) {
  return query_condition_by_guid(client, account, guid, std::nullopt);
}

// Neither date text is checked here; they reach query_condition_history_all exactly as given, with
// the status optional.
Result<std::vector<ConditionDetail>> stock_condition_history(SdkClient& client,
                                                             const Account& account,
                                                             const std::string& start_date,
                                                             const std::string& end_date,
                                                             std::optional<HistoryStatus> status) {
  return query_condition_history_all(client, account, start_date, end_date, std::nullopt, status);
}

// Selects the time-slice orders by batch number; batch_no is forwarded without any check of its
// own.
Result<std::vector<ConditionDetail>> stock_time_slice_orders(SdkClient& client,
                                                             const Account& account,
                                                             const std::string& batch_no) {
  return query_time_slice_order(client, account, batch_no, std::nullopt);
}

// The account is the only thing that narrows this query.
Result<std::vector<ConditionDetail>> stock_trail_orders(SdkClient& client, const Account& account) {
  return query_trail_order(client, account, std::nullopt);
}

// As with the conditional-order history, the date texts pass through unchecked.
Result<std::vector<ConditionDetail>> stock_trail_history(SdkClient& client, const Account& account,
                                                         const std::string& start_date,
                                                         const std::string& end_date) {
  return query_trail_order_history(client, account, start_date, end_date, std::nullopt);
}

// The GUID is not checked here, and the string result of cancel_condition_order is returned as is.
Result<std::string> stock_cancel_condition_order(SdkClient& client, const Account& account,
                                                 const std::string& guid) {
  return cancel_condition_order(client, account, guid, std::nullopt);
}

}  // namespace zelan::condition
