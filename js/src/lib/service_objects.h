// The native objects behind `Stock`, `Accounting`, `FutOpt` and
// `FutOptAccounting`: each holds a share of its CoreSdk's SDK client, or
// none when the instance was constructed directly from JavaScript (its
// methods that need the client then fail).
//
// Thread rules: JavaScript thread only.
#pragma once

#include <node_api.h>

#include <memory>

#include "lib/session_seam.h"

namespace zelan::js {

struct JsStock {
  static constexpr const char* kNativeType = "JsStock";
  static constexpr const char* kClassName = "Stock";
  static constexpr const char* kMissingClient = "Stock instance has no client";
  static constexpr napi_type_tag kTypeTag = {0x7a656c616e73746fULL, 0x636b000000000001ULL};
  std::shared_ptr<ClientBox> client;
};

struct JsAccounting {
  static constexpr const char* kNativeType = "JsAccounting";
  static constexpr const char* kClassName = "Accounting";
  static constexpr const char* kMissingClient = "Accounting instance has no client";
  static constexpr napi_type_tag kTypeTag = {0x7a656c616e616363ULL, 0x6f756e7400000001ULL};
  std::shared_ptr<ClientBox> client;
};

struct JsFutOpt {
  static constexpr const char* kNativeType = "JsFutOpt";
  static constexpr const char* kClassName = "FutOpt";
  static constexpr const char* kMissingClient = "FutOpt instance has no client";
  static constexpr napi_type_tag kTypeTag = {0x7a656c616e667574ULL, 0x6f70740000000001ULL};
  std::shared_ptr<ClientBox> client;
};

struct JsFutOptAccounting {
  static constexpr const char* kNativeType = "JsFutOptAccounting";
  static constexpr const char* kClassName = "FutOptAccounting";
  static constexpr const char* kMissingClient = "FutOptAccounting instance has no client";
  static constexpr napi_type_tag kTypeTag = {0x7a656c616e66616cULL, 0x6361636300000001ULL};
  std::shared_ptr<ClientBox> client;
};

// The class constructor of a service object: from JavaScript it attaches a
// native object without a client; while native code constructs the instance
// (CoreSdk) it attaches nothing and lets the caller wrap its own.
template <class T>
napi_value construct_service_object(napi_env env, napi_callback_info info);

}  // namespace zelan::js
