// Stock information: the day-trade and stock information and the margin
// quota of one symbol. Both send the same request ("RepXBIFSINS" on
// "ICPXBI", never signed: "lino" "0", the symbol, "_mref" "2") and read
// different entries of its reply (stock_info_records.h). They check the
// account (a stock account of the session) and ask for no permission.
//
// Log lines: "[daytrade_and_stock_info]" or "[margin_quota]" at DEBUG under
// the stock information target once the account has passed; then
// "[daytrade_and_stock_info]: {elapsed}" or "[margin loan quota]: {elapsed}"
// at INFO under "client", whatever the outcome of the call.
//
// Thread rules: JavaScript thread. The operations take the SdkClient mutex
// themselves, except `daytrade_and_stock_info_held`, whose caller holds it;
// all hold it, and the connector's, while they wait for the reply.
#pragma once

#include <string>

#include "base/result.h"
#include "zelan/models/request_account.h"
#include "zelan/models/request_query.h"
#include "zelan/models/stock_info_records.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::stock {

// The request of both queries for `symbol`, sent unchanged.
MarginLoanQuota new_margin_loan_quota_request(std::string symbol);

// The day-trade and stock information of `symbol`
// (stock_info_quota_from_reply).
Result<StockInfoQuota> daytrade_and_stock_info(SdkClient& client, const Account& account,
                                               const std::string& symbol);
// The same, for a caller that holds the SdkClient mutex.
Result<StockInfoQuota> daytrade_and_stock_info_held(SdkClient& client, const Account& account,
                                                    const std::string& symbol);

// The margin and short-sale quota of `symbol` (margin_quota_from_reply).
Result<MarginQuota> margin_quota(SdkClient& client, const Account& account,
                                 const std::string& symbol);

}  // namespace zelan::stock
