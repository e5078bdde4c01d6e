/*
 * Places a stock trailing-profit order. The check lambda validates the price, the side and time in
 * force, the lots, the percentage, the diff and the symbol. The build lambda turns the price into
 * hundredths and the percentage into its hundredfold, and writes the trigger text into sc1. It
 * fills si1 with content built from a conditional-order view of the TrailOrder. The percentage and
 * diff are recomputed in the build through the same checked helpers, so the build never uses an
 * unchecked value.
 */
#include "zelan/zelan_sdk/condition/trailing.h"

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

namespace zelan::condition {
namespace {

template <class E>
bool is_unknown(E value) {
  // Either sentinel counts as unknown; every other enum value passes.
  return value == E::UnSupported || value == E::UnDefined;
}

// The percentage times 100: at least one percent, the product within the
// signed 32-bit range (ParamError "percentage").
Result<std::int32_t> percentage_hundredfold(std::int64_t percentage) {
  // For example, 5 gives 500, while 0 fails.
  return hundredfold_within_32_bits(percentage, "percentage");
}

// The order as a board-lot conditional order: the content codes of the
// side, time in force, order type and price type.
ConditionOrder as_condition_order(const TrailOrder& order) {
  ConditionOrder o;
  o.buy_sell = order.buy_sell;
  o.symbol = order.symbol;
  o.price = order.price;
  o.quantity = order.quantity;
  // Fixed to Common whatever the input, so the content is always built as a board-lot order.
  o.market_type = ConditionMarketType::Common;
  o.price_type = order.price_type;
  o.time_in_force = order.time_in_force;
  o.order_type = order.order_type;
  return o;
}

// The content: price 0 whatever the base price (which travels in the
// trigger text alone and need not fit the content's 32-bit hundredths).
Result<OrderContent> trail_content(const TrailOrder& order, std::int32_t diff,
                                   const Account& account, const PersonalInfo& personal) {
  ZELAN_ASSIGN_OR_RETURN(OrderContent c, build_unpriced_stock_content(as_condition_order(order)));
  c.offsetType = "2";
  // A Market order carries no diff; every other price type carries the checked diff.
  c.diff = order.price_type == ConditionPriceType::Market ? std::nullopt
                                                          : std::optional<std::int32_t>(diff);
  // Cleared whatever the content builder set.
  c.dayTradeID.reset();
  // The account fields are written after the builder, using the personal data from the entry
  // context.
  fill_contract_account(c, account, personal);
  return c;
}

}  // namespace

Result<ConditionOrderResult> trail_profit_order(SdkClient& client, const Account& account,
                                                const std::string& start_date,
                                                const std::string& end_date, StopSign stop_sign,
                                                const TrailOrder& order) {
  static constexpr Operation<Json> kOperation =
      placing_operation("trail_profit_order", Side::Stock);
  auto check = [&]() -> Status {
    ZELAN_RETURN_IF_ERROR(check_condition_price(order.price));
    // Both fields fail with one error kind and no text, so the error does not say which field was
    // unknown.
    if (is_unknown(order.buy_sell) || is_unknown(order.time_in_force)) {
      return ContractError{ContractError::Kind::UnsupportedUndefinedError, {}, {}};
    }
    ZELAN_RETURN_IF_ERROR(check_whole_lots(order.quantity));
    ZELAN_RETURN_IF_ERROR(percentage_hundredfold(order.percentage));
    ZELAN_RETURN_IF_ERROR(within_32_bits(order.diff, "diff"));
    return check_symbol_piece(order.symbol);
  };
  auto build = [&](const EntryContext& context) -> Result<TunnelRequest> {
    // check_condition_price has already allowed at most two decimals, so truncating to hundredths
    // loses nothing. For example, "12.5" becomes 1250.
    const auto price = hundredths_truncated(order.price);
    if (!price) return OrderCheckError{OrderCheckError::Kind::PriceFormatError, order.price, 0};
    ZELAN_ASSIGN_OR_RETURN(std::int32_t percentage, percentage_hundredfold(order.percentage));
    ZELAN_ASSIGN_OR_RETURN(std::int32_t diff, within_32_bits(order.diff, "diff"));
    // Kind 1308 at level 0; sc1 and si1 are filled below.
    ConditionContent contract = empty_contract(context.basics(stop_sign), "1308", "0");
    // For example, symbol ABC, price 1250, percentage 500 and direction U give
    // "A,ABC,MP,1250?500,U".
    contract.sc1 = fmt::format("A,{},MP,{}?{},{}", order.symbol, *price, percentage,
                               to_wire(order.direction));
    ZELAN_ASSIGN_OR_RETURN(contract.si1, trail_content(order, diff, account, context.personal));
    return TunnelRequest{"Subscribe", to_json(contract), std::nullopt};
  };
  // Default Validity, which is the standard window rather than the time-slice one.
  return run_placing(client, kOperation, account, Validity{start_date, end_date}, check, build);
}

}  // namespace zelan::condition
