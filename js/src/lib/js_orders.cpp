/*
 * Registers load-time test hooks for the two JavaScript order records: a round trip of each, and
 * the printed form of each after it is copied into the SDK's order.
 */
#include "lib/js_orders.h"

#include <fmt/format.h>

#include "lib/testing_registry.h"
#include "lib/js_value.h"

namespace zelan::js {

namespace {

// Test view of the copy into the SDK's record: its printed form.
template <class JsRecord, class Copy>
Conv<napi_value> sdk_order_text(napi_env env, napi_value value, Copy copy) {
  // A read failure is returned unchanged, so the test sees the record reader's own error.
  auto read = read_record<JsRecord>(env, value);
  if (!read.ok()) return std::move(read).error();
  return make_string(env, fmt::format("{}", copy(std::move(read).value())));
}

Conv<napi_value> stock_order_text(napi_env env, napi_value value) {
  return sdk_order_text<JsOrder>(env, value, order_to_sdk_order);
}
Conv<napi_value> futopt_order_text(napi_env env, napi_value value) {
  return sdk_order_text<JsFutOptOrder>(env, value, futopt_order_to_sdk_order);
}

// The "->" names select the copy views; the other two only read the JavaScript record and write it
// back.
const bool registered = register_test_record("JsOrder", round_trip_of<JsOrder>) &&
                        register_test_record("JsFutOptOrder", round_trip_of<JsFutOptOrder>) &&
                        register_test_record("JsOrder->Order", stock_order_text) &&
                        register_test_record("JsFutOptOrder->FutOptOrder", futopt_order_text);

}  // namespace

}  // namespace zelan::js
