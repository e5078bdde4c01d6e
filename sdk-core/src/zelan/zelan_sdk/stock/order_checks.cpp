/*
 * Checks a stock order or an order change against local rules and returns the error of the first
 * rule that fails, or an ok status. check_order runs its rules in a fixed order: symbol, quantity
 * at least 1, quantity by market type, price by price type, then the side, validity and order-type
 * enumerations. So an order with an empty symbol and a bad price reports only the symbol. The
 * quantity and price helpers in the unnamed namespace serve both the order and the change checks,
 * and the user-defined text helpers forward to the shared text rules.
 */
#include "zelan/zelan_sdk/stock/order_checks.h"

#include <cstdint>

#include "zelan/zelan_sdk/user_def_text.h"

namespace zelan {
namespace {

using Kind = OrderCheckError::Kind;

// One board lot in shares; lot markets take only multiples of it.
constexpr std::int64_t kLot = 1000;
constexpr std::int64_t kOddLotMax = 999;
// The largest quantity a lot market takes, 499 lots.
constexpr std::int64_t kQuantityMax = 499000;

// Three ways to build an OrderCheckError: with neither text nor value, with the refused value, or
// with the refused text.
Status fail(Kind kind) { return OrderCheckError{kind, {}, 0}; }
Status fail_value(Kind kind, std::int64_t value) { return OrderCheckError{kind, {}, value}; }
Status fail_text(Kind kind, std::string text) { return OrderCheckError{kind, std::move(text), 0}; }

template <class E>
bool is_unknown(E value) {
  // E must have both an UnSupported and an UnDefined member; check_order applies this to the side,
  // the validity and the order type.
  return value == E::UnSupported || value == E::UnDefined;
}

bool is_odd_lot_market(MarketType market) {
  return market == MarketType::Odd || market == MarketType::IntradayOdd ||
         market == MarketType::EmgOdd;
}

Status check_odd_lot_quantity(std::int64_t quantity) {
  if (quantity > kOddLotMax) return fail_value(Kind::OddQuantityGreaterThan999Error, quantity);
  return ok_status();
}

Status check_lot_quantity(std::int64_t quantity) {
  // The unit rule runs before the maximum, so 500500 is reported as QuantityUnitError rather than
  // QuantityExceedMax.
  if (quantity % kLot != 0) return fail_value(Kind::QuantityUnitError, quantity);
  if (quantity > kQuantityMax) return fail_value(Kind::QuantityExceedMax, quantity);
  return ok_status();
}

Status check_order_quantity(MarketType market, std::int64_t quantity) {
  if (is_odd_lot_market(market)) return check_odd_lot_quantity(quantity);
  switch (market) {
    case MarketType::Emg:
      // The emerging market takes any quantity below one lot, so 500 passes, and above that only
      // whole lots within the maximum, so 1500 fails.
      if (quantity < kLot) return ok_status();
      return check_lot_quantity(quantity);
    case MarketType::Common:
    case MarketType::Fixing:
      return check_lot_quantity(quantity);
    default:
      // Odd-lot markets have already returned above, so any market type not listed here is
      // refused.
      return fail(Kind::UnsupportedUndefinedError);
  }
}

Status check_order_price(PriceType price_type, const std::optional<std::string>& price) {
  switch (price_type) {
    case PriceType::Limit:
      // A limit order needs a price text, and that text must then pass check_price_text; every
      // other price type must come without one.
      if (!price) return fail(Kind::NoPriceError);
      return check_price_text(*price);
    case PriceType::Market:
    case PriceType::LimitUp:
    case PriceType::LimitDown:
    case PriceType::Reference:
      if (price) return fail(Kind::HavePriceError);
      return ok_status();
    default:
      return fail(Kind::UnsupportedUndefinedError);
  }
}

}  // namespace

Status check_price_text(std::string_view price) {
  int digits = 0;
  int points = 0;
  for (char c : price) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return fail_text(Kind::PriceFormatError, std::string(price));
    }
  }
  // After the loop every character is a digit or a point. "." has no digit and "1.2.3" has two
  // points, so both fail here.
  if (digits == 0 || points > 1) return fail_text(Kind::PriceFormatError, std::string(price));
  return ok_status();
}

Status check_order(const Order& order) {
  if (order.stock_no.empty()) return fail_text(Kind::FieldEmptyError, "stock_no");
  // Zero and negative quantities stop here, before the per-market rules run.
  if (order.quantity < 1) return fail_value(Kind::QuantityLessThan1Error, order.quantity);
  ZELAN_RETURN_IF_ERROR(check_order_quantity(order.market_type, order.quantity));
  ZELAN_RETURN_IF_ERROR(check_order_price(order.price_type, order.price));
  if (is_unknown(order.buy_sell) || is_unknown(order.time_in_force) ||
      is_unknown(order.order_type)) {
    return fail(Kind::UnsupportedUndefinedError);
  }
  return ok_status();
}

Status check_modify_price(const ModifyPrice& change) {
  if (!change.new_price) {
    // With no new price, only a change to LimitUp, LimitDown or Reference passes. A change to
    // Limit lacks its price, and a change to Market has its own error.
    if (!change.new_price_type) return fail(Kind::ModifyPriceParamError);
    switch (*change.new_price_type) {
      case PriceType::Limit:
        return fail(Kind::NoPriceError);
      case PriceType::Market:
        return fail(Kind::ModifyPricePriceFlagOtherChangeToMarketError);
      case PriceType::LimitUp:
      case PriceType::LimitDown:
      case PriceType::Reference:
        return ok_status();
      default:
        return fail(Kind::UnsupportedUndefinedError);
    }
  }
  // A new price with no new price type is accepted without checking its text.
  if (!change.new_price_type) return ok_status();
  switch (*change.new_price_type) {
    case PriceType::Limit:
      // A change from Market to Limit is refused even when the price text is valid.
      if (change.price_type == PriceType::Market) {
        return fail(Kind::ModifyPricePriceFlagMarketChangeToOtherError);
      }
      return check_price_text(*change.new_price);
    case PriceType::Market:
    case PriceType::LimitUp:
    case PriceType::LimitDown:
    case PriceType::Reference:
      return fail(Kind::HavePriceError);
    default:
      return fail(Kind::UnsupportedUndefinedError);
  }
}

Status check_modify_quantity(const ModifyQuantity& change) {
  const std::int64_t quantity = change.new_quantity;
  // Unlike check_order, a quantity of 0 passes here.
  if (quantity < 0) return fail_value(Kind::QuantityLessThan0Error, quantity);
  if (is_odd_lot_market(change.market_type)) return check_odd_lot_quantity(quantity);
  if (change.market_type == MarketType::Emg) {
    // On the emerging market 999 and 2000 pass, while 1500 is refused.
    if (quantity < kLot || quantity % kLot == 0) return ok_status();
    return fail_value(Kind::OddQuantityGreaterThan999Error, quantity);
  }
  // Every other market takes only whole lots, and no upper limit is checked here.
  if (quantity % kLot != 0) return fail_value(Kind::QuantityUnitError, quantity);
  return ok_status();
}

std::optional<std::string> clear_invalid_order_user_def(Order& order) {
  return clear_invalid_user_def(order.user_def);
}

std::optional<std::string> truncate_order_user_def(Order& order) {
  return truncate_user_def(order.user_def);
}

}  // namespace zelan
