// The futures and options side of the conditional-order queries and the
// cancellation, in the argument order of the `FutOpt` methods: the market
// kind comes last and is optional; an absent one means Future. The market
// kind makes each call a futures and options one (the FutoptTrading
// permission, the futures and options common part, "marketType" "F", "O",
// "G" or "P" where the request has one, "lino" "31" or "32" at night).
//
// Thread rules: as queries.h and cancel.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/condition/queries.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::condition {

Result<std::vector<ConditionDetail>> futopt_condition_orders(SdkClient& client, Account account,
                                                             MarketKind market,
                                                             std::optional<ConditionStatus> status);
Result<std::vector<ConditionDetail>> futopt_condition_order_by_id(SdkClient& client,
                                                                  Account account, std::string guid,
                                                                  MarketKind market);
Result<std::vector<ConditionDetail>> futopt_condition_history(SdkClient& client, Account account,
                                                              std::string start_date,
                                                              std::string end_date,
                                                              MarketKind market,
                                                              std::optional<HistoryStatus> status);
Result<std::vector<ConditionDetail>> futopt_time_slice_orders(SdkClient& client, Account account,
                                                              std::string batch_no,
                                                              MarketKind market);
Result<std::vector<ConditionDetail>> futopt_trail_orders(SdkClient& client, Account account,
                                                         MarketKind market);
Result<std::vector<ConditionDetail>> futopt_trail_history(SdkClient& client, Account account,
                                                          std::string start_date,
                                                          std::string end_date, MarketKind market);
Result<std::string> futopt_cancel_condition_order(SdkClient& client, Account account,
                                                  std::string guid, MarketKind market);

}  // namespace zelan::condition
