// Cash reservations, share reservations and share transfers of a stock
// account: requests on "ICPXBF" ("VetXBFTXORD" to apply, "LetXBFTXORD" to
// query), never signed, each for a stock account of the session with the
// stock accounting permission. Amounts and quantities travel as the plain
// decimal text of a whole number ("txsh"); replies are read by the records
// of reservation_records.h (a record that does not read: ResponseParseError
// with the reader's text; no "/XBFTXORDS" where one record is expected:
// EmptyTargetResponseError, "查無資料").
//
// Order of work: the entry line "[{operation}] account={} ..." at INFO under
// "client"; the account and permission checks; the operation's own value
// check (an OtherError carrying its text, nothing sent); the call; and, once
// the reply has come back and passed its status check, "[{operation}]:
// {elapsed}" at INFO under "client".
//
// Thread rules: JavaScript thread; the operations take the SdkClient mutex
// themselves and hold it, and the connector's, while they wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "zelan/models/request_account.h"
#include "zelan/models/reservation_records.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::stock {

// Sets `amount` TWD aside; an amount of 0 or less is refused with
// "預繳金額必須大於 0，收到 {amount}".
Result<ReserveCashRecord> reserve_cash(SdkClient& client, const Account& account,
                                       std::int64_t amount);

// The account's cash reservation totals, read from the "/XBFTXORDS" node's
// own keys; its per-stock detail entries are not read (a WARN line says so).
Result<ReserveCashSummary> query_reserves(SdkClient& client, const Account& account);

// Reserves `quantity` shares of `stock_no` (sent as given); 0 or less is
// refused with "圈券股數必須大於 0，收到 {quantity}"; a quantity that is not
// a multiple of the trading unit (1000) is sent after a WARN line.
Result<ReserveStockRecord> reserve_stock(SdkClient& client, const Account& account,
                                         const std::string& stock_no, std::int64_t quantity);

// The account's reserved shares (xbf_records_from_reply).
Result<std::vector<ReserveStockItem>> query_reserved_stocks(SdkClient& client,
                                                            const Account& account);

// Transfers `quantity` shares of `stock_no` to the account `target_account`
// of the branch `target_branch_no` (texts sent as given). The quantity is
// taken as the caller gave it: unless it is a whole number from 1 up to the
// signed 64-bit range it is refused, never cut, with "匯撥股數必須大於 0，收到
// {quantity}" (2.9, 0, -1, NaN, Infinity as written in JavaScript).
Result<TransferRecord> transfer_stock(SdkClient& client, const Account& account,
                                      const std::string& target_branch_no,
                                      const std::string& target_account,
                                      const std::string& stock_no, double quantity);

// The account's transfers, optionally from `start_date` to `end_date` and
// for `stock_no` (texts sent unchecked; absent ones are not sent)
// (xbf_records_from_reply).
Result<std::vector<TransferRecord>> query_transfers(SdkClient& client, const Account& account,
                                                    const std::optional<std::string>& start_date,
                                                    const std::optional<std::string>& end_date,
                                                    const std::optional<std::string>& stock_no);

// The account's stocks that can be transferred (xbf_records_from_reply).
Result<std::vector<TransferInventoryItem>> query_transfer_inventory(SdkClient& client,
                                                                   const Account& account);

// A number as JavaScript writes it (js_number_text): NaN, Infinity,
// -Infinity, "1e+21", "2.9".
std::string number_as_given(double value);

}  // namespace zelan::stock
