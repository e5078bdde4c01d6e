// Module entry: Node.js calls napi_register_module_v1 when it loads the
// addon (once per environment: the main thread, each Worker). OpenSSL is set
// up first, without its exit handler (transport::init_tls_library). Every
// class and enumeration recorded at load time is published on `exports`
// here. Only the test build of the addon (ZELAN_TESTING_EXPORTS) adds the
// test hooks.
#include <node_api.h>

#include "lib/class_registry.h"
#include "transport/tls_stream.h"
#ifdef ZELAN_TESTING_EXPORTS
#include "lib/testing_exports.h"
#endif

NAPI_MODULE_INIT() {
  zelan::transport::init_tls_library();
  napi_value published = zelan::js::publish_module(env, exports);
#ifdef ZELAN_TESTING_EXPORTS
  zelan::js::attach_testing_exports(env, published);
#endif
  return published;
}
