// Module entry: Node.js calls the registration function when it loads the
// addon; every class and enumeration export is defined on `exports` here.
#include <napi.h>

#include "base/version.h"

namespace {

Napi::Object init(Napi::Env env, Napi::Object exports) {
  exports.Set("version", Napi::String::New(env, zelan::sdk_version()));
  return exports;
}

}  // namespace

NODE_API_MODULE(zelan_js, init)
