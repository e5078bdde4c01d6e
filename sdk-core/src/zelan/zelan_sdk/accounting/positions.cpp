// Inventories, bank balance and unrealized gains and losses.
#include <mutex>

#include "zelan/models/request_query.h"
#include "zelan/zelan_sdk/accounting/account_query.h"
#include "zelan/zelan_sdk/accounting/accounting.h"

namespace zelan::accounting {
namespace {

constexpr OperationSpec kInventories{"inventory_result", methods::kInventories,
                                     AccountKind::Stock, Scope::StockAccounting,
                                     CommonPart::Stock,  std::nullopt};
constexpr OperationSpec kBankRemain{"bank remain",      methods::kBankBalance,
                                    AccountKind::Stock, Scope::StockAccounting,
                                    CommonPart::Stock,  std::nullopt};
constexpr OperationSpec kUnrealized{
    "inventory_stock_detail_result", methods::kBankBalance, AccountKind::Stock,
    Scope::StockAccounting,          CommonPart::Stock,     std::nullopt};

}  // namespace

Result<std::vector<StockInventory>> inventories(SdkClient& client, const Account& account) {
  ZELAN_INFO(kClientTarget, "[get inventories] account={}", req::printed_form(account));
  Result<Json> reply = [&] {
    std::lock_guard lock(client.mutex);
    return account_call(client, kInventories, account, Inventory{"0", "0", "IK1SBB"});
  }();
  if (!reply.ok()) return std::move(reply).error();
  return stock_inventories_from_reply(reply.value());
}

Result<BankBalance> bank_remain(SdkClient& client, const Account& account) {
  ZELAN_INFO(kClientTarget, "[bank remain] account={}", req::printed_form(account));
  Result<Json> reply = [&] {
    std::lock_guard lock(client.mutex);
    return account_call(client, kBankRemain, account, BankRemain{"0", "-"});
  }();
  if (!reply.ok()) return std::move(reply).error();
  return bank_balance_from_reply(reply.value());
}

Result<std::vector<Unrealized>> unrealized_gains_and_loses(SdkClient& client,
                                                           const Account& account) {
  ZELAN_INFO(kClientTarget, "[unrealized gains and loses] account={}", req::printed_form(account));
  Result<Json> reply = [&] {
    std::lock_guard lock(client.mutex);
    return account_call(client, kUnrealized, account, UnrealizedProfit{"301", "0", "ZLS"});
  }();
  if (!reply.ok()) return std::move(reply).error();
  return unrealized_from_reply(reply.value());
}

}  // namespace zelan::accounting
