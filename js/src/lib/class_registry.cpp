#include "lib/class_registry.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "base/no_destructor.h"

namespace zelan::js {

namespace {

struct ClassEntry {
  std::string native_type;
  std::string js_name;
  std::vector<PropertySpec> properties;
  std::string refusal;  // why the class is not published; empty: it is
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
  static NoDestructor<Registry> instance;
  return instance.get();
}

// Why a property list cannot make a class: a name given twice, or no
// constructor; empty when it can.
std::string list_fault(const std::vector<PropertySpec>& properties) {
  bool has_constructor = false;
  for (std::size_t i = 0; i < properties.size(); ++i) {
    if (properties[i].kind == PropertyKind::Constructor) has_constructor = true;
    for (std::size_t j = 0; j < i; ++j) {
      if (std::string_view(properties[i].name) == properties[j].name) {
        return std::string("duplicate property `") + properties[i].name + "`";
      }
    }
  }
  return has_constructor ? std::string() : std::string("no constructor");
}

// What the constructor check of one class needs; kept by the environment's
// module state for as long as the class lives.
struct ConstructorData {
  std::string js_name;
  napi_callback callback = nullptr;
};

// Every class constructor runs behind this check: called without `new` it
// throws the TypeError a JavaScript class throws; else it runs the class's
// own constructor.
napi_value checked_constructor(napi_env env, napi_callback_info info) {
  napi_value new_target = nullptr;
  void* data = nullptr;
  size_t argc = 0;
  if (napi_get_new_target(env, info, &new_target) != napi_ok ||
      napi_get_cb_info(env, info, &argc, nullptr, nullptr, &data) != napi_ok || data == nullptr) {
    throw_binding_error(env, make_napi_error(napi_generic_failure, "Failed to read the call"));
    return nullptr;
  }
  const auto& constructor = *static_cast<const ConstructorData*>(data);
  if (new_target == nullptr) {
    const std::string message =
        "Class constructor " + constructor.js_name + " cannot be invoked without 'new'";
    napi_throw_type_error(env, nullptr, message.c_str());
    return nullptr;
  }
  return constructor.callback(env, info);
}

// Per-environment state: the stored class constructors and the property
// keys of the record codec.
struct ModuleState {
  std::map<std::string, napi_ref, std::less<>> constructors;
  std::deque<ConstructorData> constructor_data;  // stable addresses
  std::deque<MethodInfo> methods;                 // stable addresses
  // The property keys made so far: a JavaScript array held by a reference
  // (Node-API 8 references only objects, not strings), and each name's place
  // in it.
  napi_ref key_store = nullptr;
  std::unordered_map<const std::string*, std::uint32_t> key_places;
  // nullptr: this environment compiles no JavaScript from text.
  std::unordered_map<const std::vector<std::string>*, napi_ref> makers;
  std::unordered_map<const std::vector<std::string>*, napi_ref> readers;
};

ModuleState* module_state(napi_env env) {
  void* data = nullptr;
  if (napi_get_instance_data(env, &data) != napi_ok) return nullptr;
  return static_cast<ModuleState*>(data);
}

// The environment's finalizer of its module state (napi_set_instance_data):
// it runs while the environment is torn down (a Worker's end, the end of the
// main thread), before the environment itself goes, and deletes every
// reference the state holds.
void delete_module_state(napi_env env, void* data, void* /*hint*/) {
  std::unique_ptr<ModuleState> owned(static_cast<ModuleState*>(data));
  for (const auto& [name, ref] : owned->constructors) napi_delete_reference(env, ref);
  if (owned->key_store != nullptr) napi_delete_reference(env, owned->key_store);
  for (const auto* functions : {&owned->makers, &owned->readers}) {
    for (const auto& [names, ref] : *functions) {
      if (ref != nullptr) napi_delete_reference(env, ref);
    }
  }
}

}  // namespace

bool define_class(std::string_view native_type, std::string_view js_name,
                  std::vector<PropertySpec> properties) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  ClassEntry entry{std::string(native_type), std::string(js_name), std::move(properties), {}};
  entry.refusal = list_fault(entry.properties);
  for (const auto& other : r.classes) {
    if (other.native_type == native_type || other.js_name == js_name) {
      entry.refusal = "defined twice";
    }
  }
  r.classes.push_back(std::move(entry));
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

std::vector<ClassArguments> registered_arguments() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<ClassArguments> out;
  for (const auto& entry : r.classes) {
    ClassArguments& cls = out.emplace_back(ClassArguments{entry.js_name, {}});
    for (const auto& p : entry.properties) {
      if (p.kind != PropertyKind::Getter) cls.methods.push_back(MethodInfo{p.name, p.arguments});
    }
  }
  return out;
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
    if (!entry.refusal.empty()) {
      throw_binding_error(env, make_napi_error(napi_generic_failure,
                                               "Failed to define class `" + entry.js_name +
                                                   "`: " + entry.refusal));
      continue;
    }
    napi_callback constructor = nullptr;
    std::vector<napi_property_descriptor> descriptors;
    std::size_t constructor_at = 0;
    for (const auto& p : entry.properties) {
      if (p.kind == PropertyKind::Constructor) {
        constructor = p.callback;
        constructor_at = descriptors.size();
      }
      napi_property_descriptor d{};
      d.utf8name = p.name;
      d.attributes = napi_default_jsproperty;
      d.data = &raw_state->methods.emplace_back(MethodInfo{p.name, p.arguments});
      if (p.kind == PropertyKind::Method) {
        d.method = p.callback;
      } else if (p.kind == PropertyKind::Getter) {
        d.getter = p.callback;
      }
      descriptors.push_back(d);
    }
    // The instance properties go on the prototype with napi_define_properties
    // rather than napi_define_class, so that the engine adds no receiver
    // check of its own: every method checks its receiver itself and reports
    // the binding's error for a receiver of another class. The engine's own
    // "constructor" property is taken off and put back in its place in the
    // list, so the prototype shows the properties in the list's order.
    napi_value cls = nullptr;
    napi_value prototype = nullptr;
    ConstructorData& checked =
        raw_state->constructor_data.emplace_back(ConstructorData{entry.js_name, constructor});
    napi_status status = napi_define_class(env, entry.js_name.data(), entry.js_name.size(),
                                           checked_constructor, &checked, 0, nullptr, &cls);
    if (status == napi_ok) status = napi_get_named_property(env, cls, "prototype", &prototype);
    if (status == napi_ok) {
      napi_value key = nullptr;
      bool deleted = false;
      status = napi_create_string_utf8(env, "constructor", NAPI_AUTO_LENGTH, &key);
      if (status == napi_ok) status = napi_delete_property(env, prototype, key, &deleted);
      descriptors[constructor_at].value = cls;
      descriptors[constructor_at].data = nullptr;
    }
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

std::string argument_prefix(std::size_t index, std::string_view name) {
  std::string out = "argument " + std::to_string(index + 1);
  if (!name.empty()) {
    out += " `";
    out += name;
    out += '`';
  }
  return out + ": ";
}

std::string argument_prefix(const void* data, std::size_t index) {
  const auto* info = static_cast<const MethodInfo*>(data);
  const bool named = info != nullptr && index < info->arguments.size();
  return argument_prefix(index, named ? std::string_view(info->arguments[index]) : "");
}

napi_ref stored_constructor(napi_env env, std::string_view js_name) {
  ModuleState* state = module_state(env);
  if (state == nullptr) return nullptr;
  auto it = state->constructors.find(js_name);
  return it == state->constructors.end() ? nullptr : it->second;
}

namespace {

std::atomic<bool> g_record_makers{true};

// The value of the script `source` when it is of type `expected`; nullptr
// when scripts are turned off (tests), or when JavaScript cannot be compiled
// from text here, or when the value is of another type.
napi_value script_value(napi_env env, const std::string& source, napi_valuetype expected) {
  if (!g_record_makers.load(std::memory_order_relaxed)) return nullptr;
  napi_value text = nullptr;
  napi_value value = nullptr;
  napi_valuetype type = napi_undefined;
  if (napi_create_string_utf8(env, source.data(), source.size(), &text) != napi_ok ||
      napi_run_script(env, text, &value) != napi_ok || napi_typeof(env, value, &type) != napi_ok ||
      type != expected) {
    drop_pending_exception(env);
    return nullptr;
  }
  return value;
}

// `name` as a string literal of a script: the engine keeps such strings
// interned, so a property looked up by one is found without hashing and
// searching the engine's string table on every use. Written as a JSON
// string, so no name can change what the script does.
napi_value interned_string(napi_env env, const std::string& name) {
  return script_value(env, nlohmann::json(name).dump(), napi_string);
}

}  // namespace

napi_value property_key(napi_env env, const std::string& name) {
  ModuleState* state = module_state(env);
  napi_value key = nullptr;
  napi_value store = nullptr;
  if (state != nullptr && state->key_store != nullptr &&
      napi_get_reference_value(env, state->key_store, &store) == napi_ok && store != nullptr) {
    if (auto it = state->key_places.find(&name); it != state->key_places.end()) {
      if (napi_get_element(env, store, it->second, &key) == napi_ok && key != nullptr) return key;
    }
  }
  key = interned_string(env, name);
  if (key == nullptr && napi_create_string_utf8(env, name.data(), name.size(), &key) != napi_ok)
    return nullptr;
  if (state == nullptr) return key;
  if (store == nullptr) {
    if (napi_create_array(env, &store) != napi_ok) return key;
    napi_ref ref = nullptr;
    if (napi_create_reference(env, store, 1, &ref) != napi_ok) return key;
    if (state->key_store != nullptr) napi_delete_reference(env, state->key_store);
    state->key_store = ref;
    state->key_places.clear();
  }
  const auto place = static_cast<std::uint32_t>(state->key_places.size());
  if (napi_set_element(env, store, place, key) == napi_ok) state->key_places.emplace(&name, place);
  return key;
}

namespace {

// The source of a shaped maker (see `shaped_maker`): the names are written
// as JSON strings, so no name can change what the function does; the
// variant tables are constants of a closure around the function.
std::string shaped_maker_source(const std::vector<std::string>& shape, bool success) {
  std::string tables;
  std::string params;
  std::string body;
  for (std::size_t i = 0; i + 1 < shape.size(); i += 2) {
    const std::string n = std::to_string(i / 2);
    const std::string arg = "v" + n;
    const std::string key = nlohmann::json(shape[i]).dump();
    if (!params.empty()) params += ",";
    params += arg;
    if (shape[i + 1].empty()) {
      body += "if(" + arg + "!==undefined)o[" + key + "]=" + arg + ";";
    } else {
      tables += "const t" + n + "=" + shape[i + 1] + ";";
      body += "if(" + arg + "!==undefined)o[" + key + "]=typeof " + arg + "===\"number\"?t" + n +
              "[" + arg + "]:" + arg + ";";
    }
  }
  const std::string made = success ? "return {isSuccess:true,data:o};" : "return o;";
  return "(function(){\"use strict\";" + tables + "return function(" + params + "){const o={};" +
         body + made + "};})()";
}

// The source of a record maker: a shaped maker without variant tables.
std::string record_maker_source(const std::vector<std::string>& names) {
  std::vector<std::string> shape;
  shape.reserve(2 * names.size());
  for (const std::string& name : names) {
    shape.push_back(name);
    shape.emplace_back();
  }
  return shaped_maker_source(shape, false);
}

std::string shaped_record_source(const std::vector<std::string>& shape) {
  return shaped_maker_source(shape, false);
}

std::string shaped_success_source(const std::vector<std::string>& shape) {
  return shaped_maker_source(shape, true);
}

// The source of a record reader, the names written as JSON strings.
std::string record_reader_source(const std::vector<std::string>& names) {
  std::string items;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) items += ",";
    items += "o[" + nlohmann::json(names[i]).dump() + "]";
  }
  return "(function(o){\"use strict\";return [" + items + "];})";
}

using FunctionCache = std::unordered_map<const std::vector<std::string>*, napi_ref>;

// The function of `names` kept in `cache` (the member `cache` of the
// environment's state), compiled from `source(names)` the first time.
napi_value cached_function(napi_env env, FunctionCache ModuleState::*cache,
                           std::string (*source)(const std::vector<std::string>&),
                           const std::vector<std::string>& names) {
  if (!g_record_makers.load(std::memory_order_relaxed)) return nullptr;
  ModuleState* state = module_state(env);
  if (state == nullptr) return nullptr;
  FunctionCache& functions = state->*cache;
  if (auto it = functions.find(&names); it != functions.end()) {
    napi_value function = nullptr;
    if (it->second == nullptr || napi_get_reference_value(env, it->second, &function) != napi_ok) {
      return nullptr;
    }
    return function;
  }
  napi_value function = script_value(env, source(names), napi_function);
  napi_ref ref = nullptr;
  if (function != nullptr && napi_create_reference(env, function, 1, &ref) != napi_ok) ref = nullptr;
  functions.emplace(&names, ref);
  return ref != nullptr ? function : nullptr;
}

}  // namespace

void set_record_makers_enabled(bool enabled) { g_record_makers.store(enabled); }

napi_value record_maker(napi_env env, const std::vector<std::string>& names) {
  return cached_function(env, &ModuleState::makers, record_maker_source, names);
}

napi_value shaped_maker(napi_env env, const std::vector<std::string>& shape, bool success) {
  return cached_function(env, &ModuleState::makers,
                         success ? shaped_success_source : shaped_record_source, shape);
}

std::string js_array_literal(const std::vector<std::string_view>& texts) {
  std::string out = "[";
  for (const std::string_view text : texts) {
    if (out.size() > 1) out += ",";
    out += nlohmann::json(std::string(text)).dump();
  }
  return out + "]";
}

napi_value record_reader(napi_env env, const std::vector<std::string>& names) {
  return cached_function(env, &ModuleState::readers, record_reader_source, names);
}

}  // namespace zelan::js
