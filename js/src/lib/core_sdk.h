// `JsCoreSDK`, the native object behind a JavaScript `CoreSdk`.
//
// It holds the shared SDK client, weak references to its four service
// objects (the CoreSdk and each of them hold one another through properties
// the engine traces, so the callbacks live while any object of the session
// is reachable, and all five are collected together), and the callback runtime (table, callback channel, pump) shared
// with the callback pump. Its release (the engine's finalizer) stops the
// pump, empties the callback table and drops its
// shares; the environment's teardown does the same through a cleanup hook
// and also marks every callback function aborted.
//
// Thread rules: JavaScript thread only.
#pragma once

#include <node_api.h>

#include <cstdint>
#include <memory>

#include "callback/callback_pump.h"
#include "lib/session_seam.h"

namespace zelan::js {

struct JsCoreSDK {
  static constexpr const char* kNativeType = "JsCoreSDK";
  static constexpr const char* kClassName = "CoreSdk";
  static constexpr const char* kMissingClient = "CoreSdk has no session";
  static constexpr napi_type_tag kTypeTag = {0x7a656c616e636f72ULL, 0x6573646b00000001ULL};

  JsCoreSDK() = default;
  ~JsCoreSDK();
  JsCoreSDK(const JsCoreSDK&) = delete;
  JsCoreSDK& operator=(const JsCoreSDK&) = delete;

  napi_env env = nullptr;
  std::shared_ptr<ClientBox> client;
  napi_ref stock = nullptr;
  napi_ref accounting = nullptr;
  napi_ref futopt = nullptr;
  napi_ref futopt_accounting = nullptr;
  std::shared_ptr<CallbackRuntime> callbacks;
  // What this object told the engine (napi_adjust_external_memory) its
  // session costs outside the heap; given back when it is released.
  std::int64_t reported_cost = 0;

  // Registered with napi_add_env_cleanup_hook while the object lives.
  struct TeardownLink {
    std::shared_ptr<CallbackRuntime> callbacks;
  };
  std::unique_ptr<TeardownLink> teardown;
};

// The native cost of one live session as reported to the engine: the stacks
// of its connection's three threads (2 MiB each), its socket, TLS state and
// buffers. A few dozen dropped sessions reach the engine's threshold for an
// early collection.
inline constexpr std::int64_t kSessionNativeCost = std::int64_t{8} << 20;

// Stops the callback pump and empties the callback table (shutdown() and the
// release of the CoreSdk).
void release_callbacks(CallbackRuntime& runtime);

}  // namespace zelan::js
