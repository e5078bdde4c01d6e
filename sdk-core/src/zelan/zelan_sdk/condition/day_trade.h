// Placing a stock day-trade conditional order (web API "SubscribeDT", signed
// on a certificate session): an opening order placed when its conditions
// hold today, a closing order at the day-trade end time, optionally a
// take-profit/stop-loss pair and, when asked, a final closing order at the
// market price at 13:40:00. Every contract is valid today only (the date at
// UTC+8) and has "orderKindNo" "1309":
//
//   "sO_P"    the opening: the conditions (on any symbols), the given stop
//             sign and end time, "autoCancelMark" "Y"/"N", level "0"
//   "sO_C"    the take-profit/stop-loss pair, level "1" (with a wrapper)
//   "sO_DT"   the close at the end time, level "2", stop sign Full
//   "sO_DTF"  the final close at 13:40:00, level "3" (final close true)
//
// The preamble of every placing (entry.h), then, in this order, the first
// failure deciding and nothing sent before all contracts are built: the
// order (check_condition_order), the conditions (at least one: ParamError
// "conditions"; symbols and trigger values as check_conditions says), the
// day-trade end time (no ",", ";", "?" or control character: ParamError
// "dayTradeEndTime"), the opening content, the wrapper, the closing
// contents (a close price is a decimal text without sign: PriceFormatError).
// "Today" is the date at UTC+8 of the one clock (dates::now()).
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

// What a day-trade conditional order is made of.
struct DayTradeOrder {
  StopSign stop_sign = StopSign::Full;
  std::string end_time;
  std::vector<Condition> conditions;
  ConditionOrder order;
  ConditionDayTrade day_trade;
  std::optional<TPSLWrapper> tpsl;
  bool final_close = false;
};

Result<ConditionOrderResult> condition_daytrade(SdkClient& client, const Account& account,
                                                const DayTradeOrder& request);

// The methods `singleConditionDayTrade` and `multiConditionDayTrade`, in their
// argument order (an absent final-close flag is false).
Result<ConditionOrderResult> single_condition_day_trade(
    SdkClient& client, Account account, StopSign stop_sign, std::string end_time,
    Condition condition, ConditionOrder order, ConditionDayTrade day_trade,
    std::optional<TPSLWrapper> tpsl, bool final_close);
Result<ConditionOrderResult> multi_condition_day_trade(
    SdkClient& client, Account account, StopSign stop_sign, std::string end_time,
    std::vector<Condition> conditions, ConditionOrder order, ConditionDayTrade day_trade,
    std::optional<TPSLWrapper> tpsl, bool final_close);

}  // namespace zelan::condition
