// Local checks of stock orders and order changes, run before anything is
// sent: a refused order never reaches the gateway. Each check returns the
// OrderCheckError of its first failing rule.
//
// Thread rules: pure functions over plain values; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "zelan/models/request_order.h"

namespace zelan {

// A price text is valid when it holds only ASCII digits and at most one
// point, with at least one digit ("10.555" and "5." pass; "", ".", "1e3",
// "-5", "1.2.3" fail with PriceFormatError carrying the text).
Status check_price_text(std::string_view price);

// A new stock order: symbol, quantity by market type, price by price type,
// then no UnSupported/UnDefined side, validity or order type.
Status check_order(const Order& order);

// A price change: the new price and new price type must fit together and
// with the order's present price type.
Status check_modify_price(const ModifyPrice& change);

// A quantity change: never below 0; odd-lot markets take at most 999, the
// emerging market below 1000 or a multiple of 1000, every other market a
// multiple of 1000 (0 passes everywhere).
Status check_modify_quantity(const ModifyQuantity& change);

// Clears a user-defined text that holds anything but ASCII letters and
// digits; returns the refused characters (in order, repeats kept), or
// nothing when the order was left unchanged.
std::optional<std::string> clear_invalid_order_user_def(Order& order);

// Cuts a user-defined text longer than 10 bytes to its longest prefix of
// whole characters within 10 bytes; returns the text before the cut, or
// nothing when the order was left unchanged.
std::optional<std::string> truncate_order_user_def(Order& order);

}  // namespace zelan
