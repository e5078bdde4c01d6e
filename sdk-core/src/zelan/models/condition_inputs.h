// The inputs of the conditional orders as JavaScript passes them: the order
// placed when the conditions are met (stock `ConditionOrder`, futures and
// options `FutOptConditionOrder`), one trigger `Condition`, the closing part
// of a day-trade conditional order (`ConditionDayTrade`), a take-profit or
// stop-loss leg (`TPSLOrder`, `FutOptTPSLOrder`) and the optional
// take-profit/stop-loss argument that holds the legs (`TPSLWrapper`,
// `FutOptTPSLWrapper`).
//
// One description each: the JavaScript properties in reading order (the
// camel-case of the field names), required unless optional; prices and
// trigger values are texts, never numbers. None is ever sent as it is: the
// conditional-order services check them and build their contents.
//
// Thread rules: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "zelan/models/enums.h"
#include "zelan/models/request_fields.h"

namespace zelan {

// One trigger condition. `market_type` is the trading type of the
// condition (Reference, Index, Scheduled), not a market of the order.
struct Condition {
  TradingType market_type = TradingType::Reference;
  std::string symbol;
  TriggerContent trigger = TriggerContent::MatchedPrice;
  std::string trigger_value;
  Operator comparison = Operator::GreaterThanOrEqual;
  bool operator==(const Condition&) const = default;
};
constexpr auto describe(std::type_identity<Condition>) {
  using R = Condition;
  using namespace req;
  return record<R>("Condition", shown("market_type", &R::market_type),
                   shown("symbol", &R::symbol), shown("trigger", &R::trigger),
                   shown("trigger_value", &R::trigger_value),
                   shown("comparison", &R::comparison));
}

// The stock order placed when the conditions are met.
struct ConditionOrder {
  BSAction buy_sell = BSAction::UnDefined;
  std::string symbol;
  std::optional<std::string> price;
  std::int64_t quantity = 0;
  ConditionMarketType market_type = ConditionMarketType::Common;
  ConditionPriceType price_type = ConditionPriceType::Limit;
  TimeInForce time_in_force = TimeInForce::UnDefined;
  ConditionOrderType order_type = ConditionOrderType::Stock;
  bool operator==(const ConditionOrder&) const = default;
};
constexpr auto describe(std::type_identity<ConditionOrder>) {
  using R = ConditionOrder;
  using namespace req;
  return record<R>("ConditionOrder", shown("buy_sell", &R::buy_sell),
                   shown("symbol", &R::symbol), shown("price", &R::price),
                   shown("quantity", &R::quantity), shown("market_type", &R::market_type),
                   shown("price_type", &R::price_type), shown("time_in_force", &R::time_in_force),
                   shown("order_type", &R::order_type));
}

// The futures and options order placed when the conditions are met; `lot`
// may be left out here (the placings refuse an order without one).
struct FutOptConditionOrder {
  FutOptConditionMarketType market_type = FutOptConditionMarketType::Future;
  BSAction buy_sell = BSAction::UnDefined;
  std::string symbol;
  FutOptConditionPriceType price_type = FutOptConditionPriceType::Limit;
  std::optional<std::string> price;
  std::optional<std::int64_t> lot;
  TimeInForce time_in_force = TimeInForce::UnDefined;
  FutOptConditionOrderType order_type = FutOptConditionOrderType::New;
  bool operator==(const FutOptConditionOrder&) const = default;
};
constexpr auto describe(std::type_identity<FutOptConditionOrder>) {
  using R = FutOptConditionOrder;
  using namespace req;
  return record<R>("FutOptConditionOrder", shown("market_type", &R::market_type),
                   shown("buy_sell", &R::buy_sell), shown("symbol", &R::symbol),
                   shown("price_type", &R::price_type), shown("price", &R::price),
                   shown("lot", &R::lot), shown("time_in_force", &R::time_in_force),
                   shown("order_type", &R::order_type));
}

// The closing part of a day-trade conditional order.
struct ConditionDayTrade {
  std::string day_trade_end_time;
  bool auto_cancel = false;
  std::optional<std::string> price;
  ConditionPriceType price_type = ConditionPriceType::Limit;
  bool operator==(const ConditionDayTrade&) const = default;
};
constexpr auto describe(std::type_identity<ConditionDayTrade>) {
  using R = ConditionDayTrade;
  using namespace req;
  return record<R>("ConditionDayTrade", shown("day_trade_end_time", &R::day_trade_end_time),
                   shown("auto_cancel", &R::auto_cancel), shown("price", &R::price),
                   shown("price_type", &R::price_type));
}

// A take-profit or stop-loss leg: placed when the symbol's price reaches
// `target_price` (by `trigger`, the matched price when absent).
template <class PriceType, class OrderType>
struct TpslLeg {
  TimeInForce time_in_force = TimeInForce::ROD;
  PriceType price_type = PriceType::Limit;
  OrderType order_type{};
  std::string target_price;
  std::optional<std::string> price;
  std::optional<TriggerContent> trigger;
  bool operator==(const TpslLeg&) const = default;
};
using TPSLOrder = TpslLeg<ConditionPriceType, ConditionOrderType>;
using FutOptTPSLOrder = TpslLeg<FutOptConditionPriceType, FutOptConditionOrderType>;

template <class R>
constexpr auto tpsl_leg_description(std::string_view name) {
  using namespace req;
  return record<R>(name, shown("time_in_force", &R::time_in_force),
                   shown("price_type", &R::price_type), shown("order_type", &R::order_type),
                   shown("target_price", &R::target_price), shown("price", &R::price),
                   shown("trigger", &R::trigger));
}
constexpr auto describe(std::type_identity<TPSLOrder>) {
  return tpsl_leg_description<TPSLOrder>("TPSLOrder");
}
constexpr auto describe(std::type_identity<FutOptTPSLOrder>) {
  return tpsl_leg_description<FutOptTPSLOrder>("FutOptTPSLOrder");
}

// The take-profit/stop-loss argument: at least one leg (the placings
// refuse a wrapper with neither), an optional end date of the legs and the
// intraday flag.
template <class Leg>
struct TpslWrapperOf {
  StopSign stop_sign = StopSign::Full;
  std::optional<Leg> tp;
  std::optional<Leg> sl;
  std::optional<std::string> end_date;
  std::optional<bool> intraday;
  bool operator==(const TpslWrapperOf&) const = default;
};
using TPSLWrapper = TpslWrapperOf<TPSLOrder>;
using FutOptTPSLWrapper = TpslWrapperOf<FutOptTPSLOrder>;

template <class R>
constexpr auto tpsl_wrapper_description(std::string_view name) {
  using namespace req;
  return record<R>(name, shown("stop_sign", &R::stop_sign), shown("tp", &R::tp),
                   shown("sl", &R::sl), shown("end_date", &R::end_date),
                   shown("intraday", &R::intraday));
}
constexpr auto describe(std::type_identity<TPSLWrapper>) {
  return tpsl_wrapper_description<TPSLWrapper>("TPSLWrapper");
}
constexpr auto describe(std::type_identity<FutOptTPSLWrapper>) {
  return tpsl_wrapper_description<FutOptTPSLWrapper>("FutOptTPSLWrapper");
}

}  // namespace zelan
