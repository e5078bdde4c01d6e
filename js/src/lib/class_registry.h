// The process-wide registry of JavaScript classes and module exports.
//
// At library load (static initialisers, before Node.js calls the module
// entry) each class records itself: a registration names a native type, and
// either names the class (JavaScript name) or adds properties to it.
// Registrations with the same native type add up to one class, in any order.
// Enumerations record an export builder each, in table order.
//
// `publish_module` (the module entry) defines every class with
// napi_define_class, sets it on `exports`, keeps a reference to its
// constructor per environment (`stored_constructor`), then builds and sets
// every enumeration export.
//
// Thread rules: registration at load time only; everything else on the
// JavaScript thread.
#pragma once

#include <node_api.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/binding_error.h"

namespace zelan::js {

enum class PropertyKind { Constructor, Method, Getter };

struct PropertySpec {
  const char* name;
  PropertyKind kind;
  napi_callback callback;
  void* data = nullptr;  // handed to the callback (napi_get_cb_info)
};

// Names the class of a native type ("JsCoreSDK" -> "CoreSdk").
bool register_class(std::string_view native_type, std::string_view js_name);
// Adds properties, in order, to the class of a native type.
bool add_class_properties(std::string_view native_type, std::vector<PropertySpec> properties);

using ExportBuilder = std::function<Conv<napi_value>(napi_env)>;
// Adds a module export (the enumerations), published in registration order.
bool register_export(std::string_view js_name, ExportBuilder builder);

// The module entry's work; returns `exports`.
napi_value publish_module(napi_env env, napi_value exports);

// The stored constructor of a published class, or nullptr when no class of
// that name was published in this environment.
napi_ref stored_constructor(napi_env env, std::string_view js_name);

// Names of the registered classes, in first-registration order (for tests and
// diagnostics).
std::vector<std::string> registered_class_names();

}  // namespace zelan::js
