// Lenient readers of the gateway's numeric wire codes.
//
// Field kinds for wire records (wire_reader.h): each takes the field's JSON
// value and gives the field's value or a reader error. The enumeration
// readers take an integer in the signed 64-bit range (anything else fails
// with the "i64" texts of read_i64) and look it up in the enumeration's reply
// codes (enum_table.h): a listed code gives its variant, a code listed as
// unsupported gives `UnSupported` and an INFO line "{code}, parse {Enum}
// UnSupported Enum", any other code gives `UnDefined` and an INFO line
// "{code}, parse {Enum} Undefined Enum" (target kLenientLogTarget). A code
// never fails them. The `_opt` forms, parse_time_in_force and parse_call_put
// give absent for JSON null.
//
// Thread rules: pure functions apart from the log lines; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/enums.h"

namespace zelan::wire {

inline constexpr std::string_view kLenientLogTarget = "sdk_core::zelan::models::utils";

// The INFO line of a reply code that read as UnSupported or UnDefined;
// nullopt for a known code.
std::optional<std::string> reply_code_log_line(std::string_view enum_name, std::int64_t code,
                                               enums::ReplyClass klass);

Result<BSAction> parse_bs_action(const Json& value);
Result<std::optional<BSAction>> parse_bs_action_opt(const Json& value);
Result<std::optional<PriceType>> parse_price_type_opt(const Json& value);
Result<std::optional<FutOptPriceType>> parse_futopt_price_type_opt(const Json& value);
Result<std::optional<TimeInForce>> parse_time_in_force(const Json& value);
Result<OrderType> parse_order_type(const Json& value);
Result<std::optional<OrderType>> parse_order_type_opt(const Json& value);
Result<FutOptOrderType> parse_futopt_order_type(const Json& value);
Result<std::optional<FutOptOrderType>> parse_futopt_order_type_opt(const Json& value);

// Lenient CallPut: 1 Call, 2 Put, any other integer UnDefined (logged).
Result<std::optional<CallPut>> parse_call_put_opt(const Json& value);

// Strict CallPut: null absent; 1 Call, 2 Put, 0 UnSupported (no log line);
// any other integer logs "{code}, parse CallPut Undefined Enum" and fails
// with "{code} parse CallPut to Enum error".
Result<std::optional<CallPut>> parse_call_put(const Json& value);

// A price sent in tenths: null absent; any JSON number as a double, divided
// by 10; anything else "invalid type: {found}, expected f64".
Result<std::optional<double>> parse_price_tenths(const Json& value);

// Number as text: any JSON number as the plain text of its double value
// (shortest round-trip digits, no exponent, no fraction when whole: 3.0 ->
// "3"); anything else, null included, fails with the "f64" type text.
Result<std::string> json_number_to_f64_string(const Json& value);

// As json_number_to_f64_string, but null gives the empty text.
Result<std::string> json_number_or_null_to_f64_string(const Json& value);

// Integer as text: null absent; an integer in the signed 64-bit range,
// converted to the nearest double, as that double's plain text (2^53 + 1
// gives the digits of 2^53); anything else fails with the "i64" texts.
Result<std::optional<std::string>> lenient_text_from_value(const Json& value);

}  // namespace zelan::wire
