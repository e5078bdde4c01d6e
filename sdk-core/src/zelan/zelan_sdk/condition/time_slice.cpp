/*
 * Places a stock time-slice order. The check lambda validates the order and the split. The build
 * lambda converts the split to its travelling form and builds one contract from it, and both go to
 * SplitSmartOrder. The validity uses the time-slice window length and name instead of the default
 * window.
 */
#include "zelan/zelan_sdk/condition/time_slice.h"

#include <utility>

#include "base/json.h"
#include "zelan/models/split_rules.h"
#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/condition_text.h"
#include "zelan/zelan_sdk/condition/contents.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/entry.h"

namespace zelan::condition {

Result<ConditionOrderResult> time_slice_order(SdkClient& client, const Account& account,
                                              const std::string& start_date,
                                              const std::string& end_date, StopSign stop_sign,
                                              const SplitDescription& split,
                                              const ConditionOrder& order) {
  // The operation's tag is condition_single, not the file's own name.
  static constexpr Operation<Json> kOperation = placing_operation("condition_single", Side::Stock);
  auto check = [&]() -> Status {
    ZELAN_RETURN_IF_ERROR(check_condition_order(order));
    ZELAN_RETURN_IF_ERROR(check_required(split));
    ZELAN_RETURN_IF_ERROR(check_split_numbers(split));
    ZELAN_RETURN_IF_ERROR(check_text_piece("startTime", split.startTime));
    // Quantities are judged in the caller's units before conversion, so a quantity that is not
    // whole lots fails here instead of being cut.
    return check_stock_split_quantities(order.market_type, split);
  };
  auto build = [&](const EntryContext& context) -> Result<TunnelRequest> {
    // The same converted split feeds both the contract and the request's description, so the two
    // always agree.
    const SplitDescription converted = convert_stock_split_description(order.market_type, split);
    ZELAN_ASSIGN_OR_RETURN(ConditionContent contract,
                           build_stock_time_slice_order(context.basics(stop_sign), order,
                                                        converted));
    return TunnelRequest{"SplitSmartOrder", time_slice_object(converted, contract), std::nullopt};
  };
  // Unlike the other placings, this Validity names its own window length and name.
  return run_placing(client, kOperation, account,
                     Validity{start_date, end_date, kTimeSliceWindowDays, kTimeSliceWindowName},
                     check, build);
}

}  // namespace zelan::condition
