// JavaScript class `TovikRealtime`: hands the fixed service endpoints to
// JavaScript. Holds no state; its native object exists only so that the
// instance can be wrapped. The getters ignore their receiver.
#include <node_api.h>

#include <memory>
#include <string>

#include "lib/binding_error.h"
#include "lib/class_registry.h"
#include "lib/js_value.h"
#include "lib/native_object.h"
#include "zelan/endpoints.h"

namespace zelan::js {

namespace {

struct JsTovikRealtime {
  static constexpr const char* kNativeType = "JsTovikRealtime";
  static constexpr napi_type_tag kTypeTag = {0x7a656c616e746f76ULL, 0x696b7265616c0001ULL};
};

napi_value construct(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 0);
    const napi_status status = wrap(env, call.self, std::make_unique<JsTovikRealtime>());
    if (status != napi_ok) fail(status, "Failed to initialize class `TovikRealtime`");
    return call.self;
  });
}

template <std::string (*Url)()>
napi_value url_getter(napi_env env, napi_callback_info /*info*/) {
  return method_frame(env, [&] { return take(make_string(env, Url())); });
}

const bool registered = define_class(
    "JsTovikRealtime", "TovikRealtime",
    {
        constructor(construct),
        getter("zelanWsUrl", url_getter<endpoints::zelan_ws_url>),
        getter("realtimeRestUrl", url_getter<endpoints::realtime_rest_url>),
        getter("realtimeWsNormalUrl", url_getter<endpoints::realtime_ws_normal_url>),
        getter("realtimeWsSpeedUrl", url_getter<endpoints::realtime_ws_speed_url>),
    });

}  // namespace

}  // namespace zelan::js
