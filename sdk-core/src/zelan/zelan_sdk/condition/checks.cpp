/*
 * Refuses malformed conditional-order inputs before anything is built. Each public check returns
 * the first OrderCheckError or ContractError it meets. The order checks chain the smaller
 * quantity, price and enum checks in a fixed order, so the error reported for a given order is
 * predictable. Dates are parsed with base/dates and handed back slashed, and the 32-bit helpers
 * guard numbers that travel narrower than they arrive.
 */
#include "zelan/zelan_sdk/condition/checks.h"

#include <limits>
#include <string>

#include "zelan/zelan_sdk/stock/order_checks.h"

namespace zelan::condition {
namespace {

using Kind = OrderCheckError::Kind;

// Errors that carry a text (a field name or the price) leave the number 0; fail_value carries the
// number and no text.
Status fail(Kind kind, std::string text = {}) { return OrderCheckError{kind, std::move(text), 0}; }
Status fail_value(Kind kind, std::int64_t value) { return OrderCheckError{kind, {}, value}; }

template <class E>
bool is_unknown(E value) {
  return value == E::UnSupported || value == E::UnDefined;
}

// Common and Fixing take whole board lots: 1500 fails with QuantityUnitError, and 500000 passes
// the unit test but fails with QuantityExceedMax. Every other market takes odd lots, so 1000 fails
// there. Quantities below 1 are refused earlier by check_at_least_one.
Status check_quantity(ConditionMarketType market, std::int64_t quantity) {
  if (market == ConditionMarketType::Common || market == ConditionMarketType::Fixing) {
    if (quantity % 1000 != 0) return fail_value(Kind::QuantityUnitError, quantity);
    if (quantity > 499000) return fail_value(Kind::QuantityExceedMax, quantity);
  } else if (quantity >= 1000) {
    return fail_value(Kind::OddQuantityGreaterThan999Error, quantity);
  }
  return ok_status();
}

// A price exactly for Limit orders, whose text passes `check_text`.
Status check_price_presence(bool is_limit, const std::optional<std::string>& price,
                            Status (*check_text)(std::string_view)) {
  // A non-Limit order given a price is refused with HavePriceError instead of having the price
  // ignored.
  if (!is_limit) return price ? fail(Kind::HavePriceError) : ok_status();
  if (!price) return fail(Kind::NoPriceError);
  return check_text(*price);
}

}  // namespace

Status check_condition_price(std::string_view price) {
  ZELAN_RETURN_IF_ERROR(check_price_text(price));
  // Counts the digits after the point: in "12.345" the point is at 2, so 6 - 2 - 1 = 3 digits and
  // PriceFormatError; "12.34" leaves 2 and passes.
  const auto point = price.find('.');
  if (point != std::string_view::npos && price.size() - point - 1 > 2) {
    return fail(Kind::PriceFormatError, std::string(price));
  }
  return ok_status();
}

Status check_condition_order(const ConditionOrder& order) {
  if (order.symbol.empty()) return fail(Kind::FieldEmptyError, "stock_no");
  ZELAN_RETURN_IF_ERROR(check_at_least_one(order.quantity));
  ZELAN_RETURN_IF_ERROR(check_quantity(order.market_type, order.quantity));
  ZELAN_RETURN_IF_ERROR(check_price_presence(order.price_type == ConditionPriceType::Limit,
                                             order.price, &check_condition_price));
  // Checked last, so a bad quantity or price is reported ahead of an unknown side or time in
  // force.
  if (is_unknown(order.buy_sell) || is_unknown(order.time_in_force)) {
    return fail(Kind::UnsupportedUndefinedError);
  }
  return ok_status();
}

Status check_futopt_condition_order(const FutOptConditionOrder& order) {
  if (order.symbol.empty()) return fail(Kind::FieldEmptyError, "symbol");
  if (order.lot) ZELAN_RETURN_IF_ERROR(check_at_least_one(*order.lot));
  return check_price_presence(order.price_type == FutOptConditionPriceType::Limit, order.price,
                              &check_price_text);
}

Result<std::string> normalize_date_text(std::string_view text) {
  auto date = dates::parse_date(text);
  if (!date) return ContractError{ContractError::Kind::DateFormatError, {}, {}};
  return dates::slashed_text(*date);
}

Result<std::string> check_end_date_window(std::string_view text, int days, std::string_view name,
                                          dates::Instant now) {
  auto date = dates::parse_date(text);
  if (!date) return ContractError{ContractError::Kind::DateFormatError, {}, {}};
  const dates::Date today = dates::utc_date(now);
  // ahead counts whole days from today's UTC date. With days 90, today (0) and today plus 90 both
  // pass, while today plus 91 or yesterday (-1) give DateOutOfRangeError.
  const int ahead = dates::days_between(today, *date);
  if (ahead < 0 || ahead > days) {
    return ContractError{ContractError::Kind::DateOutOfRangeError, std::string(name),
                         std::to_string(days)};
  }
  return dates::slashed_text(*date);
}

Result<std::string> check_end_date_window(std::string_view text, int days,
                                          std::string_view name) {
  return check_end_date_window(text, days, name, dates::now());
}

Status check_at_least_one(std::int64_t quantity) {
  return quantity < 1 ? fail_value(Kind::QuantityLessThan1Error, quantity) : ok_status();
}

Status check_param_at_least_one(std::int64_t value, const char* field) {
  return value < 1 ? fail(Kind::ParamError, field) : ok_status();
}

Status check_whole_lots(std::int64_t quantity) {
  ZELAN_RETURN_IF_ERROR(check_at_least_one(quantity));
  if (quantity % 1000 != 0) return fail_value(Kind::QuantityUnitError, quantity);
  return ok_status();
}

Status check_split_numbers(const SplitDescription& split) {
  ZELAN_RETURN_IF_ERROR(check_param_at_least_one(split.interval, "interval"));
  ZELAN_RETURN_IF_ERROR(check_at_least_one(split.singleQuantity));
  if (split.totalQuantity) ZELAN_RETURN_IF_ERROR(check_at_least_one(*split.totalQuantity));
  return ok_status();
}

Result<std::int32_t> hundredfold_within_32_bits(std::int64_t value, const char* field) {
  ZELAN_RETURN_IF_ERROR(check_param_at_least_one(value, field));
  ZELAN_ASSIGN_OR_RETURN(const std::int32_t narrow, within_32_bits(value, field));
  // The count is narrowed first, so at most 2147483647 times 100 is computed in 64 bits. 30000000
  // gives 3000000000, which is beyond the 32-bit maximum, so the result is ParamError naming the
  // field.
  return within_32_bits(std::int64_t{narrow} * 100, field);
}

Result<std::int32_t> within_32_bits(std::int64_t value, const char* field) {
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return OrderCheckError{OrderCheckError::Kind::ParamError, field, 0};
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace zelan::condition
