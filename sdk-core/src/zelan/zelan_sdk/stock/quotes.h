// Stock quotes: the quote of one symbol ("GetNFSLists" on "TASBSComMgmt")
// and the snapshot of a whole market ("JetXPJDXJOB" on "XCPRAL"), both for
// today's date in UTC and never signed. Both check the account (a stock
// account of the session) and ask for no permission; the snapshot then
// sends neither the account nor the common part.
//
// Market codes: absent or `Common` "0", `Fixing` "30", `IntradayOdd" "20";
// any other market type is refused with "不支援此 MarketType" before
// anything is sent. Stock-type codes of the snapshot ("revi" ",[...]@JSON"):
// `Stock` "0", `CovertBond` "1", `EtfAndEtn` "3", in the caller's order,
// duplicates kept; an absent list counts as [`Stock`].
//
// Log lines, once the account has passed: "[query_symbol_quote] symbol: {},
// market_type: {}" or "[query_symbol_snapshot] market_type: {}, stock_types:
// {}" at DEBUG under the stock information target; "[query_symbol_quote]:
// {elapsed}" or "[query_symbol_snapshot]: {elapsed}" at INFO under "client"
// once the reply or the call's failure is in.
//
// Thread rules: JavaScript thread; the operations take the SdkClient mutex
// themselves and hold it, and the connector's, while they wait.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/quote_records.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::stock {

// The quote at "NFSLISTS" of the reply: absent (or a reply that is no
// object) EmptyTargetResponseError ("查無資料"); a quote that does not read,
// OtherError with the reader's text.
Result<SymbolQuote> query_symbol_quote(SdkClient& client, const Account& account,
                                       const std::string& symbol,
                                       const std::optional<MarketType>& market_type);

// The quotes of the list at "/NFSLISTSS/NFSLISTSS", in list order (an empty
// list is an empty result): no such list (or an outer member that is no
// object, or an inner one that is no array) EmptyTargetResponseError; the
// first element that does not read, OtherError with the reader's text.
Result<std::vector<SymbolQuote>> query_symbol_snapshot(
    SdkClient& client, const Account& account, const std::optional<MarketType>& market_type,
    const std::optional<std::vector<StockType>>& stock_types);

// The quotes of a status-checked snapshot reply (as query_symbol_snapshot).
Result<std::vector<SymbolQuote>> symbol_snapshot_from_reply(const Json& reply);

}  // namespace zelan::stock
