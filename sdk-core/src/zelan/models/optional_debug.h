// The debug form of an optional value in a log line.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <concepts>
#include <optional>
#include <string>

#include "base/error.h"
#include "zelan/models/request_fields.h"

namespace zelan {

// None, or Some(...): a text quoted as debug_quote quotes it, any other
// value in its printed form (an enumeration by variant name, a list in
// brackets).
template <class V>
std::string optional_debug(const std::optional<V>& value) {
  if (!value) return "None";
  std::string out = "Some(";
  if constexpr (std::same_as<V, std::string>) {
    out += debug_quote(*value);
  } else {
    req::print_value(out, *value);
  }
  out += ')';
  return out;
}

}  // namespace zelan
