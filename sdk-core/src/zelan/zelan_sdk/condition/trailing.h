// Placing a stock trailing-profit order (web API "Subscribe", signed on a
// certificate session): the gateway holds the order for its validity window
// and places it when the symbol's price moves by the percentage from the
// base price in the given direction.
//
// The preamble of every placing (entry.h), then, in this order, the first
// failure deciding and nothing sent before all have passed:
//  1. the price: digits with at most one point and two decimals
//     (PriceFormatError with the text; never sent as 0, never with a
//     sign); a Limit base price need not fit the content's 32-bit
//     hundredths (the content's price is 0);
//  2. the side and the time in force: no UnSupported or UnDefined;
//  3. the quantity in whole lots: at least 1 (QuantityLessThan1Error) and a
//     multiple of 1000 (QuantityUnitError); never cut to fewer lots;
//  4. the percentage: at least 1 and its hundredfold within the signed
//     32-bit range (ParamError "percentage"); the diff within that range
//     (ParamError "diff");
//  5. the symbol: present (FieldEmptyError), no ",", ";", "?" or control
//     character (ParamError);
//  6. the start date's form, the end date's 90-day window (UTC today).
// The contract: "orderKindNo" "1308", "orderLevel" "0", "sc1"
// "A,{symbol},MP,{price in hundredths}?{percentage x 100},{U|D}" and "si1"
// the order (price 0, "stockNos" in lots, "offsetType" "2", "diff" unless
// the price type is Market, "dayTradeID" null).
//
// Thread rules: JavaScript thread; the runner takes the SdkClient mutex.
#pragma once

#include <string>

#include "base/result.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_account.h"
#include "zelan/models/trail_records.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::condition {

Result<ConditionOrderResult> trail_profit_order(SdkClient& client, const Account& account,
                                                const std::string& start_date,
                                                const std::string& end_date, StopSign stop_sign,
                                                const TrailOrder& order);

}  // namespace zelan::condition
