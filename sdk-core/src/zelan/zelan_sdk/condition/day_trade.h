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
// In this order, the first failure decides and nothing is sent before all
// contracts are built: the account (one of the session's "stock" accounts,
// the session logged in), the StockTrading permission, the order
// (check_condition_order), the condition symbols and trigger values and the
// day-trade end time (no ",", ";", "?" or control character: ParamError),
// the opening content, the wrapper, the closing contents.
//
// Thread rules: JavaScript thread; takes the SdkClient mutex itself and
// holds it, with the connector's, until the reply is read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/dates.h"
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

// The placing with "today" taken at `now`.
Result<ConditionOrderResult> condition_daytrade(SdkClient& client, const Account& account,
                                                const DayTradeOrder& request,
                                                dates::Instant now);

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
