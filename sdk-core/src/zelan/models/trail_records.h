// The trailing-profit orders that JavaScript passes to `trailProfit`: read
// by the record rules of the binding (every key required, in table order),
// printed in the operation logs, never sent as they are (the trailing
// services turn them into order contents and condition texts).
//
//   TrailOrder:       symbol, price, direction, percentage, buySell,
//                     quantity, priceType, diff, timeInForce, orderType.
//   FutOptTrailOrder: the same with tickNum for percentage, lot for quantity
//                     and the futures and options price and order types.
//
// Every number is read as a whole number: a fraction (2.5 %), NaN or an
// infinity is refused, never cut, since any of them moves the trigger or
// the order. The percentage, the tick count and the diff travel as 32-bit
// numbers: the services refuse values beyond that range.
//
// Thread rules: plain values.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "zelan/models/enums.h"
#include "zelan/models/request_fields.h"

namespace zelan {

struct TrailOrder {
  std::string symbol;
  std::string price;
  Direction direction = Direction::Up;
  std::int64_t percentage = 0;
  BSAction buy_sell = BSAction::Buy;
  std::int64_t quantity = 0;
  ConditionPriceType price_type = ConditionPriceType::Limit;
  std::int64_t diff = 0;
  TimeInForce time_in_force = TimeInForce::ROD;
  ConditionOrderType order_type = ConditionOrderType::Stock;

  bool operator==(const TrailOrder&) const = default;
};

constexpr auto describe(std::type_identity<TrailOrder>) {
  using R = TrailOrder;
  using namespace req;
  return record<R>("TrailOrder", shown("symbol", &R::symbol), shown("price", &R::price),
                   shown("direction", &R::direction), shown("percentage", &R::percentage),
                   shown("buy_sell", &R::buy_sell), shown("quantity", &R::quantity),
                   shown("price_type", &R::price_type), shown("diff", &R::diff),
                   shown("time_in_force", &R::time_in_force),
                   shown("order_type", &R::order_type));
}

struct FutOptTrailOrder {
  std::string symbol;
  std::string price;
  Direction direction = Direction::Up;
  std::int64_t tick_num = 0;
  BSAction buy_sell = BSAction::Buy;
  std::int64_t lot = 0;
  FutOptConditionPriceType price_type = FutOptConditionPriceType::Limit;
  std::int64_t diff = 0;
  TimeInForce time_in_force = TimeInForce::ROD;
  FutOptConditionOrderType order_type = FutOptConditionOrderType::New;

  bool operator==(const FutOptTrailOrder&) const = default;
};

constexpr auto describe(std::type_identity<FutOptTrailOrder>) {
  using R = FutOptTrailOrder;
  using namespace req;
  return record<R>("FutOptTrailOrder", shown("symbol", &R::symbol), shown("price", &R::price),
                   shown("direction", &R::direction), shown("tick_num", &R::tick_num),
                   shown("buy_sell", &R::buy_sell), shown("lot", &R::lot),
                   shown("price_type", &R::price_type), shown("diff", &R::diff),
                   shown("time_in_force", &R::time_in_force),
                   shown("order_type", &R::order_type));
}

}  // namespace zelan
