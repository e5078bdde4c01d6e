/*
 * Builds and places a futures and options trailing-profit order. check_futopt_trail_order runs
 * every check on the order alone, and nothing is sent before all checks pass.
 * futopt_trail_condition_text and futopt_trail_content turn a checked order into the "sc1" text
 * and the "si1" content. futopt_trail_profit hands the check and a build of both to run_placing.
 * The conversions (gateway symbol, hundredths price, hundredfold ticks, 32-bit diff) run again in
 * the build, which returns their errors instead of assuming they pass.
 */
#include "zelan/zelan_sdk/condition/futopt_trailing.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <utility>

#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/condition_text.h"
#include "zelan/zelan_sdk/condition/contents.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/decimals.h"
#include "zelan/zelan_sdk/condition/entry.h"
#include "zelan/zelan_sdk/futopt/symbols.h"

namespace zelan::condition {
namespace {

// Sent as the contract's kind code by futopt_trail_profit; the trailing queries send the same code
// for the futures side.
constexpr std::string_view kTrailKind = "2305";

using Kind = OrderCheckError::Kind;

// Shared by the side and time-in-force checks; it works for any enum that has both an UnSupported
// and an UnDefined member.
template <class E>
bool is_unknown(E value) {
  return value == E::UnSupported || value == E::UnDefined;
}

// These three price types are refused for the placed order with WrongTPSLPriceType; every other
// price type passes this check.
bool is_unbounded_price_type(FutOptConditionPriceType type) {
  return type == FutOptConditionPriceType::Market || type == FutOptConditionPriceType::LimitUp ||
         type == FutOptConditionPriceType::LimitDown;
}

// The base price in hundredths rounded half to even ("12.355" gives
// 1236): a decimal text of digits and one point, any number of decimals.
Result<std::string> base_price_hundredths(const std::string& price) {
  // On a malformed text the error carries the text itself, so the caller sees exactly what was
  // rejected.
  auto hundredths = hundredths_half_even(price);
  if (!hundredths) return OrderCheckError{Kind::PriceFormatError, price, 0};
  return std::move(*hundredths);
}

// The tick distance times 100: at least one tick, the product within the
// signed 32-bit range (ParamError "tick_num").
Result<std::int32_t> tick_hundredfold(std::int64_t tick_num) {
  // Example: tick_num 5 gives 500, the number written after "?" in the condition text; tick_num 0
  // fails.
  return hundredfold_within_32_bits(tick_num, "tick_num");
}

// The placed order as a day-market futures conditional order, for the
// content codes of its side, time in force, order and price types.
FutOptConditionOrder as_condition_order(const FutOptTrailOrder& order) {
  // The market type is fixed to Future whatever the symbol, so the content codes come out as for
  // the day futures market; fields the trailing order lacks keep their defaults.
  FutOptConditionOrder o;
  o.market_type = FutOptConditionMarketType::Future;
  o.buy_sell = order.buy_sell;
  o.symbol = order.symbol;
  o.price_type = order.price_type;
  o.price = order.price;
  o.lot = order.lot;
  o.time_in_force = order.time_in_force;
  o.order_type = order.order_type;
  return o;
}

}  // namespace

Status check_futopt_trail_order(const FutOptTrailOrder& order) {
  // The order of these steps decides which error is returned when several fields are bad: base
  // price, price type, side and time in force, lot, ticks, diff, then the symbol's characters
  // before its gateway form. Only the errors of the converters are used here; their values are
  // discarded.
  ZELAN_RETURN_IF_ERROR(base_price_hundredths(order.price));
  if (is_unbounded_price_type(order.price_type)) {
    return ContractError{ContractError::Kind::WrongTPSLPriceType, {}, {}};
  }
  if (is_unknown(order.buy_sell) || is_unknown(order.time_in_force)) {
    return OrderCheckError{Kind::UnsupportedUndefinedError, {}, 0};
  }
  ZELAN_RETURN_IF_ERROR(check_at_least_one(order.lot));
  ZELAN_RETURN_IF_ERROR(tick_hundredfold(order.tick_num));
  ZELAN_RETURN_IF_ERROR(within_32_bits(order.diff, "diff"));
  ZELAN_RETURN_IF_ERROR(check_symbol_piece(order.symbol));
  ZELAN_RETURN_IF_ERROR(futopt::to_gateway_futopt_symbol(order.symbol));
  return ok_status();
}

Result<std::string> futopt_trail_condition_text(const FutOptTrailOrder& order) {
  // The symbol converts first, so a bad symbol fails before the price. Example: price "12.355" and
  // tick_num 5 give "B,{gateway symbol},MP,1236?500," followed by the direction code.
  ZELAN_ASSIGN_OR_RETURN(std::string symbol, futopt::to_gateway_futopt_symbol(order.symbol));
  ZELAN_ASSIGN_OR_RETURN(std::string price, base_price_hundredths(order.price));
  ZELAN_ASSIGN_OR_RETURN(std::int32_t ticks, tick_hundredfold(order.tick_num));
  return fmt::format("B,{},MP,{}?{},{}", symbol, price, ticks,
                     futopt_direction_code(order.direction));
}

Result<OrderContent> futopt_trail_content(const FutOptTrailOrder& order, const Account& account,
                                          const PersonalInfo& personal) {
  // The base price travels in the condition text alone: "price" 0.
  ZELAN_ASSIGN_OR_RETURN(OrderContent c,
                         build_unpriced_futopt_content(as_condition_order(order)));
  // After the shared builder, ticketID is replaced by the gateway symbol, and offsetType,
  // leadingCode, orderKind and dayTradeID are forced to the trailing order's fixed values,
  // whatever the builder set.
  ZELAN_ASSIGN_OR_RETURN(c.ticketID, futopt::to_gateway_futopt_symbol(order.symbol));
  c.offsetType = "2";
  // The diff goes through the same range check as in the check step; an out-of-range value is an
  // error, never narrowed by a cast.
  ZELAN_ASSIGN_OR_RETURN(c.diff, within_32_bits(order.diff, "diff"));
  c.leadingCode = "01";
  c.orderKind = "";
  c.dayTradeID.reset();
  // Runs only after every step that can fail has passed.
  fill_contract_account(c, account, personal);
  return c;
}

Result<ConditionOrderResult> futopt_trail_profit(SdkClient& client, Account account,
                                                 std::string start_date, std::string end_date,
                                                 StopSign stop_sign, FutOptTrailOrder order) {
  // Built once, under the log tag "trail_profit_order" on the FutOpt side.
  static constexpr Operation<Json> kOperation =
      placing_operation("trail_profit_order", Side::FutOpt);
  // Both lambdas capture the arguments by reference and are used only inside run_placing during
  // this call.
  auto check = [&] { return check_futopt_trail_order(order); };
  auto build = [&](const EntryContext& context) -> Result<TunnelRequest> {
    // Level "0" with the trailing kind code; the basics come from the entry context with the
    // caller's stop sign. The request names no market for the tunnel.
    ConditionContent contract = empty_contract(context.basics(stop_sign), kTrailKind, "0");
    ZELAN_ASSIGN_OR_RETURN(contract.sc1, futopt_trail_condition_text(order));
    ZELAN_ASSIGN_OR_RETURN(contract.si1, futopt_trail_content(order, account, context.personal));
    return TunnelRequest{"Subscribe", to_json(contract), std::nullopt};
  };
  return run_placing(client, kOperation, account, Validity{start_date, end_date}, check, build);
}

}  // namespace zelan::condition
