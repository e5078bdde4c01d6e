// Module entry: Node.js calls napi_register_module_v1 when it loads the
// addon. Every class and enumeration recorded at load time is published on
// `exports` here. Only the test build of the addon (ZELAN_TESTING_EXPORTS)
// adds the test hooks.
#include <node_api.h>

#include "lib/class_registry.h"
#ifdef ZELAN_TESTING_EXPORTS
#include "lib/testing_exports.h"
#endif

NAPI_MODULE_INIT() {
  napi_value published = zelan::js::publish_module(env, exports);
#ifdef ZELAN_TESTING_EXPORTS
  zelan::js::attach_testing_exports(env, published);
#endif
  return published;
}
