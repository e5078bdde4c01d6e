// The side a query or cancellation of conditional orders works on, chosen
// by its market kind: absent for stocks, else the futures and options
// market. The side decides the account type required, the permission, the
// common part of the tunnel body and the "marketType" of the request.
//
// Thread rules: pure functions, except the checks, which read the session
// under the SdkClient mutex held by the caller.
#pragma once

#include <optional>
#include <string_view>

#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/condition/tunnel.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::condition {

using MarketKind = std::optional<FutOptConditionMarketType>;

// Stock when absent, else FutOpt.
Side side_of(MarketKind market);
// The side of an account by its type: "futopt" FutOpt, any other Stock.
Side side_of(const Account& account);
// "T" (stock), "F" Future, "O" Option, "G" FutureNight, "P" OptionNight.
std::string_view market_type_code(MarketKind market);

// The account is one of the session's, of the side's type (with the login
// kind and certificate rules), and the session logged in; then the side's
// permission (StockTrading or FutoptTrading).
Status check_side(const SdkClient& client, const Account& account, MarketKind market);

// The account is one of the session's, of whichever type it has ("stock" or
// "futopt"; any other type is AccountTypeError), and the session logged in;
// then the permission of the market kind's side.
Status check_session_account(const SdkClient& client, const Account& account, MarketKind market);

}  // namespace zelan::condition
