// The fields every order-change request (stock or futures and options)
// takes from the order result it changes.
//
// Thread rules: pure function; any thread.
#pragma once

#include <string>

namespace zelan {

// A change request of `order`: its sequence number, order number ("" when
// it has none), date, market type and asty "1"; the caller sets the rest.
template <class Change, class OrderResultT>
Change change_request_of(const OrderResultT& order) {
  Change change;
  change.txse = order.seq_no;
  change.order_no = order.order_no.value_or("");
  change.date = order.date;
  change.asty = std::string(1, '1');  // (a literal assignment trips a GCC 12 -Wrestrict false alarm)
  change.market_type = order.market_type;
  return change;
}

}  // namespace zelan
