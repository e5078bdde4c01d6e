#include "lib/testing_exports.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/dates.h"
#include "base/no_destructor.h"
#include "base/stage_clock.h"
#include "callback/channel_source.h"
#include "callback/callback_messages.h"
#include "lib/binding_error.h"
#include "lib/class_registry.h"
#include "lib/core_sdk.h"
#include "lib/js_account.h"
#include "lib/js_result.h"
#include "lib/js_value.h"
#include "lib/native_object.h"
#include "lib/record_codec.h"
#include "lib/session_seam.h"
#include "lib/testing_registry.h"

namespace zelan::js {

namespace {

// The callback channel of a test session: carries deliveries directly and
// keeps its own sending end for the hooks.
class TestCallbackSource final : public ChannelSource<Delivery> {
 public:
  explicit TestCallbackSource(std::pair<Sender<Delivery>, Receiver<Delivery>> ends)
      : ChannelSource<Delivery>(std::move(ends.second),
                                [](Delivery&& d) { return std::optional<Delivery>(std::move(d)); }),
        sender_(std::move(ends.first)) {}
  void push(Delivery delivery) { sender_.send(std::move(delivery)); }
  void close() { sender_.release(); }

 private:
  Sender<Delivery> sender_;
};

TestCallbackSource& test_queue(napi_env env, napi_value sdk_value) {
  JsCoreSDK& sdk = *take(unwrap<JsCoreSDK>(env, sdk_value));
  // Set before the callback pump starts and never changed afterwards.
  const std::shared_ptr<CallbackSource>& source = sdk.callbacks->source;
  auto* queue = dynamic_cast<TestCallbackSource*>(source.get());
  if (queue == nullptr) fail(napi_invalid_arg, "CoreSdk has no test callback channel");
  return *queue;
}

CallbackSlot read_slot(napi_env env, napi_value value) {
  const std::int32_t slot = take(read_whole<std::int32_t>(env, value));
  if (slot < 0 || slot >= static_cast<std::int32_t>(kCallbackSlots)) {
    fail(napi_invalid_arg, "callback slot out of range");
  }
  return static_cast<CallbackSlot>(slot);
}

// Settings of the test sessions opened so far (JavaScript thread only).
std::vector<CoreSdkSettings>& opened_sessions() {
  static NoDestructor<std::vector<CoreSdkSettings>> opened;
  return opened.get();
}

// withTestSession(fn): runs fn with CoreSdk construction going to an
// in-process callback channel instead of a gateway session.
napi_value with_test_session(napi_env env, napi_callback_info info) {
  return method_frame(env, [&]() -> napi_value {
    const CallArgs call = call_args(env, info, 1);
    auto previous = replace_session_opener([](const CoreSdkSettings& settings) -> Result<Session> {
      opened_sessions().push_back(settings);
      return Session{std::make_shared<ClientBox>(),
                     std::make_shared<TestCallbackSource>(make_channel<Delivery>())};
    });
    napi_value undefined = take(make_undefined(env));
    napi_value result = nullptr;
    const napi_status status = napi_call_function(env, undefined, call.at(0), 0, nullptr, &result);
    replace_session_opener(std::move(previous));
    if (status != napi_ok) fail(status, "withTestSession: the function failed");
    return result;
  });
}

// lastSessionSettings(): the settings the last test session was opened with
// (null before any), and how many were opened.
napi_value last_session_settings(napi_env env, napi_callback_info /*info*/) {
  return method_frame(env, [&]() -> napi_value {
    if (opened_sessions().empty()) return take(make_null(env));
    const CoreSdkSettings& s = opened_sessions().back();
    napi_value out = take(make_object(env));
    take(set_property(env, out, "count",
                      take(make_i64(env, static_cast<std::int64_t>(opened_sessions().size())))));
    take(set_property(env, out, "clientText", take(make_string(env, s.client_text))));
    take(set_property(env, out, "pingInterval", take(make_i64(env, s.ping_interval))));
    take(set_property(env, out, "missedPongLimit", take(make_i64(env, s.missed_pong_limit))));
    take(set_property(env, out, "gatewayUrl", take(make_string(env, s.gateway_url))));
    return out;
  });
}

// injectEvent(sdk, code, message)
napi_value inject_event(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 3);
    TestCallbackSource& queue = test_queue(env, call.at(0));
    queue.push(deliver_event(take(read_string(env, call.at(1))),
                             take(read_string(env, call.at(2)))));
    return take(make_undefined(env));
  });
}

// injectSdkEvent(sdk, kindIndex, text, changeIndex): a session event as the
// event listener forwards it (kinds in SdkEvent::Kind order).
napi_value inject_sdk_event(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 4);
    TestCallbackSource& queue = test_queue(env, call.at(0));
    SdkEvent event;
    event.kind = static_cast<SdkEvent::Kind>(take(read_whole<std::int32_t>(env, call.at(1))));
    event.text = take(read_string(env, call.at(2)));
    event.change = static_cast<ApiKeyChangeKind>(take(read_whole<std::int32_t>(env, call.at(3))));
    CallbackMessage message;
    message.kind = CallbackMessage::Kind::Event;
    message.event = std::move(event);
    if (auto delivery = callback_delivery(std::move(message))) queue.push(std::move(*delivery));
    return take(make_undefined(env));
  });
}

// injectError(sdk, slot, text): the (error) form.
napi_value inject_error(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 3);
    TestCallbackSource& queue = test_queue(env, call.at(0));
    queue.push(deliver_error(read_slot(env, call.at(1)), take(read_string(env, call.at(2)))));
    return take(make_undefined(env));
  });
}

// injectTexts(sdk, slot, prefix, count): `count` messages (null, prefix + i),
// queued from C++ in order.
napi_value inject_texts(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 4);
    TestCallbackSource& queue = test_queue(env, call.at(0));
    const CallbackSlot slot = read_slot(env, call.at(1));
    const std::string prefix = take(read_string(env, call.at(2)));
    const std::int32_t count = take(read_whole<std::int32_t>(env, call.at(3)));
    for (std::int32_t i = 0; i < count; ++i) {
      queue.push(deliver_value(slot, [text = prefix + std::to_string(i)](napi_env e) {
        return make_string(e, text);
      }));
    }
    return take(make_undefined(env));
  });
}

// injectRecord(sdk, slot, recordName, object, errorText?): reads the object
// with the record's table now, and delivers it as the callback of that slot
// would receive it.
napi_value inject_record(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 5);
    TestCallbackSource& queue = test_queue(env, call.at(0));
    const CallbackSlot slot = read_slot(env, call.at(1));
    const std::string name = take(read_string(env, call.at(2)));
    auto error = take(optional_from_js<std::string>(env, call.at(4)));
    queue.push(take(make_test_delivery(env, slot, name, call.at(3), std::move(error))));
    return take(make_undefined(env));
  });
}

// closeChannel(sdk): the callback channel loses its last sender.
napi_value close_channel(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 1);
    test_queue(env, call.at(0)).close();
    return take(make_undefined(env));
  });
}

// callbackPumpState(sdk): "stopped" once the callback pump has ended,
// "drained" once its channel lost every sender and was emptied, else
// "running".
napi_value callback_pump_state(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 1);
    JsCoreSDK& sdk = *take(unwrap<JsCoreSDK>(env, call.at(0)));
    std::shared_lock lock(sdk.callbacks->pump->mutex);
    const char* state = sdk.callbacks->pump->stopped          ? "stopped"
                        : sdk.callbacks->pump->channel_closed ? "drained"
                                                              : "running";
    return take(make_string(env, state));
  });
}

// roundTrip(recordName, value): reads the value with the record's table and
// writes the record back.
napi_value round_trip(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 2);
    const std::string name = take(read_string(env, call.at(0)));
    return take(test_round_trip(env, name, call.at(1)));
  });
}

// readEnum(enumName, value): the variant's index.
napi_value read_enum_hook(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 2);
    const std::string name = take(read_string(env, call.at(0)));
    return take(make_i64(env, static_cast<std::int64_t>(
                                  take(test_read_enum(env, name, call.at(1))))));
  });
}

// optionalArg(kind, value): the optional positional readers; null when
// absent.
napi_value optional_arg(napi_env env, napi_callback_info info) {
  return method_frame(env, [&]() -> napi_value {
    const CallArgs call = call_args(env, info, 2);
    const std::string kind = take(read_string(env, call.at(0)));
    const auto or_null = [&](auto value, auto make) -> napi_value {
      if (!value) return take(make_null(env));
      return take(make(env, *value));
    };
    if (kind == "string") {
      return or_null(take(optional_from_js<std::string>(env, call.at(1))),
                     [](napi_env e, const std::string& s) { return make_string(e, s); });
    }
    if (kind == "i64") {
      return or_null(take(optional_from_js<std::int64_t>(env, call.at(1))), make_i64);
    }
    if (kind == "bool") {
      return or_null(take(optional_from_js<bool>(env, call.at(1))), make_bool);
    }
    return take(test_optional_enum(env, kind, call.at(1)));
  });
}

// jsResult(dataName, isSuccess, dataOrMessage): the result object of a
// method, with data read by the named conversion or the failure text.
napi_value js_result(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 3);
    const std::string name = take(read_string(env, call.at(0)));
    if (take(read_bool(env, call.at(1)))) return take(test_result(env, name, call.at(2)));
    return take(js_result_to_js(
        env, JsResult<std::string>::failure(take(read_string(env, call.at(2))))));
  });
}

// pinClock(msSinceEpoch): the SDK's present moment (its dates of today) is
// that instant until pinClock(null) lets it follow the system clock again.
napi_value pin_clock(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 1);
    const std::optional<double> ms = take(optional_from_js<double>(env, call.at(0)));
    if (ms) {
      dates::pin_now(dates::Instant(std::chrono::duration_cast<dates::Instant::duration>(
          std::chrono::duration<double, std::milli>(*ms))));
    } else {
      dates::pin_now(std::nullopt);
    }
    return take(make_undefined(env));
  });
}

// setConnectorTimings(replyMs, settleMs): how long a call of the sessions
// opened from now on waits for its reply, and the settle pause of their
// connects; null (or absent) keeps the shipped figure.
napi_value set_connector_timings_hook(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 2);
    const auto millis = [&](std::size_t index) -> std::optional<std::chrono::milliseconds> {
      const auto ms = take(optional_from_js<std::int64_t>(env, call.at(index)));
      if (!ms) return std::nullopt;
      return std::chrono::milliseconds(*ms);
    };
    set_connector_timings(ConnectorTimings{millis(0), millis(1)});
    return take(make_undefined(env));
  });
}

// stageTimes(on): switches the recording of stage times on or off.
napi_value stage_times(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 1);
    stages::set_recording(take(read_bool(env, call.at(0))));
    return take(make_undefined(env));
  });
}

// recordMakers(on): records made by their compiled maker functions (true,
// the default) or property by property.
napi_value record_makers(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    const CallArgs call = call_args(env, info, 1);
    set_record_makers_enabled(take(read_bool(env, call.at(0))));
    return take(make_undefined(env));
  });
}

// takeStageTimes(): {stage name: nanoseconds} of the stages recorded since
// the last take (the clock of process.hrtime); clears them.
napi_value take_stage_times(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    call_args(env, info, 0);
    const napi_value object = take(make_object(env));
    for (const auto& [stage, ns] : stages::take()) {
      const std::string name(stages::stage_name(stage));
      take(set_property(env, object, name.c_str(), take(make_f64(env, static_cast<double>(ns)))));
    }
    return object;
  });
}

// methodArguments(): {className: {method: [argument names]}} of every
// registered class, the constructor among the methods: the names its
// argument errors give.
napi_value method_arguments(napi_env env, napi_callback_info info) {
  return method_frame(env, [&] {
    call_args(env, info, 0);
    const napi_value classes = take(make_object(env));
    for (const ClassArguments& cls : registered_arguments()) {
      const napi_value methods = take(make_object(env));
      for (const MethodInfo& method : cls.methods) {
        take(set_property(env, methods, method.name.c_str(), take(to_js(env, method.arguments))));
      }
      take(set_property(env, classes, cls.js_name.c_str(), methods));
    }
    return classes;
  });
}

}  // namespace

void attach_testing_exports(napi_env env, napi_value exports) {
  const napi_property_descriptor hooks[] = {
      {"withTestSession", nullptr, with_test_session, nullptr, nullptr, nullptr, napi_default,
       nullptr},
      {"lastSessionSettings", nullptr, last_session_settings, nullptr, nullptr, nullptr,
       napi_default, nullptr},
      {"injectEvent", nullptr, inject_event, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"injectSdkEvent", nullptr, inject_sdk_event, nullptr, nullptr, nullptr, napi_default,
       nullptr},
      {"injectError", nullptr, inject_error, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"injectTexts", nullptr, inject_texts, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"injectRecord", nullptr, inject_record, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"closeChannel", nullptr, close_channel, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"callbackPumpState", nullptr, callback_pump_state, nullptr, nullptr, nullptr,
       napi_default, nullptr},
      {"roundTrip", nullptr, round_trip, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"readEnum", nullptr, read_enum_hook, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"optionalArg", nullptr, optional_arg, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"jsResult", nullptr, js_result, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"pinClock", nullptr, pin_clock, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"setConnectorTimings", nullptr, set_connector_timings_hook, nullptr, nullptr, nullptr,
       napi_default, nullptr},
      {"stageTimes", nullptr, stage_times, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"recordMakers", nullptr, record_makers, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"methodArguments", nullptr, method_arguments, nullptr, nullptr, nullptr, napi_default,
       nullptr},
      {"takeStageTimes", nullptr, take_stage_times, nullptr, nullptr, nullptr, napi_default,
       nullptr},
  };
  napi_value object = nullptr;
  napi_value key = nullptr;
  napi_value global = nullptr;
  napi_value symbol_ctor = nullptr;
  napi_value symbol_for = nullptr;
  napi_value name = nullptr;
  if (napi_create_object(env, &object) != napi_ok ||
      napi_define_properties(env, object, sizeof(hooks) / sizeof(hooks[0]), hooks) != napi_ok ||
      napi_get_global(env, &global) != napi_ok ||
      napi_get_named_property(env, global, "Symbol", &symbol_ctor) != napi_ok ||
      napi_get_named_property(env, symbol_ctor, "for", &symbol_for) != napi_ok ||
      napi_create_string_utf8(env, "zelan_js.testing", NAPI_AUTO_LENGTH, &name) != napi_ok ||
      napi_call_function(env, symbol_ctor, symbol_for, 1, &name, &key) != napi_ok) {
    return;
  }
  napi_property_descriptor hidden{nullptr, key, nullptr, nullptr, nullptr, object,
                                  napi_default, nullptr};
  napi_define_properties(env, exports, 1, &hidden);
}

}  // namespace zelan::js
