// The gateway form of a futures or options symbol, as conditional orders
// carry it: the product part replaced through the product-code table
// ("TXF" -> "FITX", `futopt::futopt_product_code`), then the rest.
//
//   futures (shorter than 8 bytes): product and expiry ("YYYYMM") when the
//     symbol decodes as a futures symbol, else all but the last 2 bytes and
//     the last 2;
//   options (8 bytes or more): all but the last 7 bytes, and the last 7.
//
// Symbols are cut by bytes; a cut that would split a UTF-8 character is
// refused with ParamError "symbol".
//
// Thread rules: pure functions (the futures decoder reads the local
// calendar for the expiry year); any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "zelan/models/enums.h"

namespace zelan::condition {

// The gateway form of `symbol` for the market kind `market` (futures:
// Future, FutureNight; options: Option, OptionNight), cut as the order
// contents cut it.
Result<std::string> gateway_order_symbol(std::string_view symbol,
                                         FutOptConditionMarketType market);

// The gateway form of `symbol` by its length, as the condition texts write
// it (shorter than 8 bytes: futures).
Result<std::string> gateway_condition_symbol(std::string_view symbol);

}  // namespace zelan::condition
