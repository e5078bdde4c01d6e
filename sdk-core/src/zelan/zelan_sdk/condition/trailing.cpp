#include "zelan/zelan_sdk/condition/trailing.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>

#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/condition_text.h"
#include "zelan/zelan_sdk/condition/contents.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/decimals.h"
#include "zelan/zelan_sdk/condition/tunnel.h"

namespace zelan::condition {
namespace {

constexpr std::string_view kTag = "trail_profit_order";
constexpr std::int64_t kLot = 1000;

template <class E>
bool is_unknown(E value) {
  return value == E::UnSupported || value == E::UnDefined;
}

Status check_whole_lots(std::int64_t quantity) {
  using Kind = OrderCheckError::Kind;
  if (quantity < 1) return OrderCheckError{Kind::QuantityLessThan1Error, {}, quantity};
  if (quantity % kLot != 0) return OrderCheckError{Kind::QuantityUnitError, {}, quantity};
  return ok_status();
}

// The percentage times 100, refused outside the signed 32-bit range.
Result<std::int32_t> percentage_hundredfold(std::int64_t percentage) {
  ZELAN_ASSIGN_OR_RETURN(std::int32_t narrow, within_32_bits(percentage, "percentage"));
  return within_32_bits(std::int64_t{narrow} * 100, "percentage");
}

// The order as a board-lot conditional order: the content codes of the
// side, time in force, order type and price type.
ConditionOrder as_condition_order(const TrailOrder& order) {
  ConditionOrder o;
  o.buy_sell = order.buy_sell;
  o.symbol = order.symbol;
  o.price = order.price;
  o.quantity = order.quantity;
  o.market_type = ConditionMarketType::Common;
  o.price_type = order.price_type;
  o.time_in_force = order.time_in_force;
  o.order_type = order.order_type;
  return o;
}

Result<OrderContent> trail_content(const TrailOrder& order, std::int32_t diff,
                                   const Account& account, const PersonalInfo& personal) {
  ZELAN_ASSIGN_OR_RETURN(OrderContent c, build_stock_order_content(as_condition_order(order)));
  c.price = 0;  // the base price travels in the trigger text alone
  c.offsetType = "2";
  c.diff = order.price_type == ConditionPriceType::Market ? std::nullopt
                                                          : std::optional<std::int32_t>(diff);
  c.dayTradeID.reset();
  fill_contract_account(c, account, personal);
  return c;
}

}  // namespace

Result<ConditionOrderResult> trail_profit_order(SdkClient& client, const Account& account,
                                                const std::string& start_date,
                                                const std::string& end_date, StopSign stop_sign,
                                                const TrailOrder& order) {
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_account(client, account, AccountKind::Stock));
  ZELAN_RETURN_IF_ERROR(check_permission(client, Scope::StockTrading));
  ZELAN_RETURN_IF_ERROR(check_condition_price(order.price));
  if (is_unknown(order.buy_sell) || is_unknown(order.time_in_force)) {
    return ContractError{ContractError::Kind::UnsupportedUndefinedError, {}, {}};
  }
  ZELAN_RETURN_IF_ERROR(check_whole_lots(order.quantity));
  ZELAN_ASSIGN_OR_RETURN(std::int32_t percentage, percentage_hundredfold(order.percentage));
  ZELAN_ASSIGN_OR_RETURN(std::int32_t diff, within_32_bits(order.diff, "diff"));
  ZELAN_RETURN_IF_ERROR(check_text_piece("symbol", order.symbol));
  ZELAN_ASSIGN_OR_RETURN(std::string start, normalize_date_text(start_date));
  ZELAN_ASSIGN_OR_RETURN(std::string end, check_end_date_window(end_date, kConditionWindowDays,
                                                                kConditionWindowName));
  const auto price = hundredths_truncated(order.price);
  if (!price) return OrderCheckError{OrderCheckError::Kind::PriceFormatError, order.price, 0};
  const PersonalInfo personal = client.personal_info.value_or(PersonalInfo{});

  const ContractBasics basics{std::move(start), std::move(end), stop_sign, account, personal};
  ConditionContent contract = empty_contract(basics, "1308", "0");
  contract.sc1 = fmt::format("A,{},MP,{}?{},{}", order.symbol, *price, percentage,
                             to_wire(order.direction));
  ZELAN_ASSIGN_OR_RETURN(contract.si1, trail_content(order, diff, account, personal));
  const TunnelCall call{.tag = kTag, .method = methods::kConditionSet, .side = Side::Stock,
                        .webapi = "Subscribe"};
  return place_through_tunnel(client, call, to_json(contract));
}

}  // namespace zelan::condition
