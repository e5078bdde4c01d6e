// Placing a futures and options time-slice order (web API
// "SplitSmartOrder", signed on a certificate session): from its start time
// the gateway places the order in slices as the split describes, within
// the validity window.
//
// The preamble of every placing (entry.h), then, in this order, the first
// failure deciding and nothing sent before all have passed:
//  1. the order (check_futopt_condition_order), its symbol free of ",",
//     ";", "?" and control characters (ParamError);
//  2. the split's members for its method (check_required), its interval
//     and its quantities in lots of at least 1 (check_split_numbers), its
//     start time free of the same characters (ParamError "startTime");
//  3. the start date's form, the end date's 180-day window (UTC today);
//  4. the contract (contracts.h): an order without a lot ("need lot
//     value"), a Limit price with more than two decimals or beyond the
//     32-bit hundredths is refused there.
// The request: {"pso": {"Description": the split as it travels (total 0
// for Type4 to Type7), "po": the contract ("orderKindNo" "2303" futures,
// "3303" options; "sc1" N,TIME,TT,{start},1)}}, with "lino" "31" or "32"
// for a night order. The elapsed-time line is "[condition_single]: ".
//
// Thread rules: JavaScript thread; the runner takes the SdkClient mutex.
#pragma once

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/condition_inputs.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/contract_request.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::condition {

// The checks 2 and 3 above.
Status check_futopt_time_slice(const SplitDescription& split, const FutOptConditionOrder& order);

// The placing, in the argument order of `FutOpt.timeSliceOrder`.
Result<ConditionOrderResult> futopt_time_slice_order(SdkClient& client, Account account,
                                                     std::string start_date, std::string end_date,
                                                     StopSign stop_sign, SplitDescription split,
                                                     FutOptConditionOrder order);

}  // namespace zelan::condition
