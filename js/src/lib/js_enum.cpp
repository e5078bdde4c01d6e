#include "lib/js_enum.h"

#include <string>

namespace zelan::js {

Conv<napi_value> build_enum_object(napi_env env, std::string_view enum_name,
                                   std::span<const std::string_view> variants) {
  auto object = make_object(env);
  if (!object.ok()) return object;
  for (const std::string_view variant : variants) {
    auto text = make_string(env, variant);
    if (!text.ok()) return text;
    const std::string key(variant);
    const napi_status status =
        napi_set_named_property(env, object.value(), key.c_str(), text.value());
    if (status != napi_ok) {
      return make_napi_error(status, fmt::format("Failed to defined enum `{}`", enum_name));
    }
  }
  return object;
}

}  // namespace zelan::js
