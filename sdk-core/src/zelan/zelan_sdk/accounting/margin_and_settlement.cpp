// Margin maintenance and settlements.
#include "zelan/models/request_query.h"
#include "zelan/zelan_sdk/accounting/account_query.h"
#include "zelan/zelan_sdk/accounting/accounting.h"

namespace zelan::accounting {
namespace {

// The maintenance reply is read with the account's own numbers and today's
// date for what it leaves out, after the runner (maintenance_from_reply).
inline constexpr Operation<Json> kMaintenance{
    stock_accounting_spec("maintenance", methods::kMaintenance), {"", whole_reply}, kElapsedLog};
// The settlement query writes no elapsed-time line.
inline constexpr Operation<SettlementResult> kSettlement{
    stock_accounting_spec("query_settlement", methods::kSettlement),
    {"", &settlements_from_reply, nullptr, kReaderErrors}};

}  // namespace

Result<MaintenanceResult> maintenance(SdkClient& client, const Account& account) {
  ZELAN_INFO(kClientTarget, "[maintenance] account={}", req::printed_form(account));
  ZELAN_ASSIGN_OR_RETURN(const Json reply,
                         run_request(client, kMaintenance, account,
                                     MaintenanceNew{"0", "1001", "0", account.account}));
  return maintenance_from_reply(reply, account.account, account.branch_no, dates::digits_text(dates::local_today()));
}

Result<SettlementResult> query_settlement(SdkClient& client, const Account& account,
                                          std::string range) {
  ZELAN_INFO(kClientTarget, "[query_settlement] account={}, range={}", req::printed_form(account),
             range);
  const std::string period = range == "3d" ? "5" : "0";
  return run_request(client, kSettlement, account, QuerySettlementsRequest{"300", "0", period});
}

}  // namespace zelan::accounting
