/*
 * Builds the `Delivery` values the pump passes to JavaScript callbacks; each one carries a builder
 * that makes the argument list later, on the JavaScript thread. `deliver_value` yields (null,
 * value), `deliver_error` yields a single `Error`, and `deliver_event` wraps `deliver_value` with
 * a two-element array. Every builder stops at the first N-API step that fails and returns that
 * error, so a callback never receives a partly built argument list.
 */
#include "callback/delivery.h"

#include <utility>

#include "lib/js_value.h"

namespace zelan::js {

// `make_value` is moved into the builder, so the builder owns whatever record that function
// captured until the builder runs or is dropped.
Delivery deliver_value(CallbackSlot slot, std::function<Conv<napi_value>(napi_env)> make_value) {
  return Delivery{slot, [make = std::move(make_value)](napi_env env)
                            -> Conv<std::vector<napi_value>> {
                    // The null is made before the value, which fixes the argument order as (null,
                    // value).
                    auto null = make_null(env);
                    if (!null.ok()) return std::move(null).error();
                    auto value = make(env);
                    if (!value.ok()) return std::move(value).error();
                    return std::vector<napi_value>{null.value(), value.value()};
                  }};
}

Delivery deliver_error(CallbackSlot slot, std::string text) {
  return Delivery{slot, [text = std::move(text)](napi_env env) -> Conv<std::vector<napi_value>> {
                    // "GenericFailure" becomes the error's `code` through `napi_create_error`'s
                    // code argument, and `text` becomes its message.
                    auto code = make_string(env, "GenericFailure");
                    if (!code.ok()) return std::move(code).error();
                    auto message = make_string(env, text);
                    if (!message.ok()) return std::move(message).error();
                    napi_value error = nullptr;
                    const napi_status status =
                        napi_create_error(env, code.value(), message.value(), &error);
                    if (status != napi_ok) {
                      return make_napi_error(status, "Failed to create a napi error");
                    }
                    return std::vector<napi_value>{error};
                  }};
}

// `code` and `message` are captured by value because the builder runs later, on the JavaScript
// thread.
Delivery deliver_event(std::string code, std::string message) {
  return deliver_value(
      CallbackSlot::Event,
      [code = std::move(code), message = std::move(message)](napi_env env) -> Conv<napi_value> {
        auto pair = make_array(env, 2);
        // `pair` already has the builder's return type, so a failed array is returned as it is.
        if (!pair.ok()) return pair;
        auto first = make_string(env, code);
        if (!first.ok()) return first;
        auto second = make_string(env, message);
        if (!second.ok()) return second;
        // The elements are set only after both strings exist, and a failed set returns its error,
        // so a half-filled pair is never delivered.
        auto set0 = set_element(env, pair.value(), 0, first.value());
        if (!set0.ok()) return std::move(set0).error();
        auto set1 = set_element(env, pair.value(), 1, second.value());
        if (!set1.ok()) return std::move(set1).error();
        return pair;
      });
}

}  // namespace zelan::js
