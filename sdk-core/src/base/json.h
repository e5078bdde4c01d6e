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

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace zelan {

using Json = nlohmann::json;

// Compact text: no spaces, keys in byte order, raw UTF-8, only the escapes
// JSON requires, the shortest round-trip text for doubles.
std::string write_json(const Json& value);

// One JSON value; only whitespace may follow it. A syntax error is a
// JsonError with its message and position (line, column from 1).
Result<Json> parse_json(std::string_view text);

// A gateway text frame: two JSON values back to back (header then body),
// whitespace allowed between and after them. `has_body` is false when the
// text ends after the header.
struct JsonFrame {
  Json header;
  Json body;
  bool has_body = false;
};
Result<JsonFrame> parse_frame(std::string_view text);

// JSON-pointer lookup ("/a/b/0"); nullptr when the pointer names nothing.
const Json* json_at(const Json& root, std::string_view pointer);

}  // namespace zelan
