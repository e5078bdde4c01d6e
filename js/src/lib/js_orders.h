// The order objects that JavaScript passes to the order methods, read by the
// record rules (lib/record_codec.h), in table order:
//   JsOrder:       buySell, symbol, quantity (64-bit), marketType, priceType,
//                  timeInForce, orderType required; price, userDef optional.
//   JsFutOptOrder: buySell, symbol required; buySell2, symbol2, price
//                  optional; lot (32-bit), marketType, priceType,
//                  timeInForce, orderType required; userDef optional.
// Nothing is checked here beyond the JavaScript types; the SDK's order
// checks judge the values.
//
// Thread rules: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "lib/record_codec.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_order.h"

namespace zelan::js {

struct JsOrder {
  BSAction buy_sell = BSAction::UnDefined;
  std::string symbol;
  std::int64_t quantity = 0;
  MarketType market_type = MarketType::UnDefined;
  PriceType price_type = PriceType::UnDefined;
  TimeInForce time_in_force = TimeInForce::UnDefined;
  OrderType order_type = OrderType::UnDefined;
  std::optional<std::string> price;
  std::optional<std::string> user_def;
};

constexpr auto describe(std::type_identity<JsOrder>) {
  using R = JsOrder;
  using namespace req;
  return record<R>("JsOrder", shown("buy_sell", &R::buy_sell), shown("symbol", &R::symbol),
                   shown("quantity", &R::quantity), shown("market_type", &R::market_type),
                   shown("price_type", &R::price_type),
                   shown("time_in_force", &R::time_in_force),
                   shown("order_type", &R::order_type), shown("price", &R::price),
                   shown("user_def", &R::user_def));
}

struct JsFutOptOrder {
  BSAction buy_sell = BSAction::UnDefined;
  std::string symbol;
  std::optional<BSAction> buy_sell2;
  std::optional<std::string> symbol2;
  std::optional<std::string> price;
  std::int32_t lot = 0;
  FutOptMarketType market_type = FutOptMarketType::UnDefined;
  FutOptPriceType price_type = FutOptPriceType::UnDefined;
  TimeInForce time_in_force = TimeInForce::UnDefined;
  FutOptOrderType order_type = FutOptOrderType::UnDefined;
  std::optional<std::string> user_def;
};

constexpr auto describe(std::type_identity<JsFutOptOrder>) {
  using R = JsFutOptOrder;
  using namespace req;
  return record<R>("JsFutOptOrder", shown("buy_sell", &R::buy_sell), shown("symbol", &R::symbol),
                   shown("buy_sell2", &R::buy_sell2), shown("symbol2", &R::symbol2),
                   shown("price", &R::price), shown("lot", &R::lot),
                   shown("market_type", &R::market_type), shown("price_type", &R::price_type),
                   shown("time_in_force", &R::time_in_force),
                   shown("order_type", &R::order_type), shown("user_def", &R::user_def));
}

inline Conv<JsOrder> order_from_js(napi_env env, napi_value value) {
  return read_record<JsOrder>(env, value);
}
inline Conv<JsFutOptOrder> futopt_order_from_js(napi_env env, napi_value value) {
  return read_record<JsFutOptOrder>(env, value);
}

// The session code of a stock order made from JavaScript: "0" for
// IntradayOdd, "1" for Odd, none for every other market type.
inline std::optional<std::string> stock_order_session(MarketType market_type) {
  if (market_type == MarketType::IntradayOdd) return std::string("0");
  if (market_type == MarketType::Odd) return std::string("1");
  return std::nullopt;
}

// The SDK's stock order from a read JsOrder: a new order, sess from the
// market type, no date, the other values copied. Cannot fail.
Order order_to_sdk_order(JsOrder order);

// The SDK's futures and options order from a read JsFutOptOrder: a new
// order on "TAIMEX" dated today in the machine's local time zone
// ("%Y%m%d"), the other values copied. Cannot fail.
FutOptOrder futopt_order_to_sdk_order(JsFutOptOrder order);

// The stock order argument of the order methods: a JsOrder, copied into the
// SDK's order.
template <>
struct JsCodec<Order> {
  static Conv<Order> read(napi_env env, napi_value value) {
    auto order = read_record<JsOrder>(env, value);
    if (!order.ok()) return std::move(order).error();
    return order_to_sdk_order(std::move(order).value());
  }
};

// The futures and options order argument of the order methods: a
// JsFutOptOrder, copied into the SDK's order.
template <>
struct JsCodec<FutOptOrder> {
  static Conv<FutOptOrder> read(napi_env env, napi_value value) {
    auto order = read_record<JsFutOptOrder>(env, value);
    if (!order.ok()) return std::move(order).error();
    return futopt_order_to_sdk_order(std::move(order).value());
  }
};

}  // namespace zelan::js
