// The checks a futures or options order passes before anything is sent, the
// user-defined-text rules of a new order, and the completion of a decoded
// order from the session's symbol maps. Each check returns the error of its
// first failing rule; a refused order never reaches the gateway.
//
// Thread rules: the checks are pure functions; `scale_futopt_price` takes one
// symbol-map mutex at a time (after the SdkClient mutex, which its caller
// holds).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "zelan/models/request_order.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::futopt {

// A futures and options price text: only '-', '.' and ASCII digits, a '-'
// only as the first character, and the whole a decimal number (at least one
// digit, at most one point); decimals are not limited ("-12.345" passes;
// "", "-", ".", "1.2.3", "+1", "1e3", "inf" fail). PriceFormatError carrying
// the text otherwise.
Status check_futopt_price_text(std::string_view price);

// A new order: the symbol is not empty (FieldEmptyError "symbol"); a lot,
// when given, is at least 1 (QuantityLessThan1Error); a Limit order has a
// price that passes check_futopt_price_text (NoPriceError without one);
// any other price type has no price (HavePriceError); a second leg has both
// its symbol and its side or neither (SpreadLegPairError).
Status check_futopt_order(const FutOptOrder& order);

// A lot change: the new lot is not below 0 (QuantityLessThan0Error carrying
// it); 0 passes.
Status check_futopt_modify_lot(const FutOptModifyLot& change);

// A price change: the new price and the new price type must fit together
// and with the order's present price type. A new price, whenever it is
// present and not refused for its type, passes check_futopt_price_text.
Status check_futopt_modify_price(const FutOptModifyPrice& change);

// The user-defined-text rules of a new order (the order changed in place):
// a text with characters other than ASCII letters and digits becomes absent
// and those characters come back; a text longer than 10 bytes is cut to its
// longest prefix of whole characters within 10 bytes and the whole text
// comes back. Nothing comes back when the order was left unchanged.
std::optional<std::string> clear_invalid_futopt_user_def(FutOptOrder& order);
std::optional<std::string> truncate_futopt_user_def(FutOptOrder& order);

// The strike text of a decoded strike number at a price scale: strike x 10
// / scale. When that quotient has a finite decimal expansion (the reduced
// scale made of the factors 2 and 5 only) it is written exactly, in plain
// digits without trailing zeros or a trailing point (10001 at 100 gives
// "1000.1", 20000 at 1 gives "200000", -5 at 100 gives "-0.5"). Otherwise it
// is the single-precision value strike / scale x 10 (each step rounded to
// single precision) in its shortest decimal form that reads back to the same
// value, without exponent or trailing ".0" (1 at 3 gives "3.3333335").
// Nothing for a scale of 0 or below.
std::optional<std::string> strike_text(std::int32_t strike, std::int32_t scale);

// Completes a decoded order from the session's maps by its market type:
// futures (day or night) take the gateway product of each leg from the
// futures symbol map; options take the strike text of each leg from the
// options scale map (the product is kept). SymbolError SymbolNameError when
// a leg's product is missing (or has a scale of 0 or below); other market
// types pass unchanged.
Status scale_futopt_price(const SymbolMaps& maps, FutOptWireOrder& order);

}  // namespace zelan::futopt
