// The stock side of the conditional-order queries and the cancellation, in
// the argument order of the `Stock` methods (no market kind).
//
// Thread rules: as queries.h and cancel.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::condition {

// Forwards to query_condition_order; an absent status is passed on as absent.
Result<std::vector<ConditionDetail>> stock_condition_orders(SdkClient& client,
                                                            const Account& account,
                                                            std::optional<ConditionStatus> status);
// Forwards to query_condition_by_guid; the match arrives as a vector, not as a single detail.
Result<std::vector<ConditionDetail>> stock_condition_order_by_id(SdkClient& client,
                                                                 const Account& account,
                                                                 const std::string& guid);
// Forwards to query_condition_history_all with both date texts unchanged.
Result<std::vector<ConditionDetail>> stock_condition_history(SdkClient& client,
                                                             const Account& account,
                                                             const std::string& start_date,
                                                             const std::string& end_date,
                                                             std::optional<HistoryStatus> status);
// Forwards to query_time_slice_order, which picks the slices by batch_no.
Result<std::vector<ConditionDetail>> stock_time_slice_orders(SdkClient& client,
                                                             const Account& account,
                                                             const std::string& batch_no);
// Forwards to query_trail_order; it takes no filter beyond the account.
Result<std::vector<ConditionDetail>> stock_trail_orders(SdkClient& client, const Account& account);
// Forwards to query_trail_order_history; the dates are not judged before the call.
Result<std::vector<ConditionDetail>> stock_trail_history(SdkClient& client, const Account& account,
                                                         const std::string& start_date,
                                                         const std::string& end_date);
// Forwards to cancel_condition_order and returns its string result unchanged.
Result<std::string> stock_cancel_condition_order(SdkClient& client, const Account& account,
                                                 const std::string& guid);

}  // namespace zelan::condition
