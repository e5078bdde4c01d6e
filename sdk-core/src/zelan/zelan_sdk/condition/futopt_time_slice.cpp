/*
 * Validates and places a futures-and-options time-slice order through run_placing.
 * check_futopt_time_slice runs inside the preamble, before the validity dates are judged. The
 * build step converts the split and builds the contract from it. It then sends both under
 * "SplitSmartOrder" with the order's market type.
 */
#include "zelan/zelan_sdk/condition/futopt_time_slice.h"

#include <utility>

#include "zelan/models/split_rules.h"
#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/condition_text.h"
#include "zelan/zelan_sdk/condition/contents.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/entry.h"

namespace zelan::condition {

// Checks run in this order, and the first failure decides: the order, its symbol text, the split's
// required members and numbers, then its start-time text.
Status check_futopt_time_slice(const SplitDescription& split, const FutOptConditionOrder& order) {
  ZELAN_RETURN_IF_ERROR(check_futopt_condition_order(order));
  ZELAN_RETURN_IF_ERROR(check_text_piece("symbol", order.symbol));
  ZELAN_RETURN_IF_ERROR(check_required(split));
  ZELAN_RETURN_IF_ERROR(check_split_numbers(split));
  return check_text_piece("startTime", split.startTime);
}

Result<ConditionOrderResult> futopt_time_slice_order(SdkClient& client, Account account,
                                                     std::string start_date, std::string end_date,
                                                     StopSign stop_sign, SplitDescription split,
                                                     FutOptConditionOrder order) {
  static constexpr Operation<Json> kOperation =
      placing_operation("condition_single", Side::FutOpt);
  auto check = [&] { return check_futopt_time_slice(split, order); };
  auto build = [&](const EntryContext& context) -> Result<TunnelRequest> {
    // The converted split feeds both the contract and the request object, so the two agree.
    const SplitDescription converted = convert_futopt_split_description(split);
    ZELAN_ASSIGN_OR_RETURN(ConditionContent contract,
                           build_futopt_time_slice_order(context.basics(stop_sign), order,
                                                         converted));
    // The order's market type goes with the request, unlike the stock day trade, which leaves it
    // empty.
    return TunnelRequest{"SplitSmartOrder", time_slice_object(converted, contract),
                         order.market_type};
  };
  // The time-slice window constants replace Validity's default condition window for the end-date
  // check.
  return run_placing(client, kOperation, account,
                     Validity{start_date, end_date, kTimeSliceWindowDays, kTimeSliceWindowName},
                     check, build);
}

}  // namespace zelan::condition
