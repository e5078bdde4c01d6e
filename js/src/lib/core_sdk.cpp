// JavaScript class `CoreSdk`: construction, the four service-object getters,
// the seven callback setters, shutdown and the session methods.
#include "lib/core_sdk.h"

#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <string>

#include "base/logger.h"
#include "lib/binding_error.h"
#include "lib/class_registry.h"
#include "lib/js_value.h"
#include "lib/native_object.h"
#include "lib/record_codec.h"
#include "lib/js_account.h"
#include "lib/js_result.h"
#include "lib/recover_record_js.h"
#include "lib/service_objects.h"
#include "zelan/endpoints.h"
#include "zelan/zelan_sdk/auth.h"

namespace zelan::js {

namespace {

constexpr std::chrono::milliseconds kTeardownWait{1000};

void teardown_hook(void* arg) {
  auto* link = static_cast<JsCoreSDK::TeardownLink*>(arg);
  if (!link->callbacks) return;
  link->callbacks->table.mark_all_aborted();
  release_callbacks(*link->callbacks);
  stop_callback_thread(*link->callbacks, kTeardownWait);
}

JsCoreSDK& receiver(napi_env env, napi_value self) {
  return *take(unwrap<JsCoreSDK>(env, self));
}

// ---------------------------------------------------------------- constructor

CoreSdkSettings read_settings(napi_env env, const CallArgs& call) {
  CoreSdkSettings settings;
  settings.client_text = take(read_string(env, call.at(0)));
  const auto ping = take(optional_from_js<std::int64_t>(env, call.at(1)));
  const auto missed = take(optional_from_js<std::int64_t>(env, call.at(2)));
  const auto gateway = take(optional_from_js<std::string>(env, call.at(3)));
  settings.ping_interval = (ping && *ping >= 0) ? *ping : 30;
  settings.missed_pong_limit = missed.value_or(2);
  settings.gateway_url = gateway ? *gateway : endpoints::zelan_ws_url();
  return settings;
}

template <class T>
napi_ref create_service_object(napi_env env, const std::shared_ptr<ClientBox>& client) {
  const char* name = T::kClassName;
  napi_ref constructor_ref = stored_constructor(env, name);
  if (constructor_ref == nullptr) {
    fail(napi_generic_failure, fmt::format("Failed to get constructor of class `{}`", name));
  }
  auto native = std::make_unique<T>();
  native->client = client;
  napi_value constructor = nullptr;
  napi_status status = napi_get_reference_value(env, constructor_ref, &constructor);
  if (status != napi_ok || constructor == nullptr) {
    fail(status == napi_ok ? napi_generic_failure : status,
         fmt::format("Failed to get constructor reference of class `{}`", name));
  }
  napi_value instance = nullptr;
  {
    NativeConstructionMark mark;
    status = napi_new_instance(env, constructor, 0, nullptr, &instance);
  }
  if (status != napi_ok) fail(status, fmt::format("Failed to construct class `{}`", name));
  status = wrap(env, instance, std::move(native));
  if (status != napi_ok) {
    fail(status, fmt::format("Failed to wrap native object of class `{}`", name));
  }
  napi_ref ref = nullptr;
  status = napi_create_reference(env, instance, 1, &ref);
  if (status != napi_ok) fail(status, "Failed to ref napi reference");
  return ref;
}

napi_value construct(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 4);
    const CoreSdkSettings settings = read_settings(env, call);

    // The process-wide logger: installed by the first CoreSdk whose "./log"
    // can be made; a failure leaves logging off without a message.
    zelan::log::install("./log");

    auto session = open_session(settings);
    if (!session.ok()) fail(napi_generic_failure, session.error().display());

    auto native = std::make_unique<JsCoreSDK>();
    native->env = env;
    native->client = session->client;
    native->callbacks = std::make_shared<CallbackRuntime>();
    native->callbacks->source = session->callbacks;
    if (!start_callback_thread(native->callbacks)) {
      fail(napi_generic_failure, "Failed to start the callback thread");
    }
    // A failure from here on frees `native`, whose destructor stops the thread.
    native->stock = create_service_object<JsStock>(env, native->client);
    native->accounting = create_service_object<JsAccounting>(env, native->client);
    native->futopt = create_service_object<JsFutOpt>(env, native->client);
    native->futopt_accounting = create_service_object<JsFutOptAccounting>(env, native->client);

    native->teardown = std::make_unique<JsCoreSDK::TeardownLink>(
        JsCoreSDK::TeardownLink{native->callbacks});
    if (napi_add_env_cleanup_hook(env, teardown_hook, native->teardown.get()) != napi_ok) {
      native->teardown.reset();
    }
    const napi_status status = wrap(env, call.self, std::move(native));
    if (status != napi_ok) fail(status, "Failed to wrap native object of class `CoreSdk`");
    return call.self;
  });
}

// ---------------------------------------------------------------- getters

template <napi_ref JsCoreSDK::*Member>
napi_value service_getter(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 0);
    JsCoreSDK& sdk = receiver(env, call.self);
    napi_ref ref = sdk.*Member;
    uint32_t count = 0;
    napi_reference_ref(env, ref, &count);
    napi_value value = nullptr;
    const napi_status status = napi_get_reference_value(env, ref, &value);
    napi_reference_unref(env, ref, &count);
    if (status != napi_ok) fail(status, "Failed to get napi reference value");
    return value;
  });
}

// ---------------------------------------------------------------- callbacks

template <CallbackSlot Slot>
napi_value set_callback(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 1);
    JsCoreSDK& sdk = receiver(env, call.self);
    auto handle = take(TsfnHandle::create(env, call.at(0)));
    sdk.callbacks->table.set(Slot, std::move(handle));
    return take(make_undefined(env));
  });
}

napi_value shutdown(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 0);
    JsCoreSDK& sdk = receiver(env, call.self);
    release_callbacks(*sdk.callbacks);
    return take(make_undefined(env));
  });
}

// ---------------------------------------------------------------- session

constexpr const char* kSessionTarget = "zelan_js::core_sdk";

// The client of a CoreSdk built with a session (every CoreSdk but those that
// tests build without one).
SdkClient& client_of(JsCoreSDK& sdk) {
  if (!sdk.client || !sdk.client->session) fail(napi_generic_failure, "CoreSdk has no session");
  return *sdk.client->session;
}

// After a login: load the two symbol maps (a failure is logged, not
// reported), reference the callbacks, and hand back the accounts.
napi_value finish_login(napi_env env, JsCoreSDK& sdk, Result<std::vector<Account>> accounts) {
  using LoginResult = JsResult<std::vector<Account>>;
  if (!accounts.ok()) return take(js_result_to_js(env, LoginResult::failure(accounts.error().display())));
  SdkClient& client = client_of(sdk);
  const struct {
    const char* name;
    Status (*load)(SdkClient&);
  } loaders[] = {{"load_option_symbol_map", load_option_symbol_map},
                 {"load_future_symbol_map", load_future_symbol_map}};
  for (const auto& loader : loaders) {
    std::lock_guard lock(client.mutex);
    Status loaded = loader.load(client);
    if (!loaded.ok()) ZELAN_WARN(kSessionTarget, "[{}] failed: {}", loader.name, loaded.error().display());
  }
  take(sdk.callbacks->table.set_referenced(env, true));
  return take(js_result_to_js(env, LoginResult::success(std::move(accounts).value())));
}

// login / apikeyLogin: personalId, credential, certPath, certPass (optional).
template <auto Login>
napi_value certificate_login_method(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 4);
    JsCoreSDK& sdk = receiver(env, call.self);
    const std::string personal_id = take(read_string(env, call.at(0)));
    const std::string credential = take(read_string(env, call.at(1)));
    const std::string cert_path = take(read_string(env, call.at(2)));
    const auto cert_pass = take(optional_from_js<std::string>(env, call.at(3)));
    SdkClient& client = client_of(sdk);
    Result<std::vector<Account>> accounts = [&] {
      std::lock_guard lock(client.mutex);
      return Login(client, personal_id, credential, cert_path, cert_pass);
    }();
    return finish_login(env, sdk, std::move(accounts));
  });
}

// dmaLogin / apikeyDmaLogin: personalId, credential.
template <auto Login>
napi_value dma_login_method(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 2);
    JsCoreSDK& sdk = receiver(env, call.self);
    const std::string personal_id = take(read_string(env, call.at(0)));
    const std::string credential = take(read_string(env, call.at(1)));
    SdkClient& client = client_of(sdk);
    Result<std::vector<Account>> accounts = [&] {
      std::lock_guard lock(client.mutex);
      return Login(client, personal_id, credential);
    }();
    return finish_login(env, sdk, std::move(accounts));
  });
}

napi_value login(napi_env env, napi_callback_info info) {
  return certificate_login_method<&zelan::login>(env, info);
}
napi_value apikey_login(napi_env env, napi_callback_info info) {
  return certificate_login_method<&zelan::apikey_login>(env, info);
}
napi_value dma_login(napi_env env, napi_callback_info info) {
  return dma_login_method<&zelan::dma_login>(env, info);
}
napi_value apikey_dma_login(napi_env env, napi_callback_info info) {
  return dma_login_method<&zelan::apikey_dma_login>(env, info);
}

napi_value exchange_realtime_token(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 0);
    JsCoreSDK& sdk = receiver(env, call.self);
    SdkClient& client = client_of(sdk);
    Result<std::string> token = [&] {
      std::lock_guard lock(client.mutex);
      return zelan::exchange_realtime_token(client);
    }();
    if (!token.ok()) fail(napi_generic_failure, token.error().display());
    return take(make_string(env, token.value()));
  });
}

napi_value recover_event_data(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 0);
    JsCoreSDK& sdk = receiver(env, call.self);
    SdkClient& client = client_of(sdk);
    Result<std::vector<RecoverRecord>> records = [&] {
      std::lock_guard lock(client.mutex);
      return zelan::recover_event_data(client);
    }();
    return take(js_result_to_js(env, JsResult<std::vector<RecoverRecord>>::from(std::move(records))));
  });
}

napi_value logout(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 0);
    JsCoreSDK& sdk = receiver(env, call.self);
    if (sdk.client && sdk.client->session) {
      SdkClient& client = *sdk.client->session;
      std::lock_guard lock(client.mutex);
      zelan::logout(client);
    }
    take(sdk.callbacks->table.set_referenced(env, false));
    return take(make_bool(env, true));
  });
}

napi_value realtime_ws_url(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 1);
    JsCoreSDK& sdk = receiver(env, call.self);
    const std::string mode = take(read_string(env, call.at(0)));
    const bool speed = mode == "speed";
    if (!speed && mode != "normal") {
      fail(napi_generic_failure,
           fmt::format("invalid mode: {}, expected 'speed' or 'normal'", mode));
    }
    std::optional<std::string> stored;
    if (sdk.client && sdk.client->session) {
      SdkClient& client = *sdk.client->session;
      std::lock_guard lock(client.mutex);
      stored = speed ? client.streaming_speed_url : client.streaming_normal_url;
    }
    const std::string url = stored ? *stored
                                   : (speed ? endpoints::realtime_ws_speed_url()
                                            : endpoints::realtime_ws_normal_url());
    return take(make_string(env, url));
  });
}

const bool registered_class = register_class("JsCoreSDK", "CoreSdk");

// Properties in table order.
const bool registered_properties = add_class_properties(
    "JsCoreSDK",
    {
        {"accounting", PropertyKind::Getter, service_getter<&JsCoreSDK::accounting>},
        {"apikeyDmaLogin", PropertyKind::Method, apikey_dma_login},
        {"apikeyLogin", PropertyKind::Method, apikey_login},
        {"constructor", PropertyKind::Constructor, construct},
        {"dmaLogin", PropertyKind::Method, dma_login},
        {"exchangeRealtimeToken", PropertyKind::Method, exchange_realtime_token},
        {"futopt", PropertyKind::Getter, service_getter<&JsCoreSDK::futopt>},
        {"futoptAccounting", PropertyKind::Getter, service_getter<&JsCoreSDK::futopt_accounting>},
        {"innerSetOnEvent", PropertyKind::Method, set_callback<CallbackSlot::Event>},
        {"innerSetOnFutoptOrder", PropertyKind::Method, set_callback<CallbackSlot::FutOptOrder>},
        {"innerSetOnFutoptOrderChanged", PropertyKind::Method,
         set_callback<CallbackSlot::FutOptOrderChanged>},
        {"innerSetOnOrder", PropertyKind::Method, set_callback<CallbackSlot::Order>},
        {"innerSetOnOrderChanged", PropertyKind::Method, set_callback<CallbackSlot::OrderChanged>},
        {"login", PropertyKind::Method, login},
        {"logout", PropertyKind::Method, logout},
        {"realtimeWsUrl", PropertyKind::Method, realtime_ws_url},
        {"recoverEventData", PropertyKind::Method, recover_event_data},
        {"setOnFilled", PropertyKind::Method, set_callback<CallbackSlot::Filled>},
        {"setOnFutoptFilled", PropertyKind::Method, set_callback<CallbackSlot::FutOptFilled>},
        {"shutdown", PropertyKind::Method, shutdown},
        {"stock", PropertyKind::Getter, service_getter<&JsCoreSDK::stock>},
    });

}  // namespace

void release_callbacks(CallbackRuntime& runtime) {
  runtime.table.clear();
  runtime.stop.store(true);
}

JsCoreSDK::~JsCoreSDK() {
  if (teardown) napi_remove_env_cleanup_hook(env, teardown_hook, teardown.get());
  if (callbacks) release_callbacks(*callbacks);
  for (napi_ref ref : {stock, accounting, futopt, futopt_accounting}) {
    if (ref != nullptr) napi_delete_reference(env, ref);
  }
}

}  // namespace zelan::js
