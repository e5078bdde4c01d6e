// The 26 enumeration exports, registered at load time in table order, and
// the builder of their objects.
#include "lib/js_enum.h"

#include <string>

#include "lib/class_registry.h"
#include "lib/testing_registry.h"

namespace zelan::js {

Conv<napi_value> build_enum_object(napi_env env, const enums::EnumInfo& info) {
  auto object = make_object(env);
  if (!object.ok()) return object;
  for (const enums::VariantInfo& variant : info.variants) {
    auto text = make_string(env, variant.name);
    if (!text.ok()) return text;
    const std::string key(variant.name);
    const napi_status status =
        napi_set_named_property(env, object.value(), key.c_str(), text.value());
    if (status != napi_ok) {
      return make_napi_error(status, fmt::format("Failed to defined enum `{}`", info.name));
    }
  }
  return object;
}

namespace {

bool register_enum_exports() {
  for (const enums::EnumInfo& info : enums::all()) {
    register_export(info.name, [&info](napi_env env) { return build_enum_object(env, info); });
  }
  return true;
}

const bool registered_exports = register_enum_exports();

// The readers of the readable enumerations, reachable by name from the test
// hooks.
#define ZELAN_JS_TEST_ENUM(Name, readable)                                 \
  const bool registered_test_##Name =                                      \
      !(readable) || register_test_enum(#Name, enum_index_of<::zelan::Name>, \
                                        optional_enum_of<::zelan::Name>);
ZELAN_ENUM_LIST(ZELAN_JS_TEST_ENUM)
#undef ZELAN_JS_TEST_ENUM

}  // namespace

}  // namespace zelan::js
