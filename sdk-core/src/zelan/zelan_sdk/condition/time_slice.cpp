#include "zelan/zelan_sdk/condition/time_slice.h"

#include <mutex>
#include <utility>

#include "base/json.h"
#include "zelan/models/split_rules.h"
#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/condition_text.h"
#include "zelan/zelan_sdk/condition/contents.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/tunnel.h"

namespace zelan::condition {

Result<ConditionOrderResult> time_slice_order(SdkClient& client, const Account& account,
                                              const std::string& start_date,
                                              const std::string& end_date, StopSign stop_sign,
                                              const SplitDescription& split,
                                              const ConditionOrder& order) {
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_account(client, account, AccountKind::Stock));
  ZELAN_RETURN_IF_ERROR(check_permission(client, Scope::StockTrading));
  ZELAN_RETURN_IF_ERROR(check_condition_order(order));
  ZELAN_RETURN_IF_ERROR(check_required(split));
  ZELAN_RETURN_IF_ERROR(check_text_piece("startTime", split.startTime));
  const SplitDescription converted = convert_stock_split_description(order.market_type, split);
  ZELAN_ASSIGN_OR_RETURN(std::string start, normalize_date_text(start_date));
  ZELAN_ASSIGN_OR_RETURN(std::string end, check_end_date_window(end_date, kTimeSliceWindowDays,
                                                                kTimeSliceWindowName));
  const PersonalInfo personal = client.personal_info.value_or(PersonalInfo{});
  const ContractBasics basics{std::move(start), std::move(end), stop_sign, account, personal};
  ZELAN_ASSIGN_OR_RETURN(ConditionContent contract,
                         build_stock_time_slice_order(basics, order, converted));
  const TunnelCall call{.tag = "condition_single", .method = methods::kConditionSet,
                        .side = Side::Stock, .webapi = "SplitSmartOrder"};
  return place_through_tunnel(client, call, time_slice_object(converted, contract));
}

}  // namespace zelan::condition
