/*
 * Places single and multi-condition orders for stock and for futures and options through one
 * template, place<F>. F is a form struct supplying the side, the order and wrapper checks, the
 * main contract builder, the kind code and the take-profit/stop-loss builder. The public entry
 * points only pick the form; the single-condition ones wrap their condition in a list of one.
 * place<F> hands run_placing a check step (order, then wrapper) and a build step (conditions, main
 * contract, optional child). Without a wrapper the main contract goes alone as "Subscribe"; with
 * one, both go as "Subscribe2".
 */
#include "zelan/zelan_sdk/condition/placing.h"

#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/condition_text.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/entry.h"
#include "zelan/zelan_sdk/condition/tpsl.h"

namespace zelan::condition {
namespace {

// One log tag for all four placings, stock and futures alike.
constexpr std::string_view kTag = "place_contract_order";

// What differs between the two forms.
struct StockForm {
  using Order = ConditionOrder;
  using Wrapper = TPSLWrapper;
  // Stock side: the tunnel request carries no market, and the kind code depends on the order's
  // market type and the conditions.
  static constexpr Side kSide = Side::Stock;
  static Status check_order(const Order& o) { return check_condition_order(o); }
  static Status check_wrapper(const Wrapper& w) { return check_tpsl_wrapper(w); }
  static Result<ConditionContent> main(const ContractBasics& b, const Order& o,
                                       const std::vector<Condition>& c) {
    return build_condition_contract(b, o, c);
  }
  static std::string_view kind(const Order& o, const std::vector<Condition>& c) {
    return kind_code(o.market_type, c);
  }
  // The wrapper becomes its content first, so a failing conversion returns before any contract is
  // built; kind_no is passed on to the child contract builder.
  static Result<ConditionContent> tpsl(const ContractBasics& b, const Order& o, const Wrapper& w,
                                       std::string_view kind_no) {
    ZELAN_ASSIGN_OR_RETURN(TpslContent content, tpsl_wrapper_to_content(w));
    return build_contract_order(b, o, content, kind_no);
  }
  static std::optional<FutOptConditionMarketType> market(const Order&) { return std::nullopt; }
};

// Futures side: the same hooks as StockForm with the futures checks and builders, and the order's
// own market type handed to the tunnel request.
struct FutOptForm {
  using Order = FutOptConditionOrder;
  using Wrapper = FutOptTPSLWrapper;
  static constexpr Side kSide = Side::FutOpt;
  static Status check_order(const Order& o) { return check_futopt_condition_order(o); }
  static Status check_wrapper(const Wrapper& w) { return check_futopt_tpsl_wrapper(w); }
  static Result<ConditionContent> main(const ContractBasics& b, const Order& o,
                                       const std::vector<Condition>& c) {
    return build_futopt_condition_contract(b, o, c);
  }
  static std::string_view kind(const Order& o, const std::vector<Condition>& c) {
    return futopt_kind_code(o.market_type, c);
  }
  static Result<ConditionContent> tpsl(const ContractBasics& b, const Order& o, const Wrapper& w,
                                       std::string_view kind_no) {
    ZELAN_ASSIGN_OR_RETURN(FutOptTpslContent content, tpsl_wrapper_to_content(w));
    return build_futopt_contract_order(b, o, content, kind_no);
  }
  static std::optional<FutOptConditionMarketType> market(const Order& o) {
    return o.market_type;
  }
};

template <class F>
Result<ConditionOrderResult> place(SdkClient& client, const Account& account,
                                   const std::string& start_date, const std::string& end_date,
                                   StopSign stop_sign, const typename F::Order& order,
                                   const std::vector<Condition>& conditions,
                                   const std::optional<typename F::Wrapper>& tpsl) {
  // Each form gets its own static operation, built from that form's side.
  static constexpr Operation<Json> kOperation = placing_operation(kTag, F::kSide);
  // The wrapper is checked only when present and after the order, so an order error is returned
  // ahead of a wrapper error.
  auto check = [&]() -> Status {
    ZELAN_RETURN_IF_ERROR(F::check_order(order));
    if (tpsl) ZELAN_RETURN_IF_ERROR(F::check_wrapper(*tpsl));
    return ok_status();
  };
  auto build = [&](const EntryContext& context) -> Result<TunnelRequest> {
    // The conditions are judged in the build step rather than in check, so an empty list or a bad
    // condition fails here, with nothing sent.
    ZELAN_RETURN_IF_ERROR(check_conditions("conditions", conditions));
    // The same basics feed the main and the child contract.
    const ContractBasics basics = context.basics(stop_sign);
    ZELAN_ASSIGN_OR_RETURN(ConditionContent main, F::main(basics, order, conditions));
    if (!tpsl) return TunnelRequest{"Subscribe", to_json(main), F::market(order)};
    // The kind code passed to the child is computed from the order and the conditions, not read
    // back from the built main contract.
    ZELAN_ASSIGN_OR_RETURN(ConditionContent child,
                           F::tpsl(basics, order, *tpsl, F::kind(order, conditions)));
    // multi_condition_object places the child under "sO_C" and the main contract under "sO_P".
    return TunnelRequest{"Subscribe2", multi_condition_object(main, child), F::market(order)};
  };
  return run_placing(client, kOperation, account, Validity{start_date, end_date}, check, build);
}

}  // namespace

Result<ConditionOrderResult> place_contract_order(SdkClient& client, const Account& account,
                                                  const std::string& start_date,
                                                  const std::string& end_date, StopSign stop_sign,
                                                  const ConditionOrder& order,
                                                  const std::vector<Condition>& conditions,
                                                  const std::optional<TPSLWrapper>& tpsl) {
  // Stock entry point: it only selects StockForm; all checks and building happen in place.
  return place<StockForm>(client, account, start_date, end_date, stop_sign, order, conditions,
                          tpsl);
}

Result<ConditionOrderResult> place_futopt_contract_order(
    SdkClient& client, const Account& account, const std::string& start_date,
    const std::string& end_date, StopSign stop_sign, const FutOptConditionOrder& order,
    const std::vector<Condition>& conditions, const std::optional<FutOptTPSLWrapper>& tpsl) {
  return place<FutOptForm>(client, account, start_date, end_date, stop_sign, order, conditions,
                           tpsl);
}

// Arguments arrive by value in the JavaScript method's order; the single condition is moved into a
// one-element list.
Result<ConditionOrderResult> single_condition(SdkClient& client, Account account,
                                              std::string start_date, std::string end_date,
                                              StopSign stop_sign, Condition condition,
                                              ConditionOrder order,
                                              std::optional<TPSLWrapper> tpsl) {
  return place_contract_order(client, account, start_date, end_date, stop_sign, order,
                              {std::move(condition)}, tpsl);
}

// Forwards the caller's list as it is; an empty list fails in the build step with ParamError
// "conditions".
Result<ConditionOrderResult> multi_condition(SdkClient& client, Account account,
                                             std::string start_date, std::string end_date,
                                             StopSign stop_sign, std::vector<Condition> conditions,
                                             ConditionOrder order,
                                             std::optional<TPSLWrapper> tpsl) {
  return place_contract_order(client, account, start_date, end_date, stop_sign, order,
                              conditions, tpsl);
}

// Futures counterpart of single_condition, going through FutOptForm.
Result<ConditionOrderResult> futopt_single_condition(SdkClient& client, Account account,
                                                     std::string start_date, std::string end_date,
                                                     StopSign stop_sign, Condition condition,
                                                     FutOptConditionOrder order,
                                                     std::optional<FutOptTPSLWrapper> tpsl) {
  return place_futopt_contract_order(client, account, start_date, end_date, stop_sign, order,
                                     {std::move(condition)}, tpsl);
}

// Futures counterpart of multi_condition; an empty list fails in the same way.
Result<ConditionOrderResult> futopt_multi_condition(
    SdkClient& client, Account account, std::string start_date, std::string end_date,
    StopSign stop_sign, std::vector<Condition> conditions, FutOptConditionOrder order,
    std::optional<FutOptTPSLWrapper> tpsl) {
  return place_futopt_contract_order(client, account, start_date, end_date, stop_sign, order,
                                     conditions, tpsl);
}

}  // namespace zelan::condition
