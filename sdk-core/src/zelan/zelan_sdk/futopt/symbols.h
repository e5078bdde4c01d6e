// Futures and options symbols in the gateway's forms: the product-code table,
// the rewriting of a symbol into gateway product codes, and the building of
// a symbol from its product, expiry month, strike and call/put (the reverse
// of the decoders in zelan/models/futopt_symbol.h).
//
// Thread rules: `futopt_product_code` and `to_gateway_futopt_symbol` are pure
// (the table is built once, safely, on first use). `convert_futopt_symbol`
// takes one symbol-map mutex at a time; `convert_symbol` takes the SdkClient
// mutex first (the caller holds no lock of the system).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/dates.h"
#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::futopt {

// The gateway's product code of a futures product as written in symbols
// ("TXF" -> "FITX"); a product outside the table is its own code. Matches
// the whole text exactly.
std::string_view futopt_product_code(std::string_view product);

// A symbol with its product written as the gateway's product code: the one
// rewriter of futures and options symbols (orders' conditional contents,
// condition texts, trailing orders). A futures symbol decoded
// (decode_future_symbol, today from `now` in the local calendar) is the
// product code followed by the expiry "YYYYMM"; undecodable, everything but
// its last two bytes mapped and those two bytes kept. An option symbol is
// everything but its last 7 bytes mapped and those 7 bytes kept. A symbol no
// longer than the kept tail maps "" and keeps itself whole.
//
// Which symbols are futures: by length, those of at most 7 bytes; by market
// kind, Future and FutureNight (Option and OptionNight are options).
//
// A cut point inside a UTF-8 character is refused (OrderCheckError
// ParamError "symbol"), never cut.
Result<std::string> to_gateway_futopt_symbol(std::string_view symbol,
                                             dates::Instant now = dates::now());
Result<std::string> to_gateway_futopt_symbol(std::string_view symbol,
                                             FutOptConditionMarketType market,
                                             dates::Instant now = dates::now());

// Builds a symbol from a gateway product code (`symbol`), an expiry month
// "YYYYMM" and, for an option, a strike and a call/put value (both needed;
// with only one of them a futures symbol is built). The year must be this
// year or the next at UTC+8 (`now`). The product is the code map's symbol
// product, or `symbol` without a leading "FI" when the map's is empty; an
// option's strike is strike x the map's scale rounded to the nearest
// integer, at least five characters with leading zeros; the month letter is
// 'A'.. for futures and calls, 'M'.. for puts; last comes the year digit.
// Errors (SymbolError): ExpiryDateFormatError, ExpiryDateError, and
// SymbolNameError when the code map lacks `symbol` or, for an option, gives
// it a scale of 0 or below; then OrderCheckError ParamError "strike" for a
// strike below 0 or not a number, or one whose scaled value lies beyond the
// 64-bit range (never clamped, never written with a sign).
Result<std::string> convert_futopt_symbol(const SymbolMaps& maps, std::string_view symbol,
                                          std::string_view expiry,
                                          std::optional<double> strike,
                                          std::optional<CallPut> call_put, dates::Instant now);

// `convert_futopt_symbol` on the session's maps at the date module's present
// moment (dates::now()), under the SdkClient mutex.
Result<std::string> convert_symbol(SdkClient& client, const std::string& symbol,
                                   const std::string& expiry, std::optional<double> strike,
                                   std::optional<CallPut> call_put);

}  // namespace zelan::futopt
