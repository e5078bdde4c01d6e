// Test-only hooks, published under the hidden key
// Symbol.for("zelan_js.testing") of the module's exports (not an own string
// property, so not part of the public API surface). They let the JavaScript
// tests build a CoreSdk over an in-process callback channel, inject callback
// messages from C++ and run the binding's conversions directly. A CoreSdk
// built normally has no such channel, so the hooks cannot reach it.
// Only the test build of the addon (ZELAN_TESTING_EXPORTS) has them.
//
// Thread rules: JavaScript thread only.
#pragma once

#include <node_api.h>

namespace zelan::js {

void attach_testing_exports(napi_env env, napi_value exports);

}  // namespace zelan::js
