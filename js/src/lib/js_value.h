// Scalar readers and writers, property access and arrays over raw N-API.
//
// Readers return the converted value or a binding error with the N-API
// status of the failed call (`StringExpected`, `NumberExpected`,
// `BooleanExpected`, ...) and a message that describes the received value.
// Writers create the JavaScript value or return the creator's error.
//
// Thread rules: JavaScript thread only; no value outlives the call.
#pragma once

#include <node_api.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/binding_error.h"

namespace zelan::js {

// "Undefined", "Null", "Boolean", "Number", "String", "Symbol", "Object",
// "Function", "External", "BigInt" or "Unknown".
std::string_view type_name(napi_env env, napi_value value);
// The type name and, for numbers, booleans, strings and objects, the content:
// `Number(1.5)`, `Boolean(true)`, `String("x")`, `Object {a, b}`; numbers as
// JavaScript writes them (`Number(NaN)`, `Number(1e+21)`). A string and an
// object's list of keys are quoted as every refused value is (debug_quote,
// bounded_quoted_value in base/error.h): at most 256 bytes of them.
std::string describe_value(napi_env env, napi_value value);

Conv<napi_valuetype> type_of(napi_env env, napi_value value);

// Scalar readers.
Conv<std::string> read_string(napi_env env, napi_value value);
// The one reader of whole numbers, of every width (std::int32_t,
// std::int64_t): a number that is whole and within T's range, never cut,
// wrapped or clamped (a field handed back must reach the gateway as it was
// given). A fraction, NaN, an infinity or a value beyond the range is
// refused with InvalidArg, thrown as a RangeError that shows the value as
// JavaScript writes it ("expected a whole number for a 64-bit integer,
// received Number(1e+21)"; "... for a 32-bit integer, ..."). A value that
// is no number fails with NumberExpected ("expected a number for a 32-bit
// integer, received String").
template <class T>
Conv<T> read_whole(napi_env env, napi_value value);
// A number that may have a fraction but must be finite and within the
// 64-bit range [-2^63, 2^63) (a strike, which becomes a 64-bit whole number
// once scaled): NaN, an infinity or a value beyond is refused as
// `read_whole` refuses it ("expected a finite number within the 64-bit
// range, received Number(NaN)").
Conv<double> read_finite64(napi_env env, napi_value value);
Conv<double> read_f64(napi_env env, napi_value value);
Conv<bool> read_bool(napi_env env, napi_value value);

// Scalar writers.
Conv<napi_value> make_string(napi_env env, std::string_view text);
Conv<napi_value> make_i32(napi_env env, std::int32_t value);
Conv<napi_value> make_i64(napi_env env, std::int64_t value);
Conv<napi_value> make_f64(napi_env env, double value);
Conv<napi_value> make_bool(napi_env env, bool value);
Conv<napi_value> make_null(napi_env env);
Conv<napi_value> make_undefined(napi_env env);
Conv<napi_value> make_object(napi_env env);  // "Failed to create napi object"
Conv<napi_value> make_array(napi_env env, std::size_t length);  // "Failed to create napi Array"

// A named property: absent when its type is undefined (or it does not
// exist). Fetch failure: its status and "Failed to get property with field
// `{}`"; type query failure: its status and an empty message.
struct Property {
  bool present = false;
  napi_value value = nullptr;
};
Conv<Property> get_property(napi_env env, napi_value object, const char* name);
// The same with the key as a JavaScript string (`name` for the error text).
Conv<Property> get_property(napi_env env, napi_value object, napi_value key, std::string_view name);
// The same for a value already fetched (`status`: how the fetch went).
Conv<Property> property_of(napi_env env, napi_status status, napi_value value, std::string_view name);

// Sets a named property; failure: its status and
// "Failed to set property with field `{}`".
Conv<Unit> set_property(napi_env env, napi_value object, const char* name, napi_value value);
Conv<Unit> set_property(napi_env env, napi_value object, napi_value key, std::string_view name,
                        napi_value value);

// Stores an array element; failure: its status and
// "Failed to set element with index `{}`".
Conv<Unit> set_element(napi_env env, napi_value array, std::uint32_t index, napi_value value);

// Checks that a value is an array and gives its length:
// "Failed to check given napi value is array"; InvalidArg thrown as a
// TypeError: "expected an array, got undefined" ("... got null") for
// undefined and null, "Given napi value is not an array" for any other value
// that is not an array; "Failed to get Array length".
Conv<std::uint32_t> array_length(napi_env env, napi_value value);
// "Failed to get element with index `{}`".
Conv<napi_value> get_element(napi_env env, napi_value array, std::uint32_t index);

// The arguments of a call and its receiver; missing arguments are undefined.
struct CallArgs {
  static constexpr std::size_t kInline = 8;  // arguments held without an allocation
  napi_value self = nullptr;
  void* data = nullptr;  // the property's data (class_registry.h)
  std::size_t count = 0;
  std::array<napi_value, kInline> few{};
  std::vector<napi_value> more;  // when count > kInline
  napi_value* slots() { return count <= kInline ? few.data() : more.data(); }
  napi_value at(std::size_t i) const { return count <= kInline ? few[i] : more[i]; }
};
CallArgs call_args(napi_env env, napi_callback_info info, std::size_t count);

// Checks that a value is an object (an array is one; a function is not):
// anything else fails with ObjectExpected (a TypeError) "expected an object,
// got undefined" ("... got null"), or with the value described
// ("... got String(\"x\")", "... got Number(5)").
Conv<Unit> expect_object(napi_env env, napi_value value);

// True when the value is undefined or null (absent optional argument).
bool is_nullish(napi_env env, napi_value value);

}  // namespace zelan::js
