// Margin maintenance and settlements.
#include <mutex>

#include "zelan/models/request_query.h"
#include "zelan/zelan_sdk/accounting/account_query.h"
#include "zelan/zelan_sdk/accounting/accounting.h"

namespace zelan::accounting {
namespace {

constexpr OperationSpec kMaintenance{"maintenance",      methods::kMaintenance,
                                     AccountKind::Stock, Scope::StockAccounting,
                                     CommonPart::Stock,  std::nullopt};
// The settlement query writes no elapsed-time line.
constexpr OperationSpec kSettlement{"",
                                    methods::kSettlement,
                                    AccountKind::Stock,
                                    Scope::StockAccounting,
                                    CommonPart::Stock,
                                    std::nullopt};

}  // namespace

Result<MaintenanceResult> maintenance(SdkClient& client, const Account& account) {
  ZELAN_INFO(kClientTarget, "[maintenance] account={}", req::printed_form(account));
  Result<Json> reply = [&] {
    std::lock_guard lock(client.mutex);
    return account_call(client, kMaintenance, account,
                        MaintenanceNew{"0", "1001", "0", account.account});
  }();
  if (!reply.ok()) return std::move(reply).error();
  return maintenance_from_reply(reply.value(), account.account, account.branch_no,
                                local_date_today());
}

Result<SettlementResult> query_settlement(SdkClient& client, const Account& account,
                                          std::string range) {
  ZELAN_INFO(kClientTarget, "[query_settlement] account={}, range={}", req::printed_form(account),
             range);
  const std::string period = range == "3d" ? "5" : "0";
  Result<Json> reply = [&] {
    std::lock_guard lock(client.mutex);
    return account_call(client, kSettlement, account, QuerySettlementsRequest{"300", "0", period});
  }();
  if (!reply.ok()) return std::move(reply).error();
  return settlements_from_reply(reply.value());
}

}  // namespace zelan::accounting
