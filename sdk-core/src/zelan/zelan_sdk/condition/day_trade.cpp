/*
 * Builds and places a stock day-trade conditional order as one "SubscribeDT" tunnel request.
 * condition_daytrade hands run_placing two lambdas: `check` validates the request inside the
 * preamble, and `build` assembles the contracts once the preamble has passed. The contracts are
 * the opening, an optional take-profit/stop-loss pair, a close at the day-trade end time and an
 * optional final close, each placed under its own key in one JSON body. close_contract derives
 * both closes from the filled opening content. single_condition_day_trade and
 * multi_condition_day_trade only package their arguments and call condition_daytrade.
 */
#include "zelan/zelan_sdk/condition/day_trade.h"

#include <utility>

#include "base/json.h"
#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/condition_text.h"
#include "zelan/zelan_sdk/condition/contents.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/tpsl.h"
#include "zelan/zelan_sdk/condition/entry.h"

namespace zelan::condition {
namespace {

// Passed as the kind of every contract built in this file: the opening, the pair and both closes.
constexpr std::string_view kKind = "1309";
// The TIME trigger value of the final close, turned into a condition by time_condition.
constexpr std::string_view kFinalCloseTime = "134000";

// The "TIME" condition that fires at `time`.
Condition time_condition(std::string time) {
  // A scheduled TIME condition with GreaterThanOrEqual, so it holds once the clock reaches `time`.
  return Condition{TradingType::Scheduled, "TIME", TriggerContent::Time, std::move(time),
                   Operator::GreaterThanOrEqual};
}

// A closing contract: the close of `opening` at `time`, on `level`.
Result<ConditionContent> close_contract(const std::string& today, const Account& account,
                                        const PersonalInfo& personal, const OrderContent& opening,
                                        const DayTradeOrder& request, std::string time,
                                        std::string_view level, bool final) {
  // The close is derived from the opening content, the day-trade settings and the order's buy/sell
  // and order type. A failure here returns before any contract is made.
  ZELAN_ASSIGN_OR_RETURN(OrderContent close,
                         build_day_trade_close_content(opening, request.day_trade,
                                                       request.order.buy_sell,
                                                       request.order.order_type));
  // The final close overrides the price the builder set with priceMark "A" and price 0.
  if (final) {
    close.priceMark = "A";
    close.price = 0;
  }
  // Closing contracts always use StopSign::Full and today as both dates. request.stop_sign reaches
  // only the opening and the pair.
  const ContractBasics basics{today, today, StopSign::Full, account, personal};
  ConditionContent c = empty_contract(basics, kKind, level);
  // The close's trigger is a single TIME condition, formatted for the order's market type.
  ZELAN_ASSIGN_OR_RETURN(std::string text, format_condition_text(time_condition(std::move(time)),
                                                                 request.order.market_type));
  c.sc1 = std::move(text);
  c.si1 = std::move(close);
  return c;
}

}  // namespace

Result<ConditionOrderResult> condition_daytrade(SdkClient& client, const Account& account,
                                                const DayTradeOrder& request) {
  static constexpr Operation<Json> kOperation =
      placing_operation("condition_daytrade", Side::Stock);
  // Checks run in this order, and the first failing one decides: the order, the conditions, then
  // the end-time text.
  auto check = [&]() -> Status {
    ZELAN_RETURN_IF_ERROR(check_condition_order(request.order));
    ZELAN_RETURN_IF_ERROR(check_conditions("conditions", request.conditions));
    return check_text_piece("dayTradeEndTime", request.day_trade.day_trade_end_time);
  };
  auto build = [&](const EntryContext& context) -> Result<TunnelRequest> {
    // One date, taken from context.now, serves as start and end of every contract, because no
    // Validity is given and context's dates stay empty.
    const std::string today = dates::slashed_text(dates::gateway_date(context.now));
    const PersonalInfo& personal = context.personal;
    ZELAN_ASSIGN_OR_RETURN(OrderContent opening, build_stock_order_content(request.order));
    // The account is filled in before close_contract reads `opening`, so both closes start from
    // the filled content.
    fill_contract_account(opening, account, personal);
    const ContractBasics basics{today, today, request.stop_sign, account, personal};
    // Level "0" marks the opening; the pair, close and final close use "1" (inside
    // build_contract_order), "2" and "3".
    ConditionContent open = empty_contract(basics, kKind, "0");
    open.endTime = request.end_time;
    open.autoCancelMark = request.day_trade.auto_cancel ? "Y" : "N";
    // All conditions go into one joined text, each formatted for the order's market type.
    ZELAN_ASSIGN_OR_RETURN(std::string texts,
                           joined_condition_texts(request.conditions, request.order.market_type));
    open.sc1 = std::move(texts);
    // Copied, not moved, because both close_contract calls below still read `opening`.
    open.si1 = opening;

    Json body = Json::object();
    // The wrapper is checked and converted only when present, and its pair uses basics with the
    // caller's stop sign.
    if (request.tpsl) {
      ZELAN_RETURN_IF_ERROR(check_tpsl_wrapper(*request.tpsl));
      ZELAN_ASSIGN_OR_RETURN(TpslContent tpsl, tpsl_wrapper_to_content(*request.tpsl));
      ZELAN_ASSIGN_OR_RETURN(ConditionContent pair,
                             build_contract_order(basics, request.order, tpsl, kKind));
      body["sO_C"] = to_json(pair);
    }
    // The regular close fires at the caller's day-trade end time.
    ZELAN_ASSIGN_OR_RETURN(ConditionContent close,
                           close_contract(today, account, personal, opening, request,
                                          request.day_trade.day_trade_end_time, "2", false));
    body["sO_DT"] = to_json(close);
    // The final close is added only when asked for, and the key "sO_DTF" is absent otherwise.
    if (request.final_close) {
      ZELAN_ASSIGN_OR_RETURN(ConditionContent final_close,
                             close_contract(today, account, personal, opening, request,
                                            std::string(kFinalCloseTime), "3", true));
      body["sO_DTF"] = to_json(final_close);
    }
    body["sO_P"] = to_json(open);
    // The third member is left empty, whereas the futures time slice passes its order's market
    // type there.
    return TunnelRequest{"SubscribeDT", std::move(body), std::nullopt};
  };
  // With no Validity, run_placing skips the date checks, and build dates every contract itself.
  return run_placing(client, kOperation, account, std::nullopt, check, build);
}

// Wraps the one condition into a one-element vector and defers to the multi-condition form.
Result<ConditionOrderResult> single_condition_day_trade(
    SdkClient& client, Account account, StopSign stop_sign, std::string end_time,
    Condition condition, ConditionOrder order, ConditionDayTrade day_trade,
    std::optional<TPSLWrapper> tpsl, bool final_close) {
  std::vector<Condition> conditions;
  conditions.push_back(std::move(condition));
  return multi_condition_day_trade(client, std::move(account), stop_sign, std::move(end_time),
                                   std::move(conditions), std::move(order), std::move(day_trade),
                                   std::move(tpsl), final_close);
}

Result<ConditionOrderResult> multi_condition_day_trade(
    SdkClient& client, Account account, StopSign stop_sign, std::string end_time,
    std::vector<Condition> conditions, ConditionOrder order, ConditionDayTrade day_trade,
    std::optional<TPSLWrapper> tpsl, bool final_close) {
  // Members follow DayTradeOrder's declaration order, which aggregate initialisation requires.
  const DayTradeOrder request{stop_sign,        std::move(end_time), std::move(conditions),
                              std::move(order), std::move(day_trade), std::move(tpsl),
                              final_close};
  return condition_daytrade(client, account, request);
}

}  // namespace zelan::condition
