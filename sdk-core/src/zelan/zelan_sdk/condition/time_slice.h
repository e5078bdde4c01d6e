// Placing a stock time-slice order (web API "SplitSmartOrder", signed on a
// certificate session): the gateway cuts the order into slices as the split
// describes and places them over the validity window.
//
// The preamble of every placing (entry.h), then, in this order, the first
// failure deciding and nothing sent before all have passed: the order
// (check_condition_order), the split's members for its method
// (check_required), its interval and quantities of at least 1 on every
// method and market (check_split_numbers), the start time's text
// (ParamError "startTime"), the quantities that travel in lots (whole
// lots, never cut: check_stock_split_quantities), the start date's form and
// the end date's 180-day window (UTC today), the contract. The request:
// {"pso": {"Description": the split as it travels, "po": the contract}};
// the elapsed-time line is "[condition_single]: ".
//
// Thread rules: JavaScript thread; the runner takes the SdkClient mutex.
#pragma once

#include <string>

#include "base/result.h"
#include "zelan/models/condition_inputs.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/contract_request.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::condition {

Result<ConditionOrderResult> time_slice_order(SdkClient& client, const Account& account,
                                              const std::string& start_date,
                                              const std::string& end_date, StopSign stop_sign,
                                              const SplitDescription& split,
                                              const ConditionOrder& order);

}  // namespace zelan::condition
