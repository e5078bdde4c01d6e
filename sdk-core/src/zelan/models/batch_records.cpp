/*
 * Reads batch lists and copies order, modification and order-result values into the entry records
 * a batch request body is built from.
 */
#include "zelan/models/batch_records.h"

namespace zelan {

Result<std::vector<BatchResult>> read_batch_results(const Json& array) {
  return wire::read_list<BatchResult, &wire::read_described<BatchResult>>(array);
}

BatchOrderEntry batch_order_entry(const Order& order) {
  BatchOrderEntry entry;
  entry.market_type = order.market_type;
  // An order with no session is sent in session "0".
  entry.sess = order.sess.value_or("0");
  entry.buy_sell = order.buy_sell;
  entry.stock_no = order.stock_no;
  entry.price_type = order.price_type;
  entry.price = order.price;
  entry.quantity = order.quantity;
  entry.time_in_force = order.time_in_force;
  entry.order_type = order.order_type;
  entry.user_def = order.user_def;
  return entry;
}

BatchPriceEntry batch_price_entry(const ModifyPrice& change) {
  // The braces follow BatchPriceEntry's member order: market type, sequence number, new price, new
  // price type.
  return BatchPriceEntry{change.market_type, change.txse, change.new_price, change.new_price_type};
}

BatchQuantityEntry batch_quantity_entry(const ModifyQuantity& change) {
  return BatchQuantityEntry{change.txse, change.new_quantity, change.market_type};
}

// The cancelled order is named by its sequence number, sent as "txse".
BatchCancelEntry batch_cancel_entry(const OrderResult& order) {
  return BatchCancelEntry{order.seq_no, order.market_type};
}

}  // namespace zelan
