// Inventories, bank balance and unrealized gains and losses.
#include "zelan/models/request_query.h"
#include "zelan/zelan_sdk/accounting/account_query.h"
#include "zelan/zelan_sdk/accounting/accounting.h"

namespace zelan::accounting {
namespace {

// Each reader takes the whole reply and makes the query's errors itself.
inline constexpr Operation<std::vector<StockInventory>> kInventories{
    stock_accounting_spec("inventory_result", methods::kInventories),
    {"", &stock_inventories_from_reply, nullptr, kReaderErrors},
    kElapsedLog};
// Bank balance query; bank_balance_from_reply turns the reply into one BankBalance, not a list.
inline constexpr Operation<BankBalance> kBankRemain{
    stock_accounting_spec("bank remain", methods::kBankBalance),
    {"", &bank_balance_from_reply, nullptr, kReaderErrors},
    kElapsedLog};
// Unrealized query, read into a list by unrealized_from_reply.
inline constexpr Operation<std::vector<Unrealized>> kUnrealized{
    stock_accounting_spec("inventory_stock_detail_result", methods::kBankBalance),
    {"", &unrealized_from_reply, nullptr, kReaderErrors},
    kElapsedLog};

}  // namespace

// Logs the account, then lets run_request send the fixed Inventory request under kInventories and
// return the reader's list or its error.
Result<std::vector<StockInventory>> inventories(SdkClient& client, const Account& account) {
  ZELAN_INFO(kClientTarget, "[get inventories] account={}", req::printed_form(account));
  return run_request(client, kInventories, account, Inventory{"0", "0", "IK1SBB"});
}

Result<BankBalance> bank_remain(SdkClient& client, const Account& account) {
  ZELAN_INFO(kClientTarget, "[bank remain] account={}", req::printed_form(account));
  // Both BankRemain fields are fixed, so calls differ only by account.
  return run_request(client, kBankRemain, account, BankRemain{"0", "-"});
}

Result<std::vector<Unrealized>> unrealized_gains_and_loses(SdkClient& client,
                                                           const Account& account) {
  ZELAN_INFO(kClientTarget, "[unrealized gains and loses] account={}", req::printed_form(account));
  // The request fields are fixed here too; the result or error comes straight from run_request.
  return run_request(client, kUnrealized, account, UnrealizedProfit{"301", "0", "ZLS"});
}

}  // namespace zelan::accounting
