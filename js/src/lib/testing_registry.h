// Name-keyed conversions that the test hooks (testing_exports.h) reach:
// record round trips, enumeration readers and callback deliveries. The files
// that define record tables and enumerations register theirs at load time.
//
// Thread rules: registration at load time; lookups on the JavaScript thread.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "callback/delivery.h"
#include "lib/binding_error.h"
#include "lib/js_enum.h"
#include "lib/js_result.h"
#include "lib/record_codec.h"

namespace zelan::js {

using RoundTripFn = Conv<napi_value> (*)(napi_env, napi_value);
using EnumReadFn = Conv<std::size_t> (*)(napi_env, napi_value);
using OptionalEnumFn = Conv<napi_value> (*)(napi_env, napi_value);
using TestDeliveryFn = Conv<Delivery> (*)(napi_env, CallbackSlot, napi_value,
                                          std::optional<std::string>);

#ifdef ZELAN_TESTING_EXPORTS

bool register_test_record(std::string_view name, RoundTripFn fn);
bool register_test_enum(std::string_view name, EnumReadFn read, OptionalEnumFn read_optional);
bool register_test_delivery(std::string_view name, TestDeliveryFn fn);
// Result builders: the success result object of the data read from the
// value with the type's conversion.
bool register_test_result(std::string_view name, RoundTripFn fn);

Conv<napi_value> test_round_trip(napi_env env, std::string_view name, napi_value value);
Conv<std::size_t> test_read_enum(napi_env env, std::string_view name, napi_value value);
Conv<napi_value> test_optional_enum(napi_env env, std::string_view name, napi_value value);
Conv<napi_value> test_result(napi_env env, std::string_view name, napi_value value);
Conv<Delivery> make_test_delivery(napi_env env, CallbackSlot slot, std::string_view name,
                                  napi_value value, std::optional<std::string> error);

#else

inline bool register_test_record(std::string_view, RoundTripFn) { return true; }
inline bool register_test_enum(std::string_view, EnumReadFn, OptionalEnumFn) { return true; }
inline bool register_test_delivery(std::string_view, TestDeliveryFn) { return true; }
inline bool register_test_result(std::string_view, RoundTripFn) { return true; }

#endif

template <class T>
Conv<napi_value> round_trip_of(napi_env env, napi_value value) {
  auto read = from_js<T>(env, value);
  if (!read.ok()) return std::move(read).error();
  return to_js<T>(env, read.value());
}

template <class T>
Conv<napi_value> success_result_of(napi_env env, napi_value value) {
  auto read = from_js<T>(env, value);
  if (!read.ok()) return std::move(read).error();
  return js_result_to_js(env, JsResult<T>::success(std::move(read).value()));
}

template <JsEnum E>
Conv<std::size_t> enum_index_of(napi_env env, napi_value value) {
  auto read = read_enum<E>(env, value);
  if (!read.ok()) return std::move(read).error();
  return static_cast<std::size_t>(read.value());
}

template <JsEnum E>
Conv<napi_value> optional_enum_of(napi_env env, napi_value value) {
  auto read = optional_from_js<E>(env, value);
  if (!read.ok()) return std::move(read).error();
  if (!read.value()) return make_null(env);
  return write_enum<E>(env, *read.value());
}

}  // namespace zelan::js
