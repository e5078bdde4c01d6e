// The method binder: one JavaScript method made of one SDK operation.
//
//   method("placeOrder", bound<JsStock, &stock::place_order>)
//
// A bound method, on the JavaScript thread:
//  1. takes the receiver and as many arguments as the operation has
//     parameters after its client (missing ones are undefined, extra ones
//     ignored) and recovers the receiver's native object (its unwrap error
//     otherwise);
//  2. converts the arguments left to right by their parameter types through
//     the record codec: a record or text by its codec, `std::optional<T>` as
//     an optional argument (undefined or null: absent), `bool` as an
//     optional boolean (absent: false); the first failure is thrown, its
//     text led by "argument {n} `{name}`: " (the names given with the
//     method's registration), and nothing runs;
//  3. finds the client: an operation whose first parameter is `SdkClient&`
//     needs one (an instance without one throws its native type's
//     `kMissingClient` text and sends nothing); `SdkClient*` takes the
//     client or null; an operation with no client parameter runs without;
//  4. calls the operation, which takes the SdkClient mutex itself (and, for
//     order entries, writes the elapsed-time line; operation.h);
//  5. runs the `After` hook, if any, with whether the operation succeeded;
//  6. builds the result: `Returns::Result` gives the JsResult object
//     ({isSuccess, data} or {isSuccess, message}); `Returns::ValueOrThrow`
//     the value itself, or a thrown GenericFailure with the SDK error's
//     display text; `Returns::Value` the value of an operation that cannot
//     fail.
//
// Thread rules: JavaScript thread only.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/result.h"
#include "base/stage_clock.h"
#include "lib/binding_error.h"
#include "lib/class_registry.h"
#include "lib/js_result.h"
#include "lib/js_value.h"
#include "lib/native_object.h"
#include "lib/record_codec.h"
#include "lib/session_seam.h"

namespace zelan::js {

enum class Returns { Result, ValueOrThrow, Value };

// A conversion of the argument at `index` whose failure text starts with
// "argument {n} `{name}`: " (the names come with the method's registration).
template <class T>
Conv<T> with_argument(Conv<T>&& read, const void* method_data, std::size_t index) {
  if (read.ok()) return std::move(read);
  BindingError error = std::move(read).error();
  if (error.status != napi_pending_exception) {
    error.message = argument_prefix(method_data, index) + error.message;
  }
  return error;
}

// How a parameter type is read from its argument.
template <class T>
struct ArgReader {
  static Conv<T> read(napi_env env, napi_value value) { return from_js<T>(env, value); }
};
template <class T>
struct ArgReader<std::optional<T>> {
  static Conv<std::optional<T>> read(napi_env env, napi_value value) {
    return optional_from_js<T>(env, value);
  }
};
template <>
struct ArgReader<bool> {
  static Conv<bool> read(napi_env env, napi_value value) {
    auto flag = optional_from_js<bool>(env, value);
    if (!flag.ok()) return std::move(flag).error();
    return flag.value().value_or(false);
  }
};

namespace binder {

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Ret = R;
  using Params = std::tuple<std::decay_t<A>...>;
  static constexpr std::size_t arity = sizeof...(A);
};

template <class P>
inline constexpr bool kTakesClient = false;
template <class First, class... Rest>
inline constexpr bool kTakesClient<std::tuple<First, Rest...>> =
    std::is_same_v<First, SdkClient> || std::is_same_v<First, SdkClient*>;

template <class P>
inline constexpr bool kNeedsClient = false;
template <class First, class... Rest>
inline constexpr bool kNeedsClient<std::tuple<First, Rest...>> = std::is_same_v<First, SdkClient>;

// One argument, or a thrown binding error whose text names the argument.
template <class T>
T read_arg(napi_env env, const CallArgs& call, std::size_t index) {
  return take(with_argument(ArgReader<T>::read(env, call.at(index)), call.data, index));
}

template <class Params, std::size_t First, std::size_t... I>
auto read_args([[maybe_unused]] napi_env env, [[maybe_unused]] const CallArgs& call,
               std::index_sequence<I...>) {
  // Braced initialisation: the arguments are read left to right.
  return std::tuple<std::tuple_element_t<First + I, Params>...>{
      read_arg<std::tuple_element_t<First + I, Params>>(env, call, I)...};
}

template <class Native>
SdkClient* client_pointer(const Native& native) {
  return native.client && native.client->session ? native.client->session.get() : nullptr;
}

template <class T>
inline constexpr bool kIsResult = false;
template <class T>
inline constexpr bool kIsResult<Result<T>> = true;

template <class T>
bool succeeded(const T& value) {
  if constexpr (kIsResult<T>) {
    return value.ok();
  } else {
    return true;
  }
}

}  // namespace binder

template <class Native, auto Op, Returns Mode = Returns::Result,
          void (*After)(napi_env, Native&, bool) = nullptr>
napi_value bound(napi_env env, napi_callback_info info) {
  using Sig = binder::Signature<decltype(Op)>;
  using Params = typename Sig::Params;
  constexpr bool takes_client = binder::kTakesClient<Params>;
  constexpr std::size_t first = takes_client ? 1 : 0;
  constexpr std::size_t count = Sig::arity - first;
  return method_frame(env, [&]() -> napi_value {
    stages::mark(stages::Stage::Call);
    const CallArgs call = call_args(env, info, count);
    Native& native = *take(unwrap<Native>(env, call.self));
    auto args = binder::read_args<Params, first>(env, call, std::make_index_sequence<count>{});
    stages::mark(stages::Stage::ArgsRead);
    // Keeps the client alive for the call.
    const std::shared_ptr<ClientBox> box = [&]() -> std::shared_ptr<ClientBox> {
      if constexpr (takes_client) {
        return native.client;
      } else {
        return nullptr;
      }
    }();
    auto outcome = [&] {
      if constexpr (binder::kNeedsClient<Params>) {
        SdkClient* client = binder::client_pointer(native);
        if (client == nullptr) fail(napi_generic_failure, Native::kMissingClient);
        return std::apply([&](auto&... a) { return Op(*client, std::move(a)...); }, args);
      } else if constexpr (takes_client) {
        return std::apply(
            [&](auto&... a) { return Op(binder::client_pointer(native), std::move(a)...); }, args);
      } else {
        return std::apply([&](auto&... a) { return Op(std::move(a)...); }, args);
      }
    }();
    if constexpr (After != nullptr) After(env, native, binder::succeeded(outcome));
    using Ret = decltype(outcome);
    if constexpr (Mode == Returns::Result) {
      using T = typename Ret::value_type;
      napi_value result = take(js_result_to_js(env, JsResult<T>::from(std::move(outcome))));
      stages::mark(stages::Stage::JsObject);
      return result;
    } else if constexpr (Mode == Returns::ValueOrThrow) {
      if (!outcome.ok()) fail(napi_generic_failure, outcome.error().display());
      return take(to_js(env, outcome.value()));
    } else {
      return take(to_js(env, outcome));
    }
  });
}

// A method whose operation is not part of this build: checks its receiver,
// then throws "`{Class}.{method}` is not implemented yet".
template <class Native>
napi_value not_implemented(napi_env env, napi_callback_info info) {
  return method_frame(env, [&]() -> napi_value {
    const CallArgs call = call_args(env, info, 0);
    take(unwrap<Native>(env, call.self));
    const auto* method = static_cast<const MethodInfo*>(call.data);
    fail(napi_generic_failure, fmt::format("`{}.{}` is not implemented yet", Native::kClassName,
                                           method != nullptr ? method->name : "?"));
  });
}

}  // namespace zelan::js
