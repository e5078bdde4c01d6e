// Class registrations of the four service classes and their constructors.
// Their methods are registered by the classes' own files.
#include "lib/service_objects.h"

#include <fmt/format.h>

#include "lib/binding_error.h"
#include "lib/class_registry.h"
#include "lib/js_value.h"
#include "lib/native_object.h"

namespace zelan::js {

template <class T>
napi_value construct_service_object(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 0);
    if (constructing_from_native()) return call.self;
    const napi_status status = wrap(env, call.self, std::make_unique<T>());
    if (status != napi_ok) {
      fail(status, fmt::format("Failed to initialize class `{}`", T::kClassName));
    }
    return call.self;
  });
}

namespace {

template <class T>
bool register_service_class() {
  return register_class(T::kNativeType, T::kClassName) &&
         add_class_properties(T::kNativeType, {{"constructor", PropertyKind::Constructor,
                                                construct_service_object<T>}});
}

const bool registered = register_service_class<JsStock>() &&
                        register_service_class<JsAccounting>() &&
                        register_service_class<JsFutOpt>() &&
                        register_service_class<JsFutOptAccounting>();

}  // namespace

}  // namespace zelan::js
