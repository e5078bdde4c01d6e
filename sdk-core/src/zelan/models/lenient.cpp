/*
 * Turns the gateway's integer reply codes into enumeration values without failing on unknown
 * codes, and turns JSON numbers into doubles or plain text. Every lenient enumeration reader goes
 * through read_reply_code. It reads an i64, looks it up with from_reply_code and passes the
 * lookup's class to log_reply_code, which writes an INFO line only for a class other than Known.
 * The optional forms wrap the same reader in read_opt. The strict CallPut reader is the only path
 * here that turns a code into an error.
 */
#include "zelan/models/lenient.h"

#include <fmt/format.h>

#include "base/logger.h"
#include "zelan/models/wire_reader.h"

namespace zelan::wire {

std::optional<std::string> reply_code_log_line(std::string_view enum_name, std::int64_t code,
                                               enums::ReplyClass klass) {
  // Only the two non-known classes produce a line; Known and any other class give nullopt.
  switch (klass) {
    case enums::ReplyClass::Unsupported:
      return fmt::format("{}, parse {} UnSupported Enum", code, enum_name);
    case enums::ReplyClass::Undefined:
      return fmt::format("{}, parse {} Undefined Enum", code, enum_name);
    default:
      return std::nullopt;
  }
}

namespace {

void log_reply_code(std::string_view enum_name, std::int64_t code, enums::ReplyClass klass) {
  // This early return keeps the dereference below valid, since reply_code_log_line gives nullopt
  // for a known code.
  if (klass == enums::ReplyClass::Known) return;
  ZELAN_INFO(kLenientLogTarget, "{}", *reply_code_log_line(enum_name, code, klass));
}

// The lenient enumeration reader over the enumeration's reply codes.
template <enums::Enumeration E>
Result<E> read_reply_code(const Json& value) {
  // A non-integer or out-of-range value returns the read_i64 error here, so only an integer ever
  // reaches the lookup.
  ZELAN_ASSIGN_OR_RETURN(std::int64_t code, read_i64(value));
  const auto read = from_reply_code<E>(code);
  log_reply_code(enum_name<E>(), code, read.klass);
  // read.value is returned whatever the class, so an unsupported or undefined code still succeeds
  // and only the log line marks it.
  return read.value;
}

}  // namespace

Result<BSAction> parse_bs_action(const Json& value) { return read_reply_code<BSAction>(value); }

Result<std::optional<BSAction>> parse_bs_action_opt(const Json& value) {
  return read_opt<&read_reply_code<BSAction>>(value);
}

Result<std::optional<PriceType>> parse_price_type_opt(const Json& value) {
  return read_opt<&read_reply_code<PriceType>>(value);
}

Result<std::optional<FutOptPriceType>> parse_futopt_price_type_opt(const Json& value) {
  return read_opt<&read_reply_code<FutOptPriceType>>(value);
}

// Although it has no _opt suffix, this reads null as absent like the optional forms, because it
// also goes through read_opt.
Result<std::optional<TimeInForce>> parse_time_in_force(const Json& value) {
  return read_opt<&read_reply_code<TimeInForce>>(value);
}

Result<OrderType> parse_order_type(const Json& value) { return read_reply_code<OrderType>(value); }

Result<std::optional<OrderType>> parse_order_type_opt(const Json& value) {
  return read_opt<&read_reply_code<OrderType>>(value);
}

Result<FutOptOrderType> parse_futopt_order_type(const Json& value) {
  return read_reply_code<FutOptOrderType>(value);
}

Result<std::optional<FutOptOrderType>> parse_futopt_order_type_opt(const Json& value) {
  return read_opt<&read_reply_code<FutOptOrderType>>(value);
}

Result<std::optional<CallPut>> parse_call_put_opt(const Json& value) {
  return read_opt<&read_reply_code<CallPut>>(value);
}

namespace {

Result<CallPut> read_call_put_strict(const Json& value) {
  ZELAN_ASSIGN_OR_RETURN(std::int64_t code, read_i64(value));
  // Code 0 is taken before the lookup, so it gives UnSupported with no log line, whatever class
  // the table would give it.
  if (code == 0) return CallPut::UnSupported;
  const auto read = from_reply_code<CallPut>(code);
  if (read.klass == enums::ReplyClass::Known) return read.value;
  // Any non-known code is logged with the Undefined wording before the error, including one the
  // table lists as unsupported.
  log_reply_code(enum_name<CallPut>(), code, enums::ReplyClass::Undefined);
  return read_error(fmt::format("{} parse CallPut to Enum error", code));
}

}  // namespace

Result<std::optional<CallPut>> parse_call_put(const Json& value) {
  return read_opt<&read_call_put_strict>(value);
}

Result<std::optional<double>> parse_price_tenths(const Json& value) {
  // Null is checked first so it becomes absent instead of the type error; for example 1234 gives
  // 123.4.
  if (value.is_null()) return std::optional<double>();
  if (auto number = number_as_double(value)) return std::optional<double>(*number / 10.0);
  return invalid_type(value, "f64");
}

Result<std::string> json_number_to_f64_string(const Json& value) {
  if (auto number = number_as_double(value)) return plain_double_text(*number);
  return invalid_type(value, "f64");
}

Result<std::string> json_number_or_null_to_f64_string(const Json& value) {
  // Null yields the empty text here, whereas json_number_to_f64_string would reject it with the
  // f64 type error.
  if (value.is_null()) return std::string();
  return json_number_to_f64_string(value);
}

namespace {

Result<std::string> integer_as_double_text(const Json& value) {
  // Only integers in the signed 64-bit range pass, so a fractional number such as 1.5 fails here
  // instead of being printed.
  ZELAN_ASSIGN_OR_RETURN(std::int64_t integer, read_i64(value));
  return plain_double_text(static_cast<double>(integer));
}

}  // namespace

Result<std::optional<std::string>> lenient_text_from_value(const Json& value) {
  return read_opt<&integer_as_double_text>(value);
}

}  // namespace zelan::wire
