// The side a query or cancellation of conditional orders works on, chosen
// by its market kind: absent for stocks, else the futures and options
// market. The side decides the account type required, the permission, the
// common part of the tunnel body (tunnel.h) and the "marketType" of the
// request.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <optional>
#include <string_view>

#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/condition/tunnel.h"

namespace zelan::condition {

using MarketKind = std::optional<FutOptConditionMarketType>;

// Stock when absent, else FutOpt.
Side side_of(MarketKind market);
// The side of an account by its type: "futopt" FutOpt, any other Stock. The
// account check holds the caller's type text to the one stored at login.
Side side_of(const Account& account);
// "T" (stock), "F" Future, "O" Option, "G" FutureNight, "P" OptionNight.
std::string_view market_type_code(MarketKind market);

}  // namespace zelan::condition
