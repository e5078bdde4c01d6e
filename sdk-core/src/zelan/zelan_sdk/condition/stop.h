// Placing a stock conditional order with exit conditions (web API
// "SubscribeAPI", signed on a certificate session): up to three contracts in
// one request, all valid from the start date to the end date (90-day window
// from UTC today):
//
//   "sO_P"    the order behind the first conditions, "orderKindNo" "1310",
//             level "0"
//   "sO_C"    with a wrapper: the take-profit/stop-loss pair, level "1",
//             its kind by the first conditions ("1305" IntradayOdd, "1301"
//             one condition, "1304" more)
//   "sO_PEO"  the same order behind the second conditions, its content
//             marked "notify" "C", level "2"; with third conditions (an
//             empty list counts) "sc2" their texts and "si2" a copy of the
//             first content
//
// The preamble of every placing (entry.h), then, in this order, the first
// failure deciding and nothing sent before all contracts are built: the
// order (check_condition_order), the dates, the three lists of conditions
// (the first and the second at least one each: ParamError "conditions",
// "secondConditions"; the third may be empty; symbols and trigger values
// as condition_text.h's check_conditions says), "sO_P" (the first list on
// one symbol), the wrapper and "sO_C", "sO_PEO" (the second list on one
// symbol).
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

// What a conditional order with exit conditions is made of.
struct StopOrder {
  std::string start_date;
  std::string end_date;
  StopSign stop_sign = StopSign::Full;
  ConditionOrder order;
  std::vector<Condition> first;
  std::vector<Condition> second;
  std::optional<std::vector<Condition>> third;
  std::optional<TPSLWrapper> tpsl;
};

Result<ConditionOrderResult> condition_stop_order(SdkClient& client, const Account& account,
                                                  const StopOrder& request);

// The methods `singleConditionStop` and `multiConditionStop`, in their
// argument order.
Result<ConditionOrderResult> single_condition_stop(
    SdkClient& client, Account account, std::string start_date, std::string end_date,
    StopSign stop_sign, Condition condition, ConditionOrder order,
    std::vector<Condition> second, std::optional<std::vector<Condition>> third,
    std::optional<TPSLWrapper> tpsl);
Result<ConditionOrderResult> multi_condition_stop(
    SdkClient& client, Account account, std::string start_date, std::string end_date,
    StopSign stop_sign, std::vector<Condition> conditions, ConditionOrder order,
    std::vector<Condition> second, std::optional<std::vector<Condition>> third,
    std::optional<TPSLWrapper> tpsl);

}  // namespace zelan::condition
