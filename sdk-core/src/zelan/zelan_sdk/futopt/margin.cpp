#include "zelan/zelan_sdk/futopt/margin.h"

#include "zelan/models/futopt_keys.h"
#include "zelan/zelan_sdk/futopt/order_checks.h"

namespace zelan::futopt {

Result<EstimateMarginResult> query_estimate_margin(SdkClient& client, const Account& account,
                                                   FutOptOrder order) {
  return run_request_with(
      client, kQueryEstimateMargin, account, [&](SdkClient& c) -> Result<EstimateMarginRequest> {
        ZELAN_RETURN_IF_ERROR(check_futopt_order(order));
        ZELAN_ASSIGN_OR_RETURN(FutOptWireOrder wire, decode_futopt_order_symbols(std::move(order)));
        ZELAN_RETURN_IF_ERROR(scale_futopt_price(*c.symbol_maps, wire));
        return estimate_margin_request_from_order(std::move(wire));
      });
}

}  // namespace zelan::futopt
