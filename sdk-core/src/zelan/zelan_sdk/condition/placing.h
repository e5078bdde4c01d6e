// Placing single and multi-condition orders (web API "Subscribe", or
// "Subscribe2" with a take-profit/stop-loss wrapper), for stock and for
// futures and options accounts.
//
// The preamble of every placing (entry.h), then, in this order, the first
// failure deciding and nothing sent before all have passed:
//  1. the order (checks.h);
//  2. the take-profit/stop-loss wrapper, when given (tpsl.h);
//  3. the start date's form and the end date's 90-day window;
//  4. the conditions: at least one (ParamError "conditions"), each with a
//     symbol (FieldEmptyError) free of ",", ";", "?" and control characters
//     and a trigger value that is a decimal text (ParamError "symbol",
//     "triggerValue"): check_conditions;
//  5. the contracts (contracts.h) and their contents (contents.h).
// Then the main contract alone ("Subscribe"), or {"sO_C": TP/SL contract,
// "sO_P": main contract} ("Subscribe2"), goes through the tunnel, signed on
// a certificate session; "[place_contract_order]: {elapsed}" is logged and
// the answer judged (tunnel.h). The result holds the new order's GUID,
// which the gateway may leave out.
//
// Thread rules: JavaScript thread; the runner takes the SdkClient mutex.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "zelan/models/condition_inputs.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::condition {

Result<ConditionOrderResult> place_contract_order(SdkClient& client, const Account& account,
                                                  const std::string& start_date,
                                                  const std::string& end_date, StopSign stop_sign,
                                                  const ConditionOrder& order,
                                                  const std::vector<Condition>& conditions,
                                                  const std::optional<TPSLWrapper>& tpsl);

Result<ConditionOrderResult> place_futopt_contract_order(
    SdkClient& client, const Account& account, const std::string& start_date,
    const std::string& end_date, StopSign stop_sign, const FutOptConditionOrder& order,
    const std::vector<Condition>& conditions, const std::optional<FutOptTPSLWrapper>& tpsl);

// The placings in the argument order of the JavaScript methods
// `singleCondition` and `multiCondition` of Stock and FutOpt: account,
// start date, end date, stop sign, the condition (a list of one) or the
// conditions, the order, the optional wrapper.
Result<ConditionOrderResult> single_condition(SdkClient& client, Account account,
                                              std::string start_date, std::string end_date,
                                              StopSign stop_sign, Condition condition,
                                              ConditionOrder order,
                                              std::optional<TPSLWrapper> tpsl);
Result<ConditionOrderResult> multi_condition(SdkClient& client, Account account,
                                             std::string start_date, std::string end_date,
                                             StopSign stop_sign, std::vector<Condition> conditions,
                                             ConditionOrder order,
                                             std::optional<TPSLWrapper> tpsl);
Result<ConditionOrderResult> futopt_single_condition(SdkClient& client, Account account,
                                                     std::string start_date, std::string end_date,
                                                     StopSign stop_sign, Condition condition,
                                                     FutOptConditionOrder order,
                                                     std::optional<FutOptTPSLWrapper> tpsl);
Result<ConditionOrderResult> futopt_multi_condition(
    SdkClient& client, Account account, std::string start_date, std::string end_date,
    StopSign stop_sign, std::vector<Condition> conditions, FutOptConditionOrder order,
    std::optional<FutOptTPSLWrapper> tpsl);

}  // namespace zelan::condition
