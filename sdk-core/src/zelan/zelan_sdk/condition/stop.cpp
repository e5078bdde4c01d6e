#include "zelan/zelan_sdk/condition/stop.h"

#include <mutex>
#include <utility>

#include "base/json.h"
#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/condition_text.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/tpsl.h"
#include "zelan/zelan_sdk/condition/tunnel.h"

namespace zelan::condition {
Result<ConditionOrderResult> condition_stop_order(SdkClient& client, const Account& account,
                                                  const StopOrder& request) {
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_account(client, account, AccountKind::Stock));
  ZELAN_RETURN_IF_ERROR(check_permission(client, Scope::StockTrading));
  ZELAN_RETURN_IF_ERROR(check_condition_order(request.order));
  ZELAN_ASSIGN_OR_RETURN(std::string start, normalize_date_text(request.start_date));
  ZELAN_ASSIGN_OR_RETURN(std::string end, check_end_date_window(request.end_date,
                                                                kConditionWindowDays,
                                                                kConditionWindowName));
  const PersonalInfo personal = client.personal_info.value_or(PersonalInfo{});
  const ContractBasics basics{std::move(start), std::move(end), request.stop_sign, account,
                              personal};
  const ConditionOrder& order = request.order;

  Json body = Json::object();
  ZELAN_ASSIGN_OR_RETURN(ConditionContent main, build_stop_contract(basics, order, request.first));
  body["sO_P"] = to_json(main);
  if (request.tpsl) {
    ZELAN_RETURN_IF_ERROR(check_tpsl_wrapper(*request.tpsl));
    ZELAN_ASSIGN_OR_RETURN(TpslContent tpsl, tpsl_wrapper_to_content(*request.tpsl));
    ZELAN_ASSIGN_OR_RETURN(ConditionContent pair,
                           build_contract_order(basics, order, tpsl,
                                                kind_code(order.market_type, request.first)));
    body["sO_C"] = to_json(pair);
  }
  ZELAN_ASSIGN_OR_RETURN(ConditionContent exit,
                         build_condition_contract(basics, order, request.second));
  set_first_content_notify(exit, "C");
  exit.orderLevel = "2";
  if (request.third) {
    ZELAN_ASSIGN_OR_RETURN(std::string texts,
                           joined_condition_texts(*request.third, order.market_type));
    if (exit.si1) set_second_content(exit, *exit.si1, std::move(texts));
  }
  body["sO_PEO"] = to_json(exit);
  const TunnelCall call{.tag = "condition_stop_order", .method = methods::kConditionSet,
                        .side = Side::Stock, .webapi = "SubscribeAPI"};
  return place_through_tunnel(client, call, body);
}

Result<ConditionOrderResult> single_condition_stop(
    SdkClient& client, Account account, std::string start_date, std::string end_date,
    StopSign stop_sign, Condition condition, ConditionOrder order,
    std::vector<Condition> second, std::optional<std::vector<Condition>> third,
    std::optional<TPSLWrapper> tpsl) {
  std::vector<Condition> first;
  first.push_back(std::move(condition));
  return multi_condition_stop(client, std::move(account), std::move(start_date),
                              std::move(end_date), stop_sign, std::move(first), std::move(order),
                              std::move(second), std::move(third), std::move(tpsl));
}

Result<ConditionOrderResult> multi_condition_stop(
    SdkClient& client, Account account, std::string start_date, std::string end_date,
    StopSign stop_sign, std::vector<Condition> conditions, ConditionOrder order,
    std::vector<Condition> second, std::optional<std::vector<Condition>> third,
    std::optional<TPSLWrapper> tpsl) {
  const StopOrder request{std::move(start_date), std::move(end_date), stop_sign,
                          std::move(order),      std::move(conditions), std::move(second),
                          std::move(third),      std::move(tpsl)};
  return condition_stop_order(client, account, request);
}

}  // namespace zelan::condition
