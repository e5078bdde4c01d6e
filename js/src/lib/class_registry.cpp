#include "lib/class_registry.h"

#include <map>
#include <memory>
#include <mutex>

namespace zelan::js {

namespace {

struct ClassEntry {
  std::string native_type;
  std::string js_name;  // empty until a registration names the class
  std::vector<PropertySpec> properties;
};

struct ExportEntry {
  std::string js_name;
  ExportBuilder builder;
};

struct Registry {
  std::mutex mutex;
  std::vector<ClassEntry> classes;  // first-registration order
  std::vector<ExportEntry> exports;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

ClassEntry& entry_for(Registry& r, std::string_view native_type) {
  for (auto& entry : r.classes) {
    if (entry.native_type == native_type) return entry;
  }
  r.classes.push_back(ClassEntry{std::string(native_type), {}, {}});
  return r.classes.back();
}

// Per-environment state: the stored class constructors.
struct ModuleState {
  std::map<std::string, napi_ref, std::less<>> constructors;
};

ModuleState* module_state(napi_env env) {
  void* data = nullptr;
  if (napi_get_instance_data(env, &data) != napi_ok) return nullptr;
  return static_cast<ModuleState*>(data);
}

void delete_module_state(napi_env /*env*/, void* data, void* /*hint*/) {
  std::unique_ptr<ModuleState> owned(static_cast<ModuleState*>(data));
}

napi_value missing_constructor(napi_env env, napi_callback_info /*info*/) {
  throw_binding_error(env, make_napi_error(napi_generic_failure, "class has no constructor"));
  return nullptr;
}

}  // namespace

bool register_class(std::string_view native_type, std::string_view js_name) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  entry_for(r, native_type).js_name = std::string(js_name);
  return true;
}

bool add_class_properties(std::string_view native_type, std::vector<PropertySpec> properties) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto& entry = entry_for(r, native_type);
  for (auto& p : properties) entry.properties.push_back(p);
  return true;
}

bool register_export(std::string_view js_name, ExportBuilder builder) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.exports.push_back(ExportEntry{std::string(js_name), std::move(builder)});
  return true;
}

std::vector<std::string> registered_class_names() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  for (const auto& entry : r.classes) names.push_back(entry.js_name);
  return names;
}

napi_value publish_module(napi_env env, napi_value exports) {
  auto state = std::make_unique<ModuleState>();
  ModuleState* raw_state = state.get();
  if (napi_set_instance_data(env, raw_state, delete_module_state, nullptr) == napi_ok) {
    state.release();  // owned by the environment now
  } else {
    throw_binding_error(env, make_napi_error(napi_generic_failure,
                                             "Failed to store the module's instance data"));
    return exports;
  }

  std::vector<ClassEntry> classes;
  std::vector<ExportEntry> enum_exports;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    classes = r.classes;
    enum_exports = r.exports;
  }

  for (const auto& entry : classes) {
    if (entry.js_name.empty()) continue;
    napi_callback constructor = missing_constructor;
    std::vector<napi_property_descriptor> descriptors;
    for (const auto& p : entry.properties) {
      if (p.kind == PropertyKind::Constructor) {
        constructor = p.callback;
        continue;
      }
      napi_property_descriptor d{};
      d.utf8name = p.name;
      d.attributes = napi_default_jsproperty;
      d.data = p.data;
      if (p.kind == PropertyKind::Method) {
        d.method = p.callback;
      } else {
        d.getter = p.callback;
      }
      descriptors.push_back(d);
    }
    // The instance properties go on the prototype with napi_define_properties
    // rather than napi_define_class, so that the engine adds no receiver
    // check of its own: every method checks its receiver itself and reports
    // the binding's error for a receiver of another class.
    napi_value cls = nullptr;
    napi_value prototype = nullptr;
    napi_status status = napi_define_class(env, entry.js_name.data(), entry.js_name.size(),
                                           constructor, nullptr, 0, nullptr, &cls);
    if (status == napi_ok) status = napi_get_named_property(env, cls, "prototype", &prototype);
    if (status == napi_ok && !descriptors.empty()) {
      status = napi_define_properties(env, prototype, descriptors.size(), descriptors.data());
    }
    if (status != napi_ok) {
      throw_binding_error(env, make_napi_error(status, "Failed to define class `" +
                                                           entry.js_name + "`"));
      continue;
    }
    status = napi_set_named_property(env, exports, entry.js_name.c_str(), cls);
    if (status != napi_ok) {
      throw_binding_error(env, make_napi_error(status, "Failed to set class `" +
                                                           entry.js_name + "` on exports"));
      continue;
    }
    napi_ref ref = nullptr;
    if (napi_create_reference(env, cls, 1, &ref) == napi_ok) {
      raw_state->constructors[entry.js_name] = ref;
    }
  }

  for (const auto& e : enum_exports) {
    auto object = e.builder(env);
    if (!object.ok()) {
      throw_binding_error(env, object.error());
      continue;
    }
    const napi_status status = napi_set_named_property(env, exports, e.js_name.c_str(),
                                                       object.value());
    if (status != napi_ok) {
      throw_binding_error(env, make_napi_error(status, "Failed to set `" + e.js_name +
                                                           "` on exports"));
    }
  }
  return exports;
}

napi_ref stored_constructor(napi_env env, std::string_view js_name) {
  ModuleState* state = module_state(env);
  if (state == nullptr) return nullptr;
  auto it = state->constructors.find(js_name);
  return it == state->constructors.end() ? nullptr : it->second;
}

}  // namespace zelan::js
