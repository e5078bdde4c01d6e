// Realized gains and losses and their summary.
#include <mutex>

#include "zelan/models/request_query.h"
#include "zelan/zelan_sdk/accounting/account_query.h"
#include "zelan/zelan_sdk/accounting/accounting.h"
#include "zelan/zelan_sdk/stock/info.h"

namespace zelan::accounting {
namespace {

// Realized query. Its dated request is built inside the mutex by realized_of_trading_date rather
// than passed in as a value.
inline constexpr Operation<std::vector<RealizedRecord>> kRealized{
    stock_accounting_spec("inventory_stock_detail_result", methods::kRealizedProfit),
    {"", &realized_records_from_reply, nullptr, kReaderErrors},
    kElapsedLog};
// The symbol whose information date is the trading date.
constexpr std::string_view kDateSymbol = "1101";

// Pairs the trading date with the records fetched for it, so the summary can reuse both from one
// locked pass.
struct Realized {
  std::string date;
  std::vector<RealizedRecord> records;
};

// The trading date, then the realized trades of that date, all under the
// SdkClient mutex.
Result<Realized> realized_of_trading_date(SdkClient& client, const Account& account) {
  // Held across both requests, so no other client call runs between reading the date and asking
  // for that date's trades. The inner calls are the _held variants, which expect the lock to be
  // taken already.
  std::lock_guard lock(client.mutex);
  // The information date of the symbol is the trading date.
  Result<std::string> date = [&]() -> Result<std::string> {
    ZELAN_ASSIGN_OR_RETURN(StockInfoQuota info,
                           stock::daytrade_and_stock_info_held(client, account, std::string(kDateSymbol)));
    return std::move(info.date);
  }();
  // A failed date lookup stops here, before the realized request is logged or sent.
  if (!date.ok()) return std::move(date).error();
  ZELAN_INFO(kClientTarget, "[realized gains and loses] account={}", req::printed_form(account));
  ZELAN_ASSIGN_OR_RETURN(
      std::vector<RealizedRecord> records,
      run_request_held(client, kRealized, account, [&](SdkClient&) -> Result<RealizedProfit> {
        // The same date fills both range fields, so the query covers exactly one day.
        return RealizedProfit{"301", "0", "9", "QRN", date.value(), date.value()};
      }));
  return Realized{std::move(date).value(), std::move(records)};
}

}  // namespace

Result<std::vector<RealizedRecord>> realized_gains_and_loses(SdkClient& client,
                                                             const Account& account) {
  Result<Realized> realized = realized_of_trading_date(client, account);
  if (!realized.ok()) return std::move(realized).error();
  // Drops the date and returns only the records.
  return std::move(realized).value().records;
}

Result<std::vector<RealizedSummary>> realized_gains_and_loses_summary(SdkClient& client,
                                                                      const Account& account) {
  Result<Realized> realized = realized_of_trading_date(client, account);
  if (!realized.ok()) return std::move(realized).error();
  // The trading date serves as both the start and the end of the summary range, matching the
  // one-day request.
  return summarize_realized(realized.value().records, realized.value().date, realized.value().date);
}

}  // namespace zelan::accounting
