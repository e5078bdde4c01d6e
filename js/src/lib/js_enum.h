// Exported string enumerations: JavaScript sees every variant as its own
// name.
//
// An enumeration takes part once `JsEnumTraits<E>` names it and lists its
// variant names in index order (the enumeration table of the SDK supplies
// both; see enum_traits.h). From that alone come:
//  - the reader: a JavaScript string that equals a variant name byte for byte;
//  - the writer: the variant name as a JavaScript string;
//  - the export object: one property per variant, name -> name, table order.
//
// Thread rules: JavaScript thread only.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <span>
#include <string_view>

#include "base/error.h"
#include "lib/binding_error.h"
#include "lib/js_value.h"

namespace zelan::js {

template <class E>
struct JsEnumTraits;  // name, variants(), from_index(), index()

template <class E>
concept JsEnum = requires(E e, std::size_t i) {
  { JsEnumTraits<E>::name } -> std::convertible_to<std::string_view>;
  { JsEnumTraits<E>::variants() } -> std::convertible_to<std::span<const std::string_view>>;
  { JsEnumTraits<E>::from_index(i) } -> std::same_as<E>;
  { JsEnumTraits<E>::index(e) } -> std::convertible_to<std::size_t>;
};

// Reads a variant by its exact name.
// Not a string: the string reader's status and
//   "Failed to convert napi value into enum `{E}`. {Status}, {message}".
// No variant of that name: InvalidArg and
//   "value `{debug-quoted text}` does not match any variant of enum `{E}`".
template <JsEnum E>
Conv<E> read_enum(napi_env env, napi_value value) {
  constexpr std::string_view name = JsEnumTraits<E>::name;
  auto text = read_string(env, value);
  if (!text.ok()) {
    return make_napi_error(text.error().status,
                           fmt::format("Failed to convert napi value into enum `{}`. {}", name,
                                       nested_error_text(text.error())));
  }
  const auto variants = JsEnumTraits<E>::variants();
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (variants[i] == text.value()) return JsEnumTraits<E>::from_index(i);
  }
  return make_napi_error(napi_invalid_arg,
                         fmt::format("value `{}` does not match any variant of enum `{}`",
                                     debug_quote(text.value()), name));
}

template <JsEnum E>
Conv<napi_value> write_enum(napi_env env, E value) {
  const auto variants = JsEnumTraits<E>::variants();
  const std::size_t index = JsEnumTraits<E>::index(value);
  if (index >= variants.size()) {
    return make_napi_error(napi_invalid_arg,
                           fmt::format("no variant with index {} in enum `{}`", index,
                                       JsEnumTraits<E>::name));
  }
  return make_string(env, variants[index]);
}

// The export object of an enumeration: "Failed to create napi object";
// a failed property set: "Failed to defined enum `{E}`".
Conv<napi_value> build_enum_object(napi_env env, std::string_view enum_name,
                                   std::span<const std::string_view> variants);

template <JsEnum E>
Conv<napi_value> build_enum_export(napi_env env) {
  return build_enum_object(env, JsEnumTraits<E>::name, JsEnumTraits<E>::variants());
}

}  // namespace zelan::js
