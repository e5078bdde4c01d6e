// Exported string enumerations: JavaScript sees every variant as its own
// name. Everything here is generated from the SDK's enumeration table
// (zelan/models/enums.h); no variant list is repeated.
//  - reader: a JavaScript string equal to a variant name byte for byte;
//  - writer: the variant name as a JavaScript string;
//  - export object: one property per variant, name -> name, table order.
//
// Thread rules: JavaScript thread only.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string_view>

#include "lib/binding_error.h"
#include "lib/js_value.h"
#include "zelan/models/enums.h"

namespace zelan::js {

template <class E>
concept JsEnum = enums::Enumeration<E>;

// Reads a variant by its exact name.
// Not a string: the string reader's status and
//   "Failed to convert napi value into enum `{E}`. {Status}, {message}".
// No variant of that name: InvalidArg and
//   "value `{debug-quoted text}` does not match any variant of enum `{E}`".
template <JsEnum E>
Conv<E> read_enum(napi_env env, napi_value value) {
  constexpr std::string_view name = enum_name<E>();
  auto text = read_string(env, value);
  if (!text.ok()) {
    return make_napi_error(text.error().status,
                           fmt::format("Failed to convert napi value into enum `{}`. {}", name,
                                       nested_error_text(text.error())));
  }
  if (auto variant = variant_from_name<E>(text.value())) return *variant;
  return make_napi_error(napi_invalid_arg, enums::mismatch_text(name, text.value()));
}

template <JsEnum E>
Conv<napi_value> write_enum(napi_env env, E value) {
  const std::string_view name = variant_name(value);
  if (name.empty()) {
    return make_napi_error(napi_invalid_arg,
                           fmt::format("no variant with index {} in enum `{}`",
                                       static_cast<std::size_t>(value), enum_name<E>()));
  }
  return make_string(env, name);
}

// The export object of one enumeration: "Failed to create napi object";
// a failed property set: "Failed to defined enum `{E}`".
Conv<napi_value> build_enum_object(napi_env env, const enums::EnumInfo& info);

}  // namespace zelan::js
