#include "zelan/zelan_sdk/condition/market_side.h"

namespace zelan::condition {
namespace {

AccountKind kind_of(Side side) { return side == Side::Stock ? AccountKind::Stock : AccountKind::FutOpt; }
Scope scope_of(Side side) { return side == Side::Stock ? Scope::StockTrading : Scope::FutoptTrading; }

}  // namespace

Side side_of(MarketKind market) { return market ? Side::FutOpt : Side::Stock; }

Side side_of(const Account& account) {
  return account.account_type == "futopt" ? Side::FutOpt : Side::Stock;
}

std::string_view market_type_code(MarketKind market) {
  if (!market) return "T";
  switch (*market) {
    case FutOptConditionMarketType::Future:
      return "F";
    case FutOptConditionMarketType::Option:
      return "O";
    case FutOptConditionMarketType::FutureNight:
      return "G";
    case FutOptConditionMarketType::OptionNight:
      return "P";
  }
  return "T";
}

Status check_side(const SdkClient& client, const Account& account, MarketKind market) {
  const Side side = side_of(market);
  ZELAN_RETURN_IF_ERROR(check_account(client, account, kind_of(side)));
  return check_permission(client, scope_of(side));
}

Status check_session_account(const SdkClient& client, const Account& account, MarketKind market) {
  ZELAN_RETURN_IF_ERROR(check_account(client, account, kind_of(side_of(account))));
  return check_permission(client, scope_of(side_of(market)));
}

}  // namespace zelan::condition
