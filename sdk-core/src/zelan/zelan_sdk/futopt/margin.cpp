/*
 * Asks the gateway for the margin a futures and options order would need. It runs the order
 * through placement preparation and then maps a night market to its day market.
 */
#include "zelan/zelan_sdk/futopt/margin.h"

#include "zelan/models/futopt_keys.h"
#include "zelan/zelan_sdk/futopt/wire_order.h"

namespace zelan::futopt {

// For example, FutureNight is asked as Future, while Future or Option pass unchanged.
FutOptMarketType margin_market_type(FutOptMarketType market_type) {
  switch (market_type) {
    case FutOptMarketType::FutureNight:
      return FutOptMarketType::Future;
    case FutOptMarketType::OptionNight:
      return FutOptMarketType::Option;
    default:
      return market_type;
  }
}

Result<EstimateMarginResult> query_estimate_margin(SdkClient& client, const Account& account,
                                                   FutOptOrder order) {
  return run_request_with(
      client, kQueryEstimateMargin, account, [&](SdkClient& c) -> Result<EstimateMarginRequest> {
        // Skipped user-defined rules and an empty tag. A failed check returns before any request
        // is built.
        ZELAN_ASSIGN_OR_RETURN(FutOptWireOrder wire,
                               prepare_wire_order(c, std::move(order), UserDefRules::Skipped, ""));
        // `lino` holds the market type, so the margin is always asked for a day market.
        wire.lino = margin_market_type(wire.lino);
        return estimate_margin_request_from_order(std::move(wire));
      });
}

}  // namespace zelan::futopt
