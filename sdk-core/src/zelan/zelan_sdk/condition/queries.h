// The queries of the conditional orders that the gateway holds for an
// account, through the web-API tunnel ("GetXBFTXOrd", never signed): by
// status, by date range, by time-slice batch, by identifier (also the
// day-trade form), and the trailing-profit orders current and past. Each
// answers with the list of ConditionDetail records in the gateway's order.
//
// Market kind: absent for the stock side ("marketType" "T", StockTrading, a
// "stock" account), else the futures and options market ("F", "O", "G",
// "P"; FutoptTrading, a "futopt" account; "lino" "31"/"32" at night).
//
// Every query runs the session's checks first (the account one of the
// session's, the session logged in, the permission) and sends nothing when
// one fails. The answer: "replyCode" "0" gives the list (a "0" without
// "responses" is ResponseParseError), any other code OtherError with the
// "advisory" text; a "RESPONSE" that does not read is the reader's error.
// The queries by batch and by identifier keep only the records of the
// given account.
//
// Thread rules: JavaScript thread; each takes the SdkClient mutex, and the
// connector's from the send until the reply.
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

using MarketKind = std::optional<FutOptConditionMarketType>;

// "QCT01" .. "QCT11" by status (absent: "QCT01").
Result<std::vector<ConditionDetail>> query_condition_order(SdkClient& client,
                                                           const Account& account,
                                                           MarketKind market,
                                                           std::optional<ConditionStatus> status);

// "QCH01" .. "QCH06" by status (absent: "QCH01"); dates "%Y/%m/%d" or
// "%Y%m%d", sent as "%Y/%m/%d" (DateFormatError otherwise, start first).
Result<std::vector<ConditionDetail>> query_condition_history_all(
    SdkClient& client, const Account& account, const std::string& start_date,
    const std::string& end_date, MarketKind market, std::optional<HistoryStatus> status);

// "QByBatchNo": the orders of one time-slice batch.
Result<std::vector<ConditionDetail>> query_time_slice_order(SdkClient& client,
                                                            const Account& account,
                                                            const std::string& batch_no,
                                                            MarketKind market);

// "QByGuid": one conditional order; the common part follows the account's
// type, the permission the market kind.
Result<std::vector<ConditionDetail>> query_condition_by_guid(SdkClient& client,
                                                             const Account& account,
                                                             const std::string& guid,
                                                             MarketKind market);

// "QByGuidDT": one stock day-trade conditional order.
Result<std::vector<ConditionDetail>> query_condition_daytrade_by_guid(SdkClient& client,
                                                                      const Account& account,
                                                                      const std::string& guid);

// "QMT01": the current trailing-profit orders ("orderKindNo" "1308" for a
// stock account, "2305" for a futures and options one).
Result<std::vector<ConditionDetail>> query_trail_order(SdkClient& client, const Account& account,
                                                       MarketKind market);

// "QMH01": the trailing-profit orders of a date range.
Result<std::vector<ConditionDetail>> query_trail_order_history(SdkClient& client,
                                                               const Account& account,
                                                               const std::string& start_date,
                                                               const std::string& end_date,
                                                               MarketKind market);

}  // namespace zelan::condition
