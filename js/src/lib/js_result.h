// `JsResult`: what every order and query method (and the logins and
// recoverEventData) hands back to JavaScript.
//
// The JavaScript object gets `isSuccess` first, then `data` only when the
// native data is present, then `message` only when the native message is
// present; an absent value is never written (no null, no undefined). An SDK
// failure becomes `isSuccess` false with the error's outermost display text
// as `message`; it is never thrown. The data is written by its type's
// JsCodec (a record table, a list of records, a string, ...).
//
// Thread rules: JavaScript thread only.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "lib/binding_error.h"
#include "lib/js_value.h"
#include "lib/record_codec.h"

namespace zelan::js {

template <class T>
struct JsResult {
  bool is_success = false;
  std::optional<std::string> message;
  std::optional<T> data;

  static JsResult success(T data) { return JsResult{true, std::nullopt, std::move(data)}; }
  static JsResult failure(std::string message) {
    return JsResult{false, std::move(message), std::nullopt};
  }
  // Success with the value, or failure with the error's display text.
  static JsResult from(Result<T>&& result) {
    if (result.ok()) return success(std::move(result).value());
    return failure(result.error().display());
  }
};

// "isSuccess", "data", "message": the result object's properties in order.
const std::vector<std::string>& js_result_names();

template <class T>
Conv<napi_value> js_result_to_js(napi_env env, const JsResult<T>& result) {
  if constexpr (JsRecord<T>) {
    // A record's success: its object and the result around it in one call.
    if (result.is_success && result.data && !result.message) {
      if (napi_value maker = shaped_maker(env, detail::maker_shape<T, true>(), true); maker != nullptr) {
        return detail::call_maker(env, maker, *result.data);
      }
    }
  }
  auto flag = make_bool(env, result.is_success);
  if (!flag.ok()) return flag;
  napi_value data = nullptr;
  if (result.data) {
    auto made = to_js(env, *result.data);
    if (!made.ok()) return made;
    data = made.value();
  }
  napi_value message = nullptr;
  if (result.message) {
    auto text = make_string(env, *result.message);
    if (!text.ok()) return text;
    message = text.value();
  }
  if (napi_value maker = record_maker(env, js_result_names()); maker != nullptr) {
    napi_value undefined = nullptr;
    napi_get_undefined(env, &undefined);
    napi_value values[] = {flag.value(), data != nullptr ? data : undefined,
                           message != nullptr ? message : undefined};
    napi_value object = nullptr;
    const napi_status status = napi_call_function(env, undefined, maker, 3, values, &object);
    if (status != napi_ok) return make_napi_error(status, "Failed to create napi object");
    return object;
  }
  auto object = make_object(env);
  if (!object.ok()) return object;
  auto set = set_property(env, object.value(), "isSuccess", flag.value());
  if (!set.ok()) return std::move(set).error();
  if (data != nullptr) {
    set = set_property(env, object.value(), "data", data);
    if (!set.ok()) return std::move(set).error();
  }
  if (message != nullptr) {
    set = set_property(env, object.value(), "message", message);
    if (!set.ok()) return std::move(set).error();
  }
  return object;
}

}  // namespace zelan::js
