/*
 * Builds binding errors and turns them into thrown JavaScript errors. A status name is read from a
 * table by the status's numeric value. The thrower gives way to an exception that is already
 * pending. Otherwise it takes the class from the error, or from the status when the error says
 * ByStatus, and creates an Error, TypeError or RangeError whose `code` is the status name. If
 * creating that value fails, it throws by text with the same class instead.
 */
#include "lib/binding_error.h"

#include <array>

namespace zelan::js {

namespace {

// Each name sits at its napi_status value, from "Ok" at 0 to "NoExternalBuffersAllowed" at 22;
// `status_name` indexes by that value, so the order must not change.
constexpr std::array<std::string_view, 23> kStatusNames = {
    "Ok",
    "InvalidArg",
    "ObjectExpected",
    "StringExpected",
    "NameExpected",
    "FunctionExpected",
    "NumberExpected",
    "BooleanExpected",
    "ArrayExpected",
    "GenericFailure",
    "PendingException",
    "Cancelled",
    "EscapeCalledTwice",
    "HandleScopeMismatch",
    "CallbackScopeMismatch",
    "QueueFull",
    "Closing",
    "BigintExpected",
    "DateExpected",
    "ArrayBufferExpected",
    "DetachableArraybufferExpected",
    "WouldDeadlock",
    "NoExternalBuffersAllowed",
};

// A value of the wrong JavaScript type: thrown as a TypeError unless the
// error names its class.
bool is_type_failure(napi_status status) {
  // DetachableArraybufferExpected is not listed here, so under ByStatus it is thrown as a plain
  // Error.
  switch (status) {
    case napi_object_expected:
    case napi_string_expected:
    case napi_name_expected:
    case napi_function_expected:
    case napi_number_expected:
    case napi_boolean_expected:
    case napi_array_expected:
    case napi_bigint_expected:
    case napi_date_expected:
    case napi_arraybuffer_expected:
      return true;
    default:
      return false;
  }
}

}  // namespace

// `thrown_as` keeps its ByStatus default, so the class is chosen from the status at throw time.
BindingError make_napi_error(napi_status status, std::string_view message) {
  return BindingError{status, std::string(message)};
}

BindingError make_type_error(napi_status status, std::string_view message) {
  return BindingError{status, std::string(message), ErrorClass::Type};
}

BindingError make_range_error(napi_status status, std::string_view message) {
  return BindingError{status, std::string(message), ErrorClass::Range};
}

// Any value past the table, such as 23, gives "Unknown".
std::string_view status_name(napi_status status) {
  const auto index = static_cast<std::size_t>(status);
  if (index >= kStatusNames.size()) return "Unknown";
  return kStatusNames[index];
}

// For example, StringExpected with "bad" gives "StringExpected, bad".
std::string nested_error_text(const BindingError& error) {
  std::string text(status_name(error.status));
  if (!error.message.empty()) {
    text += ", ";
    text += error.message;
  }
  return text;
}

Conv<Unit> check(napi_status status, std::string_view message) {
  if (status == napi_ok) return Unit{};
  return make_napi_error(status, message);
}

// For example, "Expected a string" for record "Order" and property "side" becomes "Expected a
// string on Order.side".
BindingError with_field_suffix(BindingError error, std::string_view record,
                               std::string_view property) {
  error.message += " on ";
  error.message += record;
  error.message += '.';
  error.message += property;
  return error;
}

// The exception is fetched only to clear it; if either call fails, nothing else is done.
void drop_pending_exception(napi_env env) {
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value ignored = nullptr;
    napi_get_and_clear_last_exception(env, &ignored);
  }
}

void throw_binding_error(napi_env env, const BindingError& error) {
  // The JavaScript exception behind the failure is still pending, so throwing nothing lets it
  // reach the caller.
  if (error.status == napi_pending_exception) return;
  bool pending = false;
  // A pending exception is cleared and thrown again in place of the binding error, so the caller
  // sees the original one.
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value exception = nullptr;
    if (napi_get_and_clear_last_exception(env, &exception) == napi_ok) {
      napi_throw(env, exception);
    }
    return;
  }
  const std::string_view name = status_name(error.status);
  napi_value code = nullptr;
  napi_value message = nullptr;
  napi_value js_error = nullptr;
  ErrorClass thrown_as = error.thrown_as;
  // For example, NumberExpected becomes a TypeError here, while InvalidArg stays an Error.
  if (thrown_as == ErrorClass::ByStatus && is_type_failure(error.status)) {
    thrown_as = ErrorClass::Type;
  }
  // ByStatus from here on: a plain Error.
  const auto create = thrown_as == ErrorClass::Type    ? napi_create_type_error
                      : thrown_as == ErrorClass::Range ? napi_create_range_error
                                                       : napi_create_error;
  if (napi_create_string_utf8(env, name.data(), name.size(), &code) != napi_ok ||
      napi_create_string_utf8(env, error.message.data(), error.message.size(), &message) !=
          napi_ok ||
      create(env, code, message, &js_error) != napi_ok) {
    const auto fallback = thrown_as == ErrorClass::Type    ? napi_throw_type_error
                          : thrown_as == ErrorClass::Range ? napi_throw_range_error
                                                           : napi_throw_error;
    // `c_str` needs a terminated string, which a string_view does not promise, so the name is
    // copied first.
    fallback(env, std::string(name).c_str(), error.message.c_str());
    return;
  }
  napi_throw(env, js_error);
}

}  // namespace zelan::js
