#include "zelan/zelan_sdk/futopt/order_checks.h"

#include <charconv>
#include <mutex>

#include "zelan/zelan_sdk/user_def_text.h"

namespace zelan::futopt {
namespace {

using Kind = OrderCheckError::Kind;

Status fail(Kind kind) { return OrderCheckError{kind, {}, 0}; }

Status price_format_error(std::string_view price) {
  return OrderCheckError{Kind::PriceFormatError, std::string(price), 0};
}

Error symbol_name_error() { return Error(SymbolError{SymbolError::Kind::SymbolNameError, {}}); }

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

}  // namespace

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
  if (order.symbol.empty()) return OrderCheckError{Kind::FieldEmptyError, "symbol", 0};
  if (order.lot && *order.lot < 1) return OrderCheckError{Kind::QuantityLessThan1Error, {}, *order.lot};
  if (order.price_type != FutOptPriceType::Limit) {
    if (order.price) return fail(Kind::HavePriceError);
    return ok_status();
  }
  if (!order.price) return fail(Kind::NoPriceError);
  return check_futopt_price_text(*order.price);
}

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
  if (scale == 0) return std::nullopt;
  // Each step rounded to single precision.
  const float ratio = static_cast<float>(strike) / static_cast<float>(scale);
  const float value = ratio * 10.0F;
  char buffer[64];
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
    default:
      return ok_status();
  }
}

}  // namespace zelan::futopt
