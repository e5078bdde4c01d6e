// The order objects that JavaScript passes to the order methods, read by the
// record rules (lib/record_codec.h), in table order:
//   JsOrder:       buySell, symbol, quantity (64-bit), marketType, priceType,
//                  timeInForce, orderType required; price, userDef optional.
//   JsFutOptOrder: buySell, symbol required; buySell2, symbol2, price
//                  optional; lot (64-bit), marketType, priceType,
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

template <>
struct RecordTable<JsOrder> {
  static constexpr std::string_view name = "JsOrder";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::make_tuple(
      field("buySell", &JsOrder::buy_sell), field("symbol", &JsOrder::symbol),
      field("quantity", &JsOrder::quantity), field("marketType", &JsOrder::market_type),
      field("priceType", &JsOrder::price_type), field("timeInForce", &JsOrder::time_in_force),
      field("orderType", &JsOrder::order_type), field("price", &JsOrder::price),
      field("userDef", &JsOrder::user_def));
};

struct JsFutOptOrder {
  BSAction buy_sell = BSAction::UnDefined;
  std::string symbol;
  std::optional<BSAction> buy_sell2;
  std::optional<std::string> symbol2;
  std::optional<std::string> price;
  std::int64_t lot = 0;
  FutOptMarketType market_type = FutOptMarketType::UnDefined;
  FutOptPriceType price_type = FutOptPriceType::UnDefined;
  TimeInForce time_in_force = TimeInForce::UnDefined;
  FutOptOrderType order_type = FutOptOrderType::UnDefined;
  std::optional<std::string> user_def;
};

template <>
struct RecordTable<JsFutOptOrder> {
  static constexpr std::string_view name = "JsFutOptOrder";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::make_tuple(
      field("buySell", &JsFutOptOrder::buy_sell), field("symbol", &JsFutOptOrder::symbol),
      field("buySell2", &JsFutOptOrder::buy_sell2), field("symbol2", &JsFutOptOrder::symbol2),
      field("price", &JsFutOptOrder::price), field("lot", &JsFutOptOrder::lot),
      field("marketType", &JsFutOptOrder::market_type),
      field("priceType", &JsFutOptOrder::price_type),
      field("timeInForce", &JsFutOptOrder::time_in_force),
      field("orderType", &JsFutOptOrder::order_type),
      field("userDef", &JsFutOptOrder::user_def));
};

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

}  // namespace zelan::js
