// The printed form of a stock order result, as the order operations' log
// lines show it: `OrderResult { field: value, ... }` in field order, texts
// quoted and escaped, optional values as Some(...) / None, enumerations by
// variant name, change steps as `OrderDetail { ... }` in brackets.
//
// Thread rules: pure function; any thread.
#pragma once

#include <string>

#include "zelan/models/order_records.h"

namespace zelan {

std::string printed_order_result(const OrderResult& result);

}  // namespace zelan
