/*
 * Places a stock conditional order with exit conditions. The two public entry points pack their
 * arguments into a StopOrder, and condition_stop_order hands run_placing a check of the order and
 * a build lambda that receives an EntryContext. The build checks the condition lists and then
 * builds three parts. The first is the main contract from the first list. The second, when a
 * wrapper is given, is the take-profit/stop-loss pair. The third is the exit contract from the
 * second list. All of them go out as one SubscribeAPI request, so any failing step refuses the
 * whole placing before anything is sent.
 */
#include "zelan/zelan_sdk/condition/stop.h"

#include <utility>

#include "base/json.h"
#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/condition_text.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/tpsl.h"
#include "zelan/zelan_sdk/condition/entry.h"

namespace zelan::condition {
Result<ConditionOrderResult> condition_stop_order(SdkClient& client, const Account& account,
                                                  const StopOrder& request) {
  // Built once at compile time and shared by every call.
  static constexpr Operation<Json> kOperation =
      placing_operation("condition_stop_order", Side::Stock);
  const ConditionOrder& order = request.order;
  // Both lambdas capture by reference. They run inside run_placing, before this function returns,
  // so request and order stay valid for them.
  auto check = [&] { return check_condition_order(order); };
  auto build = [&](const EntryContext& context) -> Result<TunnelRequest> {
    ZELAN_RETURN_IF_ERROR(check_conditions("conditions", request.first));
    ZELAN_RETURN_IF_ERROR(check_conditions("secondConditions", request.second));
    // The third list is checked only when present, and with the extra flag set, so an empty third
    // list is accepted.
    if (request.third) ZELAN_RETURN_IF_ERROR(check_conditions("thirdConditions", *request.third, true));
    // One set of basics, made once from the stop sign, is shared by all three contracts.
    const ContractBasics basics = context.basics(request.stop_sign);
    Json body = Json::object();
    ZELAN_ASSIGN_OR_RETURN(ConditionContent main, build_stop_contract(basics, order, request.first));
    body["sO_P"] = to_json(main);
    if (request.tpsl) {
      ZELAN_RETURN_IF_ERROR(check_tpsl_wrapper(*request.tpsl));
      // The wrapper is checked before it is converted, so a wrapper with neither leg fails with
      // TPSLBothNullError and never yields empty content.
      ZELAN_ASSIGN_OR_RETURN(TpslContent tpsl, tpsl_wrapper_to_content(*request.tpsl));
      // The pair's kind code comes from the market type and the first list, so one first condition
      // and several first conditions give different kinds.
      ZELAN_ASSIGN_OR_RETURN(ConditionContent pair,
                             build_contract_order(basics, order, tpsl,
                                                  kind_code(order.market_type, request.first)));
      body["sO_C"] = to_json(pair);
    }
    ZELAN_ASSIGN_OR_RETURN(ConditionContent exit,
                           build_condition_contract(basics, order, request.second));
    // The exit contract's first content, when it has one, is marked notify "C". Its level "2" sets
    // it apart from the main contract.
    set_first_content_notify(exit, "C");
    exit.orderLevel = "2";
    if (request.third) {
      ZELAN_ASSIGN_OR_RETURN(std::string texts,
                             joined_condition_texts(*request.third, order.market_type));
      // The texts are joined, and their failure counted, even when the exit contract has no first
      // content; in that case they are simply dropped. Otherwise si2 becomes a copy of si1 and sc2
      // the texts.
      if (exit.si1) set_second_content(exit, *exit.si1, std::move(texts));
    }
    body["sO_PEO"] = to_json(exit);
    // No market kind is set, because stock requests carry none.
    return TunnelRequest{"SubscribeAPI", std::move(body), std::nullopt};
  };
  return run_placing(client, kOperation, account,
                     Validity{request.start_date, request.end_date}, check, build);
}

Result<ConditionOrderResult> single_condition_stop(
    SdkClient& client, Account account, std::string start_date, std::string end_date,
    StopSign stop_sign, Condition condition, ConditionOrder order,
    std::vector<Condition> second, std::optional<std::vector<Condition>> third,
    std::optional<TPSLWrapper> tpsl) {
  // The single form is the multi form with a first list of exactly one condition.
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
  // This is aggregate initialisation, so the order must follow StopOrder's fields: start date, end
  // date, stop sign, order, first, second, third, wrapper.
  const StopOrder request{std::move(start_date), std::move(end_date), stop_sign,
                          std::move(order),      std::move(conditions), std::move(second),
                          std::move(third),      std::move(tpsl)};
  return condition_stop_order(client, account, request);
}

}  // namespace zelan::condition
