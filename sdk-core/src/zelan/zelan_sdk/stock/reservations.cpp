/*
 * Runs the reservation and transfer operations of a stock account: cash and stock reservations,
 * their queries, stock transfers and the transfer queries. Each one is an Operation built from
 * stock_accounting_spec, with a method, a reader of the "/XBFTXORDS" part of the reply and the
 * shared kXbfLog setting. Apply operations check their arguments inside the request builder given
 * to run_request_with, so a refused value stops the call before anything is sent. Query operations
 * pass a fixed request straight to run_request. Each entry point first logs its arguments at INFO
 * under "client".
 */
#include "zelan/zelan_sdk/stock/reservations.h"

#include <cmath>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "base/js_number_text.h"
#include "base/logger.h"
#include "zelan/models/optional_debug.h"
#include "zelan/models/request_query.h"
#include "zelan/models/wire_described.h"
#include "zelan/zelan_sdk/accounting/account_query.h"
#include "zelan/zelan_sdk/operation.h"

namespace zelan::stock {
namespace {

constexpr std::string_view kClientTarget = "client";
constexpr std::int64_t kTradingUnit = 1000;

using accounting::stock_accounting_spec;
// The elapsed line only for a call that came back.
constexpr RequestLog kXbfLog{{}, {}, true, false};

// Declared here so kQueryReserves can refer to it before its definition below.
Result<ReserveCashSummary> read_reserve_summary(const Json& node);

inline constexpr Operation<ReserveCashRecord> kReserveCash{
    stock_accounting_spec("reserve_cash", methods::kReservationApply),
    {"/XBFTXORDS", &wire::read_described<ReserveCashRecord>},
    kXbfLog};
inline constexpr Operation<ReserveCashSummary> kQueryReserves{
    stock_accounting_spec("query_reserves", methods::kReservationQuery),
    {"/XBFTXORDS", &read_reserve_summary},
    kXbfLog};
inline constexpr Operation<ReserveStockRecord> kReserveStock{
    stock_accounting_spec("reserve_stock", methods::kReservationApply),
    {"/XBFTXORDS", &wire::read_described<ReserveStockRecord>},
    kXbfLog};
// The list queries read their records through kXbfRecords, instantiated with each element type.
inline constexpr Operation<std::vector<ReserveStockItem>> kQueryReservedStocks{
    stock_accounting_spec("query_reserved_stocks", methods::kReservationQuery), kXbfRecords<ReserveStockItem>,
    kXbfLog};
inline constexpr Operation<TransferRecord> kTransferStock{
    stock_accounting_spec("transfer_stock", methods::kReservationApply),
    {"/XBFTXORDS", &wire::read_described<TransferRecord>},
    kXbfLog};
inline constexpr Operation<std::vector<TransferRecord>> kQueryTransfers{
    stock_accounting_spec("query_transfers", methods::kTransferQuery), kXbfRecords<TransferRecord>, kXbfLog};
inline constexpr Operation<std::vector<TransferInventoryItem>> kQueryTransferInventory{
    stock_accounting_spec("query_transfer_inventory", methods::kTransferQuery),
    kXbfRecords<TransferInventoryItem>, kXbfLog};

Result<ReserveCashSummary> read_reserve_summary(const Json& node) {
  // The summary reader does not read per-stock entries, so it warns on each reply that carries
  // them to make the loss show in the log.
  if (node.is_object() && (node.contains("XBFTXORDS") || node.contains("XBFTXORD"))) {
    ZELAN_WARN(kClientTarget, "[query_reserves] the per-stock detail entries of the reply are not read");
  }
  return wire::read_described<ReserveCashSummary>(node);
}

Error value_refused(std::string_view text, std::string_view value) {
  // The refusal text is the given message followed by the value, for example the message and then
  // "-5".
  return SdkError::with_text(SdkError::Kind::OtherError, fmt::format("{}{}", text, value));
}

// The shares of a transfer: a whole number from 1 up to the 64-bit range.
std::optional<std::int64_t> transferable_quantity(double quantity) {
  // 2^63 is the first double beyond the range; NaN fails every comparison.
  if (!(quantity >= 1 && quantity < 9223372036854775808.0) || std::trunc(quantity) != quantity) {
    return std::nullopt;
  }
  // The checks above keep this cast exact and within range.
  return static_cast<std::int64_t>(quantity);
}

}  // namespace

// Prints a double in JavaScript number form, so 1500.0 shows as 1500 and 1.5 as 1.5 in the log and
// the refusal texts.
std::string number_as_given(double value) { return js_number_text(value); }

Result<ReserveCashRecord> reserve_cash(SdkClient& client, const Account& account,
                                       std::int64_t amount) {
  ZELAN_INFO(kClientTarget, "[reserve_cash] account={} amount={}", req::printed_form(account),
             amount);
  return run_request_with(client, kReserveCash, account,
                          [&](SdkClient&) -> Result<RawReserveCashApply> {
                            // Zero and negative amounts are refused with the amount in the text,
                            // and nothing is sent.
                            if (amount <= 0) {
                              return value_refused("預繳金額必須大於 0，收到 ", std::to_string(amount));
                            }
                            // The amount goes out as decimal digits, so 50000 is sent as "50000".
                            return RawReserveCashApply{"100", "100", "TWD", std::to_string(amount)};
                          });
}

Result<ReserveCashSummary> query_reserves(SdkClient& client, const Account& account) {
  ZELAN_INFO(kClientTarget, "[query_reserves] account={}", req::printed_form(account));
  return run_request(client, kQueryReserves, account,
                     RawReserveCashQuery{"100", "120", std::nullopt, std::nullopt});
}

Result<ReserveStockRecord> reserve_stock(SdkClient& client, const Account& account,
                                         const std::string& stock_no, std::int64_t quantity) {
  ZELAN_INFO(kClientTarget, "[reserve_stock] account={} stock_no={} quantity={} shares",
             req::printed_form(account), stock_no, quantity);
  return run_request_with(
      client, kReserveStock, account, [&](SdkClient&) -> Result<RawReserveStockApply> {
        if (quantity <= 0) return value_refused("圈券股數必須大於 0，收到 ", std::to_string(quantity));
        // A quantity that is not a whole number of trading units, such as 1500, only draws a
        // warning and is still sent.
        if (quantity % kTradingUnit != 0) {
          ZELAN_WARN(kClientTarget,
                     "[reserve_stock] quantity {} shares is not a multiple of the trading unit {}",
                     quantity, kTradingUnit);
        }
        return RawReserveStockApply{"110", "100", stock_no, std::to_string(quantity)};
      });
}

Result<std::vector<ReserveStockItem>> query_reserved_stocks(SdkClient& client,
                                                            const Account& account) {
  ZELAN_INFO(kClientTarget, "[query_reserved_stocks] account={}", req::printed_form(account));
  return run_request(client, kQueryReservedStocks, account,
                     RawReserveStockQuery{"110", std::nullopt, std::nullopt});
}

Result<TransferRecord> transfer_stock(SdkClient& client, const Account& account,
                                      const std::string& target_branch_no,
                                      const std::string& target_account,
                                      const std::string& stock_no, double quantity) {
  // The quantity is printed once, and that text serves both the log line and the refusal text.
  const std::string given = number_as_given(quantity);
  ZELAN_INFO(kClientTarget, "[transfer_stock] account={} target={}/{} stock_no={} quantity={} shares",
             req::printed_form(account), target_branch_no, target_account, stock_no, given);
  return run_request_with(
      client, kTransferStock, account, [&](SdkClient&) -> Result<RawTransferStockApply> {
        // The double is checked only here, so a refused value sends nothing.
        const std::optional<std::int64_t> shares = transferable_quantity(quantity);
        if (!shares) return value_refused("匯撥股數必須大於 0，收到 ", given);
        // The whole shares go out as digits, so 2000.0 is sent as "2000".
        return RawTransferStockApply{"120", stock_no, std::to_string(*shares), target_branch_no,
                                     target_account};
      });
}

Result<std::vector<TransferRecord>> query_transfers(SdkClient& client, const Account& account,
                                                    const std::optional<std::string>& start_date,
                                                    const std::optional<std::string>& end_date,
                                                    const std::optional<std::string>& stock_no) {
  ZELAN_INFO(kClientTarget, "[query_transfers] account={} start_date={} end_date={} stock_no={}",
             req::printed_form(account), optional_debug(start_date), optional_debug(end_date),
             optional_debug(stock_no));
  // Absent dates and an absent stock number stay absent in the request.
  return run_request(client, kQueryTransfers, account,
                     RawTransferQuery{"120", "0", start_date, end_date, std::nullopt, stock_no});
}

Result<std::vector<TransferInventoryItem>> query_transfer_inventory(SdkClient& client,
                                                                   const Account& account) {
  ZELAN_INFO(kClientTarget, "[query_transfer_inventory] account={}", req::printed_form(account));
  // The inventory query uses the same transfer method as query_transfers, with a different fixed
  // request and no filters.
  return run_request(
      client, kQueryTransferInventory, account,
      RawTransferQuery{"120", "120", std::nullopt, std::nullopt, std::nullopt, std::nullopt});
}

}  // namespace zelan::stock
