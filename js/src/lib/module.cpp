// Module entry: Node.js calls napi_register_module_v1 when it loads the
// addon. Every class and enumeration recorded at load time is published on
// `exports` here.
#include <node_api.h>

#include "lib/class_registry.h"
#include "lib/testing_exports.h"

NAPI_MODULE_INIT() {
  napi_value published = zelan::js::publish_module(env, exports);
  zelan::js::attach_testing_exports(env, published);
  return published;
}
