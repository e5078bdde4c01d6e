// JavaScript class `CoreSdk`: construction, the four service-object getters,
// the seven callback setters, shutdown and the session methods (bound to
// the session operations).
#include "lib/core_sdk.h"

#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/logger.h"
#include "base/no_destructor.h"
#include "lib/binding_error.h"
#include "lib/class_registry.h"
#include "lib/js_value.h"
#include "lib/native_object.h"
#include "lib/record_codec.h"
#include "lib/js_account.h"
#include "lib/js_result.h"
#include "lib/method_binder.h"
#include "lib/order_result_js.h"
#include "lib/service_objects.h"
#include "zelan/endpoints.h"
#include "zelan/zelan_sdk/session.h"

namespace zelan::js {

namespace {

void teardown_hook(void* arg) {
  auto* link = static_cast<JsCoreSDK::TeardownLink*>(arg);
  if (!link->callbacks) return;
  link->callbacks->table.mark_all_aborted();
  release_callbacks(*link->callbacks);
}

JsCoreSDK& receiver(napi_env env, napi_value self) {
  return *take(unwrap<JsCoreSDK>(env, self));
}

// ---------------------------------------------------------------- constructor

// One constructor argument; a failure names it.
template <class T>
T constructor_arg(Conv<T>&& read, std::size_t index, std::string_view name) {
  if (!read.ok()) {
    BindingError error = std::move(read).error();
    if (error.status != napi_pending_exception) {
      error.message = argument_prefix(index, name) + error.message;
    }
    throw BindingFailure{std::move(error)};
  }
  return std::move(read).value();
}

// The constructor's argument names, as its errors give them.
const std::vector<std::string>& constructor_arguments() {
  static const NoDestructor<std::vector<std::string>> names(
      std::vector<std::string>{"clientText", "pingInterval", "missedPongLimit", "gatewayUrl"});
  return names.get();
}

CoreSdkSettings read_settings(napi_env env, const CallArgs& call) {
  const std::vector<std::string>& names = constructor_arguments();
  CoreSdkSettings settings;
  settings.client_text = constructor_arg(read_string(env, call.at(0)), 0, names[0]);
  // The heartbeat settings are whole numbers: a fraction is refused, not
  // cut (0.5 would become 0, which means "never give up").
  const auto setting = [&](std::size_t index) {
    return optional_from_js<std::int64_t>(env, call.at(index));
  };
  const auto ping = constructor_arg(setting(1), 1, names[1]);
  const auto missed = constructor_arg(setting(2), 2, names[2]);
  const auto gateway =
      constructor_arg(optional_from_js<std::string>(env, call.at(3)), 3, names[3]);
  settings.ping_interval = (ping && *ping >= 0) ? *ping : 30;
  settings.missed_pong_limit = missed.value_or(2);
  settings.gateway_url = gateway ? *gateway : endpoints::zelan_ws_url();
  return settings;
}

// Makes `owner` hold `value` strongly, through a property the engine traces
// (a non-enumerable, read-only one under a symbol of its own), so that a
// cycle of such links is collected as a whole once nothing else reaches it.
// A napi reference of count 1 would be a root instead and keep the cycle for
// ever.
void hold(napi_env env, napi_value owner, napi_value value) {
  napi_value description = take(make_string(env, "zelan_js.session"));
  napi_value key = nullptr;
  napi_status status = napi_create_symbol(env, description, &key);
  if (status != napi_ok) fail(status, "Failed to ref napi reference");
  napi_property_descriptor property{nullptr, key, nullptr, nullptr, nullptr, value, napi_default, nullptr};
  status = napi_define_properties(env, owner, 1, &property);
  if (status != napi_ok) fail(status, "Failed to ref napi reference");
}

// Creates one service object for the CoreSdk `sdk`. The CoreSdk holds the
// instance and the instance holds the CoreSdk (both through `hold`), so the
// session's callbacks live while any of its objects is reachable; the
// returned reference is a weak one, for the getter.
template <class T>
napi_ref create_service_object(napi_env env, napi_value sdk, const std::shared_ptr<ClientBox>& client) {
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
  hold(env, sdk, instance);
  hold(env, instance, sdk);
  napi_ref ref = nullptr;
  status = napi_create_reference(env, instance, 0, &ref);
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
    // The engine learns what the session costs outside its heap (threads
    // and their stacks, sockets, buffers), so that a dropped session is
    // collected soon rather than when the heap happens to fill.
    std::int64_t ignored = 0;
    if (napi_adjust_external_memory(env, kSessionNativeCost, &ignored) == napi_ok) {
      native->reported_cost = kSessionNativeCost;
    }
    native->callbacks = std::make_shared<CallbackRuntime>();
    native->callbacks->source = session->callbacks;
    take(start_callback_pump(env, native->callbacks));
    // A failure from here on frees `native`, whose destructor stops the pump.
    native->stock = create_service_object<JsStock>(env, call.self, native->client);
    native->accounting = create_service_object<JsAccounting>(env, call.self, native->client);
    native->futopt = create_service_object<JsFutOpt>(env, call.self, native->client);
    native->futopt_accounting = create_service_object<JsFutOptAccounting>(env, call.self, native->client);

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
    // The CoreSdk holds the instance (see `hold`), so the weak reference
    // finds it for as long as the receiver lives.
    napi_value value = nullptr;
    const napi_status status = napi_get_reference_value(env, sdk.*Member, &value);
    if (status != napi_ok || value == nullptr) {
      fail(status == napi_ok ? napi_generic_failure : status, "Failed to get napi reference value");
    }
    return value;
  });
}

// ---------------------------------------------------------------- callbacks

template <CallbackSlot Slot>
napi_value set_callback(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 1);
    JsCoreSDK& sdk = receiver(env, call.self);
    if (take(type_of(env, call.at(0))) != napi_function) {
      fail(napi_function_expected, argument_prefix(call.data, 0) + "expected a function, received " +
                                       describe_value(env, call.at(0)));
    }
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

// A login that succeeded keeps the process alive for the callbacks; logout
// lets it go.
void after_login(napi_env env, JsCoreSDK& sdk, bool succeeded) {
  if (!succeeded) return;
  take(sdk.callbacks->table.set_referenced(env, true));
}
void after_logout(napi_env env, JsCoreSDK& sdk, bool /*succeeded*/) {
  take(sdk.callbacks->table.set_referenced(env, false));
}

using C = JsCoreSDK;

const bool registered = define_class(
    C::kNativeType, C::kClassName,
    {
        getter("accounting", service_getter<&C::accounting>),
        method("apikeyDmaLogin",
               bound<C, &session::apikey_dma_login, Returns::Result, after_login>,
               {"personalId", "apiKey"}),
        method("apikeyLogin", bound<C, &session::apikey_login, Returns::Result, after_login>,
               {"personalId", "apiKey", "certPath", "certPass"}),
        constructor(construct, constructor_arguments()),
        method("dmaLogin", bound<C, &session::dma_login, Returns::Result, after_login>,
               {"personalId", "password"}),
        method("exchangeRealtimeToken",
               bound<C, &session::exchange_realtime_token, Returns::ValueOrThrow>),
        getter("futopt", service_getter<&C::futopt>),
        getter("futoptAccounting", service_getter<&C::futopt_accounting>),
        method("innerSetOnEvent", set_callback<CallbackSlot::Event>, {"callback"}),
        method("innerSetOnFutoptOrder", set_callback<CallbackSlot::FutOptOrder>, {"callback"}),
        method("innerSetOnFutoptOrderChanged", set_callback<CallbackSlot::FutOptOrderChanged>, {"callback"}),
        method("innerSetOnOrder", set_callback<CallbackSlot::Order>, {"callback"}),
        method("innerSetOnOrderChanged", set_callback<CallbackSlot::OrderChanged>, {"callback"}),
        method("login", bound<C, &session::login, Returns::Result, after_login>,
               {"personalId", "password", "certPath", "certPass"}),
        method("logout", bound<C, &session::logout, Returns::Value, after_logout>),
        method("realtimeWsUrl", bound<C, &session::realtime_ws_url, Returns::ValueOrThrow>,
               {"mode"}),
        method("recoverEventData", bound<C, &session::recover_event_data>),
        method("setOnFilled", set_callback<CallbackSlot::Filled>, {"callback"}),
        method("setOnFutoptFilled", set_callback<CallbackSlot::FutOptFilled>, {"callback"}),
        method("shutdown", shutdown),
        getter("stock", service_getter<&C::stock>),
    });

}  // namespace

void release_callbacks(CallbackRuntime& runtime) {
  stop_callback_pump(runtime);
  runtime.table.clear();
}

JsCoreSDK::~JsCoreSDK() {
  if (teardown) napi_remove_env_cleanup_hook(env, teardown_hook, teardown.get());
  if (reported_cost != 0) {
    std::int64_t ignored = 0;
    napi_adjust_external_memory(env, -reported_cost, &ignored);
  }
  if (callbacks) release_callbacks(*callbacks);
  for (napi_ref ref : {stock, accounting, futopt, futopt_accounting}) {
    if (ref != nullptr) napi_delete_reference(env, ref);
  }
}

}  // namespace zelan::js
