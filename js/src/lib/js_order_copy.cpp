// Copies of the JavaScript order objects into the SDK's order records.
#include "lib/js_orders.h"

#include "base/dates.h"

namespace zelan::js {

// Takes the JsOrder by value so its strings (symbol, price, user_def) are moved out, not copied;
// the read order is used up.
Order order_to_sdk_order(JsOrder order) {
  Order out;
  out.oxtp = Oxtp::NewOrder;
  out.market_type = order.market_type;
  // sess depends only on the market type: IntradayOdd gives "0", Odd gives "1", any other leaves
  // it empty.
  out.sess = stock_order_session(order.market_type);
  // A stock order carries no date, unlike the futures order below, which is dated today.
  out.date = std::nullopt;
  out.buy_sell = order.buy_sell;
  out.stock_no = std::move(order.symbol);
  out.price_type = order.price_type;
  out.price = std::move(order.price);
  out.quantity = order.quantity;
  out.time_in_force = order.time_in_force;
  out.order_type = order.order_type;
  out.user_def = std::move(order.user_def);
  return out;
}

FutOptOrder futopt_order_to_sdk_order(JsFutOptOrder order) {
  FutOptOrder out;
  out.oxtp = Oxtp::NewOrder;
  out.market_type = order.market_type;
  out.order_type = order.order_type;
  out.date = dates::digits_text(dates::local_today());
  out.buy_sell = order.buy_sell;
  out.symbol = std::move(order.symbol);
  // Every order made here goes to "TAIMEX", whatever its market type.
  out.market = "TAIMEX";
  out.price_type = order.price_type;
  out.price = std::move(order.price);
  out.lot = order.lot;
  out.symbol2 = std::move(order.symbol2);
  out.buy_sell2 = order.buy_sell2;
  out.time_in_force = order.time_in_force;
  out.user_def = std::move(order.user_def);
  return out;
}

}  // namespace zelan::js
