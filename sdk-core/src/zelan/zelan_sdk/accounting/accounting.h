// The stock account queries of the `Accounting` class: inventories, bank
// balance, unrealized and realized gains and losses (and their summary),
// margin maintenance and settlements.
//
// Each query logs its call at INFO under "client", checks the account (a
// logged-in stock account) and the StockAccounting permission, sends its
// fixed request (never signed) and waits for the reply with the SdkClient
// mutex held, logs the elapsed time of the gateway call ("[tag]: 1.5ms",
// also when the call fails) and reads the reply. A refused call sends
// nothing.
//
// Thread rules: the queries take the SdkClient mutex themselves; the caller
// holds no lock of the system.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "zelan/models/balance_records.h"
#include "zelan/models/inventory_records.h"
#include "zelan/models/maintenance_records.h"
#include "zelan/models/realized_records.h"
#include "zelan/models/request_account.h"
#include "zelan/models/settlement_records.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::accounting {

// The stock positions of the account (an empty list when the reply has none).
Result<std::vector<StockInventory>> inventories(SdkClient& client, const Account& account);

// The account's settlement bank balance in New Taiwan dollars.
Result<BankBalance> bank_remain(SdkClient& client, const Account& account);

// The unrealized gains and losses of the positions held.
Result<std::vector<Unrealized>> unrealized_gains_and_loses(SdkClient& client,
                                                           const Account& account);

// The margin maintenance state; what the reply leaves out is the account's
// own branch and account number and today's local date.
Result<MaintenanceResult> maintenance(SdkClient& client, const Account& account);

// The settlements of the period `range` names: exactly "3d" the last three
// days ("peri" "5"), any other text today ("peri" "0").
Result<SettlementResult> query_settlement(SdkClient& client, const Account& account,
                                          std::string range);

// The trades realized on the trading date, which the day-trade and stock
// information of "1101" gives first (its failure is the query's, and then
// nothing else is sent).
Result<std::vector<RealizedRecord>> realized_gains_and_loses(SdkClient& client,
                                                             const Account& account);

// The same trades grouped by stock, side and order type.
Result<std::vector<RealizedSummary>> realized_gains_and_loses_summary(SdkClient& client,
                                                                      const Account& account);

}  // namespace zelan::accounting
