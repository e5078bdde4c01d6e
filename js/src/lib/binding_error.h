// The binding error: an N-API status and a message text.
//
// Every failure of the binding itself (a conversion between JavaScript values
// and the SDK's records, a receiver of the wrong class, a failed N-API call)
// is one. It never becomes an SDK result: the method frame throws it into
// JavaScript as an `Error`, a `TypeError` or a `RangeError` whose `code` is
// the status name and whose `message` is the text (see
// `throw_binding_error`).
//
// `Conv<T>` is the value-or-binding-error of a conversion step.
//
// Thread rules: plain values; N-API calls only on the JavaScript thread.
#pragma once

#include <node_api.h>

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zelan::js {

// The JavaScript class a binding error is thrown as. `ByStatus`: a
// `TypeError` for the statuses of a value of the wrong JavaScript type
// (ObjectExpected, StringExpected, ...), an `Error` for the others. `Type`
// and `Range` choose the class whatever the status, as Node's own APIs do
// for a value of the wrong kind (a list that is not an array) and for a
// number out of the range a parameter takes (a fraction where a whole
// number is needed, NaN, a value beyond 64 bits).
enum class ErrorClass : std::uint8_t { ByStatus, Type, Range };

struct BindingError {
  napi_status status = napi_generic_failure;
  std::string message;
  ErrorClass thrown_as = ErrorClass::ByStatus;
};

// Builds a binding error; keeps its own copy of the text.
BindingError make_napi_error(napi_status status, std::string_view message);
// The same, thrown as a `TypeError` / a `RangeError` whatever the status.
BindingError make_type_error(napi_status status, std::string_view message);
BindingError make_range_error(napi_status status, std::string_view message);

// "Ok", "InvalidArg", ... "NoExternalBuffersAllowed"; "Unknown" above 22.
std::string_view status_name(napi_status status);

// A binding error rendered inside another message: "{StatusName}, {message}",
// or the status name alone when the message is empty.
std::string nested_error_text(const BindingError& error);

template <class T>
class [[nodiscard]] Conv {
 public:
  Conv(T value) : v_(std::in_place_index<0>, std::move(value)) {}         // NOLINT
  Conv(BindingError error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  T& value() & { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  BindingError& error() & { assert(!ok()); return std::get<1>(v_); }
  BindingError&& error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, BindingError> v_;
};

using Unit = std::monostate;

// Checks an N-API status: ok gives Unit, anything else a binding error with
// that status and the text.
Conv<Unit> check(napi_status status, std::string_view message);

// Appends " on {record}.{property}" to the message of a failure, keeping its
// status and its class.
BindingError with_field_suffix(BindingError error, std::string_view record,
                               std::string_view property);

// Turns a binding error into a thrown JavaScript error:
// 1. status PendingException: nothing new is thrown;
// 2. an exception already pending is taken out and thrown again instead;
// 3. else a new error of the error's class (`ErrorClass`) with `code` = the
//    status name and `message` = the text.
void throw_binding_error(napi_env env, const BindingError& error);

// Clears a pending JavaScript exception, if there is one, and drops it: for a
// call whose failure the caller meets another way.
void drop_pending_exception(napi_env env);

// Thrown inside a method body by `take`; caught by the method frame
// (`method_frame`), which hands it to `throw_binding_error`. Never leaves the
// binding.
struct BindingFailure {
  BindingError error;
};

template <class T>
T take(Conv<T>&& conv) {
  if (!conv.ok()) throw BindingFailure{std::move(conv).error()};
  return std::move(conv).value();
}

[[noreturn]] inline void fail(napi_status status, std::string_view message) {
  throw BindingFailure{make_napi_error(status, message)};
}

// Runs a method body on the JavaScript thread. A BindingFailure, a
// node-addon-api error or any other C++ exception becomes a thrown
// JavaScript error; the body's result is returned otherwise.
template <class Body>
napi_value method_frame(napi_env env, Body&& body) noexcept;

}  // namespace zelan::js

#include "lib/method_frame_impl.h"
