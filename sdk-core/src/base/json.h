// The JSON core.
//
// `Json` is nlohmann::json with its default object type, a std::map: every
// object holds its keys in ascending byte order of their UTF-8 text at every
// depth, which is also the order in which the writer emits them. Numbers keep
// their kind as written: unsigned 64-bit, signed 64-bit, or double ("1.0" and
// "1e3" are doubles, never integers).
//
// Thread rules: plain values; no shared state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace zelan {

using Json = nlohmann::json;

// Compact text: no spaces, keys in byte order, raw UTF-8, only the escapes
// JSON requires, the shortest round-trip text for doubles.
std::string write_json(const Json& value);
// The same text, appended to `out`.
void append_json(std::string& out, const Json& value);
// The text write_json gives of a string, and of an integer.
void append_json_string(std::string& out, std::string_view text);
void append_json_integer(std::string& out, std::int64_t value);

// One JSON value; only whitespace may follow it. A syntax error is a
// JsonError with its message ("expected value", "EOF while parsing an
// object", "trailing characters", "key must be a string", ...) and position:
// the line from 1 and the byte column of the byte that stopped the reader
// (0 when it stopped at the start of a line, e.g. on empty input). Numbers
// without fraction or exponent are unsigned when non-negative and within
// u64, signed when negative and within i64; every other number is a double
// ("-0" is the double -0.0; one beyond the double range is "number out of
// range"). A repeated key keeps its last value. Nesting deeper than 127
// arrays/objects fails with "recursion limit exceeded", so hostile input
// cannot exhaust the stack.
Result<Json> parse_json(std::string_view text);

// The same checks as parse_json, with the same errors, building nothing: the
// memory it takes does not grow with the text (beyond one string or number
// at a time).
Status check_json(std::string_view text);

// A gateway text frame: two JSON values back to back (header then body),
// whitespace allowed before and between them. `has_body` is false when the
// text ends after the header. What follows the body is not looked at. A text
// holding no value fails with "EOF while parsing a value"; a broken header or
// body fails with its JsonError (use JsonStream to tell which one broke).
struct JsonFrame {
  Json header;
  Json body;
  bool has_body = false;
};
Result<JsonFrame> parse_frame(std::string_view text);

// Reads JSON values written back to back in one text, one per call, as the
// incoming-message router needs to tell a missing header or body from a
// broken one. `next` gives the next value, an empty optional when only
// whitespace is left, or the JsonError of the value that does not parse (its
// position counts from the start of the whole text); after an error or the
// end every further call gives an empty optional. A value that does not end
// in a closing `}`, `]` or `"` must be followed by whitespace, a structural
// character or the end ("trailing characters" otherwise). What follows a value
// is not looked at until the next call. Reading starts at `offset` of the
// text. The text must outlive the stream.
class JsonStream {
 public:
  explicit JsonStream(std::string_view text, std::size_t offset = 0);
  Result<std::optional<Json>> next();

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
};

// A finite double as its shortest round-trip decimal digits: the value is
// (negative ? -1 : 1) * 0.DIGITS * 10^point, the digits without leading or
// trailing zeros (a single "0" for zero).
struct ShortestDigits {
  bool negative = false;
  char digits[32] = {};
  std::size_t length = 0;
  int point = 0;  // where the decimal point sits among the digits
  std::string_view text() const { return {digits, length}; }
};
ShortestDigits shortest_digits(double finite_value);

// The writer's text of a double: the shortest text that reads back as the
// same double; fixed notation with ".0" for whole values below 1e16, for
// example "1.0", "1000.0", "0.5", "0.0001"; exponent notation beyond that,
// "1e16", "1.5e-7"; "null" for NaN and infinities.
std::string json_double_text(double value);
// The same text, appended to `out`.
void append_double_text(std::string& out, double value);

// JSON-pointer lookup ("/a/b/0"); nullptr when the pointer names nothing.
const Json* json_at(const Json& root, std::string_view pointer);

}  // namespace zelan
