/*
 * Maps an optional futures market kind, or an account's type text, to a side and to the wire
 * market code.
 */
#include "zelan/zelan_sdk/condition/market_side.h"

namespace zelan::condition {

Side side_of(MarketKind market) { return market ? Side::FutOpt : Side::Stock; }

Side side_of(const Account& account) {
  return account.account_type == "futopt" ? Side::FutOpt : Side::Stock;
}

std::string_view market_type_code(MarketKind market) {
  return market ? to_wire(*market) : "T";
}

}  // namespace zelan::condition
