// The process-wide registry of JavaScript classes and module exports.
//
// At library load (static initialisers, before Node.js calls the module
// entry) each class records itself once, from one ordered list: its native
// type, its JavaScript name and every property (the constructor included)
// in the order the prototype shows them. A second class of the same native
// type or JavaScript name, or a property name given twice, is refused: the
// module entry then throws instead of publishing that class. Enumerations
// record an export builder each, in table order.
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
#include <utility>
#include <vector>

#include "lib/binding_error.h"

namespace zelan::js {

enum class PropertyKind { Constructor, Method, Getter };

struct PropertySpec {
  const char* name;
  PropertyKind kind;
  napi_callback callback;
  // The names of a method's arguments, for the texts of its argument errors.
  std::vector<std::string> arguments{};
};

// What a method or getter callback finds as its data (napi_get_cb_info):
// its property's name and argument names. Lives as long as the class.
struct MethodInfo {
  std::string name;
  std::vector<std::string> arguments;
};

inline PropertySpec method(const char* name, napi_callback callback,
                           std::vector<std::string> arguments = {}) {
  return {name, PropertyKind::Method, callback, std::move(arguments)};
}
inline PropertySpec getter(const char* name, napi_callback callback) {
  return {name, PropertyKind::Getter, callback};
}
// `arguments`: the names the constructor's argument errors use (the
// constructor names them itself; listed here for `registered_arguments`).
inline PropertySpec constructor(napi_callback callback, std::vector<std::string> arguments = {}) {
  return {"constructor", PropertyKind::Constructor, callback, std::move(arguments)};
}

// "argument {n} `{name}`: " for the argument at `index` (from 0) of the
// method whose data is `data`; "argument {n}: " when it has no name.
std::string argument_prefix(const void* data, std::size_t index);
std::string argument_prefix(std::size_t index, std::string_view name);

// Records a class: native type ("JsCoreSDK"), JavaScript name ("CoreSdk")
// and its properties in prototype order, "constructor" among them.
bool define_class(std::string_view native_type, std::string_view js_name,
                  std::vector<PropertySpec> properties);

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

// The argument names of each registered class's constructor and methods
// (getters left out), in prototype order: the names its argument errors
// give. Classes in first-registration order.
struct ClassArguments {
  std::string js_name;
  std::vector<MethodInfo> methods;
};
std::vector<ClassArguments> registered_arguments();

// The JavaScript string of a property name that lives as long as the
// process (a record description's names): made once per environment and
// kept, interned by the engine where JavaScript can be compiled from text
// (a property is then found by it without a string-table search). nullptr
// when N-API refuses.
napi_value property_key(napi_env env, const std::string& name);

// A JavaScript function of the environment that makes a plain object with
// the properties `names` (which must live as long as the process), in that
// order, from its arguments in the same order, leaving out each argument
// that is undefined. Made once per environment; nullptr where JavaScript
// cannot be compiled from text (the caller then sets the properties one by
// one).
napi_value record_maker(napi_env env, const std::vector<std::string>& names);

// A record maker of a record with enumerated fields: `shape` lists, for
// each property in order, its name and then either "" (the argument is the
// value) or the variant names of its enumeration as a JavaScript array
// literal (`js_array_literal`): the argument is then a variant's index, or
// null or undefined as they are. With `success`, the function returns the
// successful result object around the record it makes: {isSuccess: true,
// data: record}. `shape` is the cache key (it must live as long as the
// process): one list per kind of maker.
napi_value shaped_maker(napi_env env, const std::vector<std::string>& shape, bool success);

// `texts` as a JavaScript array literal of strings, each written as a JSON
// string: ["Buy","Sell"].
std::string js_array_literal(const std::vector<std::string_view>& texts);

// A JavaScript function of the environment that takes an object and returns
// the array of its properties `names` (which must live as long as the
// process), read in that order, undefined for each one it lacks: one call
// into the engine, whose own code reads the properties, instead of one
// property read through Node-API per name. Made once per environment;
// nullptr where JavaScript cannot be compiled from text (the caller then
// reads the properties one by one).
napi_value record_reader(napi_env env, const std::vector<std::string>& names);

// Tests: with false, `record_maker` and `record_reader` give nullptr
// everywhere, and property
// keys made from then on are plain strings.
void set_record_makers_enabled(bool enabled);

}  // namespace zelan::js
