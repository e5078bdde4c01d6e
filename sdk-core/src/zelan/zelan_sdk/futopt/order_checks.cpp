/*
 * Holds the rules a futures or options order must pass before it is sent, and completes a decoded
 * wire order from the session's symbol maps. Each check returns at its first failing rule.
 * scale_futopt_price picks the completion by market type: futures legs get their gateway product,
 * and option legs get a strike text from strike_text. Each completion holds one guarded map's
 * mutex for the whole order, so both legs are read under the same lock. strike_text writes the
 * exact decimal quotient when it exists and otherwise falls back to a single-precision value.
 */
#include "zelan/zelan_sdk/futopt/order_checks.h"

#include <charconv>
#include <cstdint>
#include <mutex>
#include <numeric>

#include "zelan/zelan_sdk/user_def_text.h"

namespace zelan::futopt {
namespace {

using Kind = OrderCheckError::Kind;

// Used for rules whose error carries no text and a number of 0.
Status fail(Kind kind) { return OrderCheckError{kind, {}, 0}; }

Status price_format_error(std::string_view price) {
  return OrderCheckError{Kind::PriceFormatError, std::string(price), 0};
}

Error symbol_name_error() { return Error(SymbolError{SymbolError::Kind::SymbolNameError, {}}); }

// Returns a pointer into the map itself, so the caller must keep the guarded mutex held for as
// long as it reads the result.
template <class V>
const V* find_in(const GuardedMap<V>& guarded, const std::string& key) {
  const auto it = guarded.map.find(key);
  return it == guarded.map.end() ? nullptr : &it->second;
}

// The gateway product of each leg of a futures order.
Status map_future_products(const SymbolMaps& maps, FutOptWireOrder& order) {
  const auto& guarded = maps.future_symb_by_txsy;
  std::lock_guard lock(guarded.mutex);
  const std::string* product = find_in(guarded, order.symb);
  // A missing first leg leaves the order untouched. A missing second leg returns after the first
  // leg's symb has already been replaced.
  if (product == nullptr) return symbol_name_error();
  order.symb = *product;
  if (order.sesy) {
    const std::string* product2 = find_in(guarded, *order.sesy);
    if (product2 == nullptr) return symbol_name_error();
    order.sesy = *product2;
  }
  return ok_status();
}

// The strike text of each leg of an options order.
Status set_option_strikes(const SymbolMaps& maps, FutOptWireOrder& order) {
  const auto& guarded = maps.option_sptp_by_symb;
  std::lock_guard lock(guarded.mutex);
  const std::int32_t* scale = find_in(guarded, order.symb);
  if (scale == nullptr) return symbol_name_error();
  // strike_text gives nothing for a scale of 0 or below, so such a scale is refused the same way
  // as a missing product.
  order.stpr = strike_text(order.strike, *scale);
  if (!order.stpr) return symbol_name_error();
  if (order.sesy) {
    const std::int32_t* scale2 = find_in(guarded, *order.sesy);
    if (scale2 == nullptr) return symbol_name_error();
    order.sesp = strike_text(order.strike_leg2, *scale2);
    if (!order.sesp) return symbol_name_error();
  }
  return ok_status();
}

// numerator / denominator (denominator > 0) written exactly in plain
// decimal digits, without trailing zeros or point; nothing when the
// quotient's decimal expansion does not end.
std::optional<std::string> exact_quotient_text(std::int64_t numerator, std::int64_t denominator) {
  // The magnitude is negated in unsigned arithmetic, so the most negative int64 does not overflow.
  const std::uint64_t magnitude = numerator < 0 ? 0 - static_cast<std::uint64_t>(numerator)
                                                : static_cast<std::uint64_t>(numerator);
  const auto d = static_cast<std::uint64_t>(denominator);
  // Trace for 10001 at 100: numerator 100010, gcd 10, rest 10, which reduces to 5 and then 1. The
  // text is "1000", remainder 10, then ".1". A zero numerator gives gcd d, so rest is 1 and the
  // result is "0".
  std::uint64_t rest = d / std::gcd(magnitude, d);
  while (rest % 2 == 0) rest /= 2;
  while (rest % 5 == 0) rest /= 5;
  if (rest != 1) return std::nullopt;
  // The sign is written even when the integer part is 0: -50 over 100 gives "-0.5".
  std::string text = numerator < 0 ? "-" : "";
  text += std::to_string(magnitude / d);
  std::uint64_t remainder = magnitude % d;
  if (remainder != 0) text += '.';
  // Ends within as many digits as the denominator has factors 2 or 5; the
  // remainder stays below the denominator, so remainder x 10 fits.
  while (remainder != 0) {
    remainder *= 10;
    text += static_cast<char>('0' + remainder / d);
    remainder %= d;
  }
  return text;
}

// The first rules of a new order, each returning at once.
Status check_symbol_lot_and_price(const FutOptOrder& order) {
  if (order.symbol.empty()) return OrderCheckError{Kind::FieldEmptyError, "symbol", 0};
  if (order.lot && *order.lot < 1) return OrderCheckError{Kind::QuantityLessThan1Error, {}, *order.lot};
  // A non-Limit order returns here, so its price text is never checked; having a price is the only
  // fault.
  if (order.price_type != FutOptPriceType::Limit) {
    if (order.price) return fail(Kind::HavePriceError);
    return ok_status();
  }
  if (!order.price) return fail(Kind::NoPriceError);
  return check_futopt_price_text(*order.price);
}

}  // namespace

// Only counts are checked, not positions: "1." and ".5" pass, "-12.345" has 5 digits and 1 point
// and passes, and "1.2.3" fails on its 2 points.
Status check_futopt_price_text(std::string_view price) {
  std::size_t digits = 0;
  std::size_t points = 0;
  for (std::size_t i = 0; i < price.size(); ++i) {
    const char c = price[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else if (c != '-' || i != 0) {
      // A character outside the set, or a minus sign after the first place.
      return price_format_error(price);
    }
  }
  if (digits == 0 || points > 1) return price_format_error(price);
  return ok_status();
}

Status check_futopt_order(const FutOptOrder& order) {
  ZELAN_RETURN_IF_ERROR(check_symbol_lot_and_price(order));
  // Either leg field alone is refused; both absent or both present passes.
  if (order.symbol2.has_value() != order.buy_sell2.has_value()) {
    return fail(Kind::SpreadLegPairError);
  }
  return ok_status();
}

Status check_futopt_modify_lot(const FutOptModifyLot& change) {
  if (change.new_quantity < 0) {
    return OrderCheckError{Kind::QuantityLessThan0Error, {}, change.new_quantity};
  }
  return ok_status();
}

// Without a new price, the new type decides: absent is refused, Limit and Market are refused, and
// any other type passes with no text check.
Status check_futopt_modify_price(const FutOptModifyPrice& change) {
  if (!change.new_price) {
    if (!change.new_price_type) return fail(Kind::ModifyPriceParamError);
    switch (*change.new_price_type) {
      case FutOptPriceType::Limit:
        return fail(Kind::NoPriceError);
      case FutOptPriceType::Market:
        return fail(Kind::ModifyPricePriceFlagOtherChangeToMarketError);
      default:
        return ok_status();
    }
  }
  // With a new price, the new type must be absent or Limit. Limit is refused when the present type
  // is Market or RangeMarket; an absent new type leaves only the text check.
  if (change.new_price_type) {
    if (*change.new_price_type != FutOptPriceType::Limit) return fail(Kind::HavePriceError);
    if (change.price_type == FutOptPriceType::Market ||
        change.price_type == FutOptPriceType::RangeMarket) {
      return fail(Kind::ModifyPricePriceFlagMarketChangeToOtherError);
    }
  }
  return check_futopt_price_text(*change.new_price);
}

std::optional<std::string> clear_invalid_futopt_user_def(FutOptOrder& order) {
  return clear_invalid_user_def(order.user_def);
}

std::optional<std::string> truncate_futopt_user_def(FutOptOrder& order) {
  return truncate_user_def(order.user_def);
}

std::optional<std::string> strike_text(std::int32_t strike, std::int32_t scale) {
  if (scale <= 0) return std::nullopt;
  // strike x 10 is computed in int64, so no int32 strike can overflow it.
  if (auto exact = exact_quotient_text(static_cast<std::int64_t>(strike) * 10, scale)) {
    return exact;
  }
  // Each step rounded to single precision.
  const float ratio = static_cast<float>(strike) / static_cast<float>(scale);
  const float value = ratio * 10.0F;
  char buffer[64];
  // to_chars without a precision gives the shortest form that reads back to the same float.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc{}) return std::nullopt;
  return std::string(buffer, end);
}

Status scale_futopt_price(const SymbolMaps& maps, FutOptWireOrder& order) {
  switch (order.lino) {
    case FutOptMarketType::Future:
    case FutOptMarketType::FutureNight:
      return map_future_products(maps, order);
    case FutOptMarketType::Option:
    case FutOptMarketType::OptionNight:
      return set_option_strikes(maps, order);
    // Other market types keep their symbols and strikes as decoded.
    default:
      return ok_status();
  }
}

}  // namespace zelan::futopt
