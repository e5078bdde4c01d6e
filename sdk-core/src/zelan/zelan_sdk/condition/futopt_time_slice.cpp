#include "zelan/zelan_sdk/condition/futopt_time_slice.h"

#include <mutex>
#include <utility>

#include "zelan/models/split_rules.h"
#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/condition_text.h"
#include "zelan/zelan_sdk/condition/contents.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/tunnel.h"

namespace zelan::condition {

Status check_futopt_time_slice(const SplitDescription& split, const FutOptConditionOrder& order) {
  ZELAN_RETURN_IF_ERROR(check_futopt_condition_order(order));
  ZELAN_RETURN_IF_ERROR(check_text_piece("symbol", order.symbol));
  ZELAN_RETURN_IF_ERROR(check_required(split));
  return check_text_piece("startTime", split.startTime);
}

Result<ConditionOrderResult> futopt_time_slice_order(SdkClient& client, Account account,
                                                     std::string start_date, std::string end_date,
                                                     StopSign stop_sign, SplitDescription split,
                                                     FutOptConditionOrder order) {
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_account(client, account, AccountKind::FutOpt));
  if (!client.personal_info) return SdkError::of(SdkError::Kind::NotLoginError);
  ZELAN_RETURN_IF_ERROR(check_permission(client, Scope::FutoptTrading));
  ZELAN_RETURN_IF_ERROR(check_futopt_time_slice(split, order));
  const SplitDescription converted = convert_futopt_split_description(split);
  ZELAN_ASSIGN_OR_RETURN(std::string start, normalize_date_text(start_date));
  ZELAN_ASSIGN_OR_RETURN(
      std::string end, check_end_date_window(end_date, kTimeSliceWindowDays, kTimeSliceWindowName));
  const ContractBasics basics{std::move(start), std::move(end), stop_sign, account,
                              *client.personal_info};
  ZELAN_ASSIGN_OR_RETURN(ConditionContent contract,
                         build_futopt_time_slice_order(basics, order, converted));
  const TunnelCall call{.tag = "condition_single",
                        .method = methods::kConditionSet,
                        .side = Side::FutOpt,
                        .webapi = "SplitSmartOrder"};
  return place_through_tunnel(client, call, time_slice_object(converted, contract),
                              order.market_type);
}

}  // namespace zelan::condition
