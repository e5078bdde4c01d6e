// Placing a futures and options trailing-profit order (web API "Subscribe",
// signed on a certificate session): the gateway holds the order for its
// validity window, traces the matched price from the base price and places
// the order once the price has moved `tickNum` ticks in the given direction.
//
// The preamble of every placing (entry.h), then, in this order, the first
// failure deciding and nothing sent before all have passed:
//  1. the base price: digits and one point only, at least one digit
//     (PriceFormatError with the text; never sent as 0, never with a sign);
//     any number of decimals, rounded half to even at hundredths;
//  2. the price type of the placed order: not Market, LimitUp or LimitDown
//     (WrongTPSLPriceType);
//  3. the side and the time in force: no UnSupported or UnDefined;
//  4. the lot: at least 1 (QuantityLessThan1Error);
//  5. the tick distance: at least 1, its hundredfold within the signed
//     32-bit range (ParamError "tick_num");
//  6. the diff: within the signed 32-bit range (ParamError "diff"), never
//     wrapped into it;
//  7. the symbol: present (FieldEmptyError), no ",", ";", "?" or control
//     character (ParamError), and a gateway form that does not split a
//     UTF-8 character;
//  8. the start date's form, the end date's 90-day window (UTC today).
// The contract: "orderKindNo" "2305", "orderLevel" "0", "sc1"
// "B,{gateway symbol},MP,{base price in hundredths}?{tickNum x 100},{UT|DT}"
// and "si1" the order ("marketType" "F", price 0, "stockNos" the lot,
// "offsetType" "2", "leadingCode" "01", "orderKind" "", "diff" as given,
// "dayTradeID" null). The elapsed-time line is "[trail_profit_order]: ".
//
// Thread rules: JavaScript thread; the runner takes the SdkClient mutex.
#pragma once

#include <string>

#include "base/result.h"
#include "zelan/models/auth_records.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/contract_request.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_account.h"
#include "zelan/models/trail_records.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::condition {

// The checks 2 to 8 above, on the order alone.
Status check_futopt_trail_order(const FutOptTrailOrder& order);

// The trailing condition text ("sc1") of a checked order.
Result<std::string> futopt_trail_condition_text(const FutOptTrailOrder& order);

// The order content ("si1") of a checked order, with the account and the
// login identity filled in.
Result<OrderContent> futopt_trail_content(const FutOptTrailOrder& order, const Account& account,
                                          const PersonalInfo& personal);

// The placing, in the argument order of `FutOpt.trailProfit`.
Result<ConditionOrderResult> futopt_trail_profit(SdkClient& client, Account account,
                                                 std::string start_date, std::string end_date,
                                                 StopSign stop_sign, FutOptTrailOrder order);

}  // namespace zelan::condition
