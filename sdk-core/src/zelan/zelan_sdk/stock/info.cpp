/*
 * The stock information queries. Both build the same margin-loan-quota request from the symbol and
 * differ only in the Operation, whose reader pulls a different answer from the reply.
 * daytrade_and_stock_info takes the client mutex and delegates to the _held variant, while
 * margin_quota goes through run_request_with.
 */
#include "zelan/zelan_sdk/stock/info.h"

#include <mutex>
#include <utility>

#include "zelan/zelan_sdk/operation.h"

namespace zelan::stock {
namespace {

constexpr std::string_view kInfoTarget = "sdk_core::zelan::zelan_sdk::stock::stock_info";

// Each reader takes the whole reply and makes the query's errors itself.
inline constexpr Operation<StockInfoQuota> kDaytradeAndStockInfo{
    {"daytrade_and_stock_info", methods::kMarginLoanQuota, AccountKind::Stock},
    {"", &stock_info_quota_from_reply, nullptr, kReaderErrors},
    {kInfoTarget, "[daytrade_and_stock_info]", true}};
inline constexpr Operation<MarginQuota> kMarginQuota{
    {"margin loan quota", methods::kMarginLoanQuota, AccountKind::Stock},
    {"", &margin_quota_from_reply, nullptr, kReaderErrors},
    {kInfoTarget, "[margin_quota]", true}};

// The returned lambda captures `symbol` by reference, so it must run while the caller's string is
// alive. Both uses run it within the same call.
auto request_of(const std::string& symbol) {
  return [&](SdkClient&) -> Result<MarginLoanQuota> {
    return new_margin_loan_quota_request(symbol);
  };
}

}  // namespace

// The symbol is moved into the middle of the three fields; the other two are fixed for every
// request.
MarginLoanQuota new_margin_loan_quota_request(std::string symbol) {
  return MarginLoanQuota{"0", std::move(symbol), "2"};
}

Result<StockInfoQuota> daytrade_and_stock_info_held(SdkClient& client, const Account& account,
                                                    const std::string& symbol) {
  return run_request_held(client, kDaytradeAndStockInfo, account, request_of(symbol));
}

Result<StockInfoQuota> daytrade_and_stock_info(SdkClient& client, const Account& account,
                                               const std::string& symbol) {
  // The mutex is held for the whole query, including the wait for the reply.
  std::lock_guard lock(client.mutex);
  return daytrade_and_stock_info_held(client, account, symbol);
}

Result<MarginQuota> margin_quota(SdkClient& client, const Account& account,
                                 const std::string& symbol) {
  return run_request_with(client, kMarginQuota, account, request_of(symbol));
}

}  // namespace zelan::stock
