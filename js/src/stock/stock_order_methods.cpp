// The single stock order methods of `Stock`: placeOrder, cancelOrder,
// modifyPrice, modifyQuantity, makeModifyPriceObj and makeModifyQuantityObj.
//
// The four order methods read every argument first (a failure throws and
// sends nothing), then lock the SdkClient mutex only for the order entry
// itself, release it, wait for the gateway's reply (whatever `unblock`
// says), log their elapsed time and return a JsResult whose data is the
// OrderResult. The two builders need no client and throw their one SDK
// failure (an order result that cannot be changed).
//
// Thread rules: JavaScript thread only. Lock order: the SdkClient mutex,
// then (inside the order entry) the connector's; neither is held while the
// method waits.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "lib/binding_error.h"
#include "lib/class_registry.h"
#include "lib/js_account.h"
#include "lib/js_orders.h"
#include "lib/js_result.h"
#include "lib/js_value.h"
#include "lib/native_object.h"
#include "lib/order_result_js.h"
#include "lib/service_objects.h"
#include "stock/change_request_js.h"
#include "stock/stock_client.h"
#include "zelan/zelan_sdk/stock/order.h"
#include "zelan/zelan_sdk/stock/order_wait.h"

namespace zelan::js {
namespace {

// The four order methods: receiver, then the arguments (account, the order
// or change read by `read`, the optional `unblock`), then, from the clock
// read on: take the client, run `enter` under the SdkClient mutex, wait
// without it, log `tag` with the elapsed time and build the JsResult.
template <class Read, class Enter>
napi_value order_method(napi_env env, napi_callback_info info, std::string_view tag, Read read,
                        Enter enter) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 3);
    const JsStock& stock = *take(unwrap<JsStock>(env, call.self));
    const Account account = take(account_from_js(env, call.at(0)));
    auto request = take(read(env, call.at(1)));
    const bool unblock = take(optional_from_js<bool>(env, call.at(2))).value_or(false);

    const auto started = std::chrono::steady_clock::now();
    const StockClient client = take(stock_client(stock));
    Result<PendingCall> sent = [&] {
      std::lock_guard lock(client.mutex());
      return enter(client.sdk(), account, std::move(request), unblock);
    }();
    Result<OrderResult> result = finish_order_entry(std::move(sent), tag, started);
    return take(js_result_to_js(env, JsResult<OrderResult>::from(std::move(result))));
  });
}

Conv<Order> read_order(napi_env env, napi_value value) {
  auto order = order_from_js(env, value);
  if (!order.ok()) return std::move(order).error();
  return order_to_sdk_order(std::move(order).value());
}

napi_value place_order_js(napi_env env, napi_callback_info info) {
  return order_method(env, info, "[place_order]: ", read_order,
                      [](SdkClient& c, const Account& a, Order order, bool unblock) {
                        return place_order(c, a, std::move(order), unblock);
                      });
}

napi_value cancel_order_js(napi_env env, napi_callback_info info) {
  return order_method(env, info, "[cancel_order]: ", from_js<OrderResult>,
                      [](SdkClient& c, const Account& a, const OrderResult& order, bool unblock) {
                        return cancel_order(c, a, order, unblock);
                      });
}

napi_value modify_price_js(napi_env env, napi_callback_info info) {
  return order_method(env, info, "[modify_price]: ", from_js<ModifyPrice>,
                      [](SdkClient& c, const Account& a, const ModifyPrice& change, bool unblock) {
                        return modify_price(c, a, change, unblock);
                      });
}

napi_value modify_quantity_js(napi_env env, napi_callback_info info) {
  return order_method(
      env, info, "[modify_quantity]: ", from_js<ModifyQuantity>,
      [](SdkClient& c, const Account& a, const ModifyQuantity& change, bool unblock) {
        return modify_quantity(c, a, change, unblock);
      });
}

[[noreturn]] void throw_cannot_modify() {
  fail(napi_generic_failure, SdkError::of(SdkError::Kind::CanNotModifyError).display());
}

napi_value make_modify_price_obj_js(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 3);
    take(unwrap<JsStock>(env, call.self));
    const OrderResult order = take(from_js<OrderResult>(env, call.at(0)));
    std::optional<std::string> price = take(optional_from_js<std::string>(env, call.at(1)));
    std::optional<PriceType> price_type = take(optional_from_js<PriceType>(env, call.at(2)));
    if (!order.stock_no || !order.price_type) throw_cannot_modify();

    ModifyPrice change;
    change.txse = order.seq_no;
    change.order_no = order.order_no.value_or("");
    change.date = order.date;
    change.asty = std::string(1, '1');  // (a literal assignment trips a GCC 12 -Wrestrict false alarm)
    change.price_type = *order.price_type;
    change.stock_no = *order.stock_no;
    change.new_price_type = price_type ? price_type : (price ? std::optional(PriceType::Limit)
                                                             : std::nullopt);
    change.new_price = std::move(price);
    change.market_type = order.market_type;
    return take(to_js(env, change));
  });
}

napi_value make_modify_quantity_obj_js(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 2);
    take(unwrap<JsStock>(env, call.self));
    const OrderResult order = take(from_js<OrderResult>(env, call.at(0)));
    const std::int64_t quantity = take(from_js<std::int64_t>(env, call.at(1)));
    if (!order.stock_no) throw_cannot_modify();

    ModifyQuantity change;
    change.txse = order.seq_no;
    change.order_no = order.order_no.value_or("");
    change.date = order.date;
    change.asty = std::string(1, '1');  // (a literal assignment trips a GCC 12 -Wrestrict false alarm)
    change.market_type = order.market_type;
    change.stock_no = *order.stock_no;
    change.new_quantity = quantity;
    return take(to_js(env, change));
  });
}

const bool registered = add_class_properties(
    JsStock::kNativeType,
    {
        {"cancelOrder", PropertyKind::Method, cancel_order_js},
        {"makeModifyPriceObj", PropertyKind::Method, make_modify_price_obj_js},
        {"makeModifyQuantityObj", PropertyKind::Method, make_modify_quantity_obj_js},
        {"modifyPrice", PropertyKind::Method, modify_price_js},
        {"modifyQuantity", PropertyKind::Method, modify_quantity_js},
        {"placeOrder", PropertyKind::Method, place_order_js},
    });

}  // namespace
}  // namespace zelan::js
