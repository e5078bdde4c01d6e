// The constructor of the four service classes; each class's own file
// registers it with its methods.
#include "lib/service_objects.h"

#include <fmt/format.h>

#include "lib/binding_error.h"
#include "lib/js_value.h"
#include "lib/native_object.h"

namespace zelan::js {

// Takes no arguments. Any status other than napi_ok from wrap is turned into an error through
// fail.
template <class T>
napi_value construct_service_object(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 0);
    // While native code constructs the instance, nothing is wrapped here, so the caller can attach
    // its own object holding a client.
    if (constructing_from_native()) return call.self;
    // A default-built T has no client, so its methods that need one fail.
    const napi_status status = wrap(env, call.self, std::make_unique<T>());
    if (status != napi_ok) {
      fail(status, "Failed to initialize class `constructor`");
    }
    return call.self;
  });
}

// These explicit instantiations let each class's own file register this constructor.
template napi_value construct_service_object<JsStock>(napi_env, napi_callback_info);
template napi_value construct_service_object<JsAccounting>(napi_env, napi_callback_info);
template napi_value construct_service_object<JsFutOpt>(napi_env, napi_callback_info);
template napi_value construct_service_object<JsFutOptAccounting>(napi_env, napi_callback_info);

}  // namespace zelan::js
