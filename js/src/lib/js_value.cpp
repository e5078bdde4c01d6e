/*
 * Converts between N-API values and native scalars, and reads and writes properties, array
 * elements and call arguments. Readers and writers return failures as Conv errors carrying a
 * napi_status and message text, and reader messages describe the received value with
 * describe_value or type_name. Number readers go through read_number and, when bounded,
 * read_in_range, which refuses a value rather than converting it. Property reads end in
 * read_property, which reports an undefined value as absent.
 */
#include "lib/js_value.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include <fmt/format.h>

#include "base/error.h"
#include "base/js_number_text.h"
#include "base/no_destructor.h"

namespace zelan::js {

namespace {

// An object with seven keys is described by its first five, then ", ...".
constexpr std::size_t kShownKeys = 5;

// The first kShownKeys keys of an object, ", "-separated (", ..." after them
// when it has more), quoted as one refused value (bounded_quoted_value): a
// key of any size never makes the message of its own size.
std::string object_keys(napi_env env, napi_value value) {
  napi_value names = nullptr;
  uint32_t count = 0;
  // If the keys or their count can't be read, no key is shown and bounded_quoted_value is not
  // reached.
  if (napi_get_property_names(env, value, &names) != napi_ok ||
      napi_get_array_length(env, names, &count) != napi_ok) {
    return {};
  }
  std::string keys;
  // A failed fetch or coercion ends the loop early, keeping the keys gathered so far.
  for (uint32_t i = 0; i < count && i < kShownKeys; ++i) {
    napi_value key = nullptr;
    if (napi_get_element(env, names, i, &key) != napi_ok) break;
    napi_value text = nullptr;
    if (napi_coerce_to_string(env, key, &text) != napi_ok) break;
    size_t len = 0;
    // The first pass, with no buffer, gives the byte length; the second passes len + 1 because the
    // engine also writes a terminating NUL.
    napi_get_value_string_utf8(env, text, nullptr, 0, &len);
    std::string name(len, '\0');
    napi_get_value_string_utf8(env, text, name.data(), len + 1, &len);
    if (!keys.empty()) keys += ", ";
    keys += name;
  }
  // Tested on the count, so a loop that ended early still adds ", ..." when there are more than
  // five keys.
  if (count > kShownKeys) keys += ", ...";
  return bounded_quoted_value(keys);
}

// "undefined" or "null" as JavaScript writes them; empty for any other type.
std::string_view nullish_text(napi_valuetype type) {
  if (type == napi_undefined) return "undefined";
  if (type == napi_null) return "null";
  return {};
}

std::string type_error_text(napi_env env, napi_value value, std::string_view expected) {
  return fmt::format("expected {}, received {}", expected, describe_value(env, value));
}

}  // namespace

std::string_view type_name(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  // A failed type query, like a type value not listed below, gives "Unknown" instead of an error.
  if (napi_typeof(env, value, &type) != napi_ok) return "Unknown";
  switch (type) {
    case napi_undefined: return "Undefined";
    case napi_null: return "Null";
    case napi_boolean: return "Boolean";
    case napi_number: return "Number";
    case napi_string: return "String";
    case napi_symbol: return "Symbol";
    case napi_object: return "Object";
    case napi_function: return "Function";
    case napi_external: return "External";
    case napi_bigint: return "BigInt";
  }
  return "Unknown";
}

std::string describe_value(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, value, &type) != napi_ok) return "Unknown";
  switch (type) {
    case napi_number: {
      double number = 0;
      // The read's status is not checked: napi_typeof has already reported a number.
      napi_get_value_double(env, value, &number);
      return fmt::format("Number({})", js_number_text(number));
    }
    case napi_boolean: {
      bool flag = false;
      napi_get_value_bool(env, value, &flag);
      return fmt::format("Boolean({})", flag);
    }
    case napi_string: {
      size_t len = 0;
      napi_get_value_string_utf8(env, value, nullptr, 0, &len);
      std::string text(len, '\0');
      napi_get_value_string_utf8(env, value, text.data(), len + 1, &len);
      return fmt::format("String({})", debug_quote(text));
    }
    // Doubled braces are literal, so the quoted key list sits inside one pair of braces.
    case napi_object: return fmt::format("Object {{{}}}", object_keys(env, value));
    default: return std::string(type_name(env, value));
  }
}

Conv<napi_valuetype> type_of(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  const napi_status status = napi_typeof(env, value, &type);
  if (status != napi_ok) return make_napi_error(status, "Failed to get the type of a napi value");
  return type;
}

Conv<std::string> read_string(napi_env env, napi_value value) {
  // Most texts fit a small buffer: one pass. The engine never splits a
  // character, so only a copy that leaves room for the longest one (4 bytes)
  // is known to be whole.
  char small[256];
  size_t len = 0;
  // One pass into the stack buffer: len receives the bytes copied, at most 255, leaving room for
  // the NUL.
  napi_status status = napi_get_value_string_utf8(env, value, small, sizeof small, &len);
  if (status != napi_ok) return make_napi_error(status, type_error_text(env, value, "a string"));
  // The test means len < 251: a 250-byte string is taken as copied, while a 251-byte string, or
  // any longer one cut at the buffer's end, is read again in full.
  if (len + 4 < sizeof small - 1) return std::string(small, len);
  // The second pass measures the whole string, then copies it into a string sized to that length.
  status = napi_get_value_string_utf8(env, value, nullptr, 0, &len);
  if (status != napi_ok) return make_napi_error(status, type_error_text(env, value, "a string"));
  std::string text(len, '\0');
  status = napi_get_value_string_utf8(env, value, text.data(), len + 1, &len);
  if (status != napi_ok) return make_napi_error(status, type_error_text(env, value, "a string"));
  text.resize(len);
  return text;
}

namespace {

// The number of `value`; a value of another type fails with the reader's
// status (NumberExpected) and names what the number was for (`target`).
Conv<double> read_number(napi_env env, napi_value value, std::string_view target) {
  double number = 0;
  // A non-number fails here; its message names only the received type, not its content ("received
  // String").
  const napi_status status = napi_get_value_double(env, value, &number);
  if (status != napi_ok) {
    return make_napi_error(status, fmt::format("expected a number for {}, received {}", target,
                                               type_name(env, value)));
  }
  return number;
}

// The numbers a reader takes: [lowest, beyond), whole ones only when `whole`.
struct NumberRange {
  // lowest is inclusive and beyond exclusive, so a value equal to beyond is refused.
  double lowest = 0;
  double beyond = 0;
  bool whole = false;
};

// The number of `value` when it lies in `range`. Anything else (NaN among
// it) is refused, never cut, wrapped or clamped: InvalidArg, thrown as a
// RangeError, "expected {expected}, received Number(...)".
Conv<double> read_in_range(napi_env env, napi_value value, std::string_view target,
                           NumberRange range, std::string_view expected) {
  // Non-numbers fail in read_number with its status; only numbers reach the range check, which
  // fails with napi_invalid_arg instead.
  auto number = read_number(env, value, target);
  if (!number.ok()) return number;
  const double x = number.value();
  // Written so that NaN fails the test too.
  if (!(x >= range.lowest && x < range.beyond) || (range.whole && std::trunc(x) != x)) {
    // Examples for the 32-bit range: 1.5 passes the bounds but trunc gives 1, so it is refused;
    // 2147483648 equals beyond; Infinity fails x < beyond and -Infinity fails x >= lowest.
    return make_range_error(napi_invalid_arg, fmt::format("expected {}, received {}", expected,
                                                          describe_value(env, value)));
  }
  return x;
}

// The 64-bit signed range, whose ends are exactly doubles.
constexpr NumberRange kRange64{-9223372036854775808.0, 9223372036854775808.0, false};

}  // namespace

template <class T>
Conv<T> read_whole(napi_env env, napi_value value) {
  // Signed types only, so Limits::min() is -2^digits and negating it as a double gives 2^digits
  // without overflowing T: int32 reads [-2147483648, 2147483648).
  static_assert(std::is_integral_v<T> && std::is_signed_v<T>);
  using Limits = std::numeric_limits<T>;
  // [-2^digits, 2^digits): both ends are exactly doubles for every width.
  constexpr NumberRange range{static_cast<double>(Limits::min()), -static_cast<double>(Limits::min()),
                              true};
  // Built once per width from Limits::digits + 1: 31 + 1 gives "a 32-bit integer", 63 + 1 gives "a
  // 64-bit integer".
  static const NoDestructor<std::string> target(fmt::format("a {}-bit integer", Limits::digits + 1));
  static const NoDestructor<std::string> expected("a whole number for " + target.get());
  auto number = read_in_range(env, value, target.get(), range, expected.get());
  if (!number.ok()) return std::move(number).error();
  // The cast cannot overflow: the number is whole and below the exclusive end, and for int64 the
  // largest double below 2^63 is 2^63 - 1024.
  return static_cast<T>(number.value());
}

// The template is defined only in this file, so these two widths are the only ones a caller can
// link against.
template Conv<std::int32_t> read_whole<std::int32_t>(napi_env, napi_value);
template Conv<std::int64_t> read_whole<std::int64_t>(napi_env, napi_value);

// Fractions pass here (whole is false), but NaN, both infinities and anything outside [-2^63,
// 2^63) are refused, e.g. 9223372036854775808 equals the upper end.
Conv<double> read_finite64(napi_env env, napi_value value) {
  return read_in_range(env, value, "a double", kRange64, "a finite number within the 64-bit range");
}

Conv<double> read_f64(napi_env env, napi_value value) {
  // Any number passes, NaN and infinities among them; only a non-number is refused.
  return read_number(env, value, "a double");
}

Conv<bool> read_bool(napi_env env, napi_value value) {
  bool flag = false;
  // No coercion: napi_get_value_bool fails on any non-boolean, so 0 or "true" are refused.
  const napi_status status = napi_get_value_bool(env, value, &flag);
  if (status != napi_ok) return make_napi_error(status, type_error_text(env, value, "a boolean"));
  return flag;
}

Conv<napi_value> make_string(napi_env env, std::string_view text) {
  napi_value out = nullptr;
  const napi_status status = napi_create_string_utf8(env, text.data(), text.size(), &out);
  if (status != napi_ok) return make_napi_error(status, "Failed to create a napi string");
  return out;
}

namespace {

template <class T>
Conv<napi_value> create_number(napi_env env, T value,
                               napi_status (*create)(napi_env, T, napi_value*)) {
  napi_value out = nullptr;
  const napi_status status = create(env, value, &out);
  if (status != napi_ok) return make_napi_error(status, "Failed to create a napi number");
  return out;
}

}  // namespace

Conv<napi_value> make_i32(napi_env env, std::int32_t value) {
  return create_number(env, value, napi_create_int32);
}

Conv<napi_value> make_i64(napi_env env, std::int64_t value) {
  // JavaScript numbers are doubles, so values beyond 2^53 in magnitude can lose precision.
  return create_number(env, value, napi_create_int64);
}

Conv<napi_value> make_f64(napi_env env, double value) {
  return create_number(env, value, napi_create_double);
}

Conv<napi_value> make_bool(napi_env env, bool value) {
  napi_value out = nullptr;
  const napi_status status = napi_get_boolean(env, value, &out);
  if (status != napi_ok) return make_napi_error(status, "Failed to create a napi boolean");
  return out;
}

Conv<napi_value> make_null(napi_env env) {
  napi_value out = nullptr;
  const napi_status status = napi_get_null(env, &out);
  if (status != napi_ok) return make_napi_error(status, "Failed to get napi null");
  return out;
}

Conv<napi_value> make_undefined(napi_env env) {
  napi_value out = nullptr;
  const napi_status status = napi_get_undefined(env, &out);
  if (status != napi_ok) return make_napi_error(status, "Failed to get napi undefined");
  return out;
}

Conv<napi_value> make_object(napi_env env) {
  napi_value out = nullptr;
  const napi_status status = napi_create_object(env, &out);
  if (status != napi_ok) return make_napi_error(status, "Failed to create napi object");
  return out;
}

Conv<napi_value> make_array(napi_env env, std::size_t length) {
  napi_value out = nullptr;
  const napi_status status = napi_create_array_with_length(env, length, &out);
  if (status != napi_ok) return make_napi_error(status, "Failed to create napi Array");
  return out;
}

namespace {

// The outcome of a property read that ended with `status`.
Conv<Property> read_property(napi_env env, napi_status status, napi_value value,
                             std::string_view name) {
  if (status != napi_ok) {
    // A failed fetch keeps its status and names the field; the later type-query failure carries an
    // empty message.
    return make_napi_error(status, fmt::format("Failed to get property with field `{}`", name));
  }
  napi_valuetype type = napi_undefined;
  status = napi_typeof(env, value, &type);
  if (status != napi_ok) return make_napi_error(status, "");
  // Only undefined counts as absent, so a missing property reads as absent while a null one is
  // present.
  return Property{type != napi_undefined, value};
}

}  // namespace

Conv<Property> property_of(napi_env env, napi_status status, napi_value value, std::string_view name) {
  return read_property(env, status, value, name);
}

Conv<Property> get_property(napi_env env, napi_value object, const char* name) {
  napi_value value = nullptr;
  // The named form needs a NUL-terminated name; the key form below accepts any JavaScript key and
  // uses name only in error text.
  const napi_status status = napi_get_named_property(env, object, name, &value);
  return read_property(env, status, value, name);
}

Conv<Property> get_property(napi_env env, napi_value object, napi_value key, std::string_view name) {
  napi_value value = nullptr;
  const napi_status status = napi_get_property(env, object, key, &value);
  return read_property(env, status, value, name);
}

Conv<Unit> set_property(napi_env env, napi_value object, napi_value key, std::string_view name,
                        napi_value value) {
  const napi_status status = napi_set_property(env, object, key, value);
  if (status != napi_ok) {
    return make_napi_error(status, fmt::format("Failed to set property with field `{}`", name));
  }
  return Unit{};
}

Conv<Unit> set_property(napi_env env, napi_value object, const char* name, napi_value value) {
  const napi_status status = napi_set_named_property(env, object, name, value);
  if (status != napi_ok) {
    return make_napi_error(status, fmt::format("Failed to set property with field `{}`", name));
  }
  return Unit{};
}

Conv<Unit> set_element(napi_env env, napi_value array, std::uint32_t index, napi_value value) {
  const napi_status status = napi_set_element(env, array, index, value);
  if (status != napi_ok) {
    return make_napi_error(status, fmt::format("Failed to set element with index `{}`", index));
  }
  return Unit{};
}

Conv<std::uint32_t> array_length(napi_env env, napi_value value) {
  bool is_array = false;
  napi_status status = napi_is_array(env, value, &is_array);
  if (status != napi_ok) return make_napi_error(status, "Failed to check given napi value is array");
  if (!is_array) {
    // Starts at napi_object and ignores the query's status, so a failed query falls through to the
    // generic message below.
    napi_valuetype type = napi_object;
    napi_typeof(env, value, &type);
    if (const std::string_view nullish = nullish_text(type); !nullish.empty()) {
      return make_type_error(napi_invalid_arg, fmt::format("expected an array, got {}", nullish));
    }
    return make_type_error(napi_invalid_arg, "Given napi value is not an array");
  }
  uint32_t length = 0;
  status = napi_get_array_length(env, value, &length);
  if (status != napi_ok) return make_napi_error(status, "Failed to get Array length");
  return length;
}

Conv<napi_value> get_element(napi_env env, napi_value array, std::uint32_t index) {
  napi_value out = nullptr;
  const napi_status status = napi_get_element(env, array, index, &out);
  if (status != napi_ok) {
    return make_napi_error(status, fmt::format("Failed to get element with index `{}`", index));
  }
  return out;
}

CallArgs call_args(napi_env env, napi_callback_info info, std::size_t count) {
  CallArgs out;
  out.count = count;
  // More than kInline arguments get a heap vector of count slots; slots() picks the storage on
  // each call, so the returned copy never points into this object.
  if (count > CallArgs::kInline) out.more.assign(count, nullptr);
  size_t argc = count;
  // argc goes in as the slot count and comes back as the number actually passed; extra arguments
  // are not copied, and count 0 passes no buffer.
  napi_status status =
      napi_get_cb_info(env, info, &argc, count ? out.slots() : nullptr, &out.self, &out.data);
  if (status != napi_ok) fail(status, "Failed to read the call's arguments");
  // Missing arguments become undefined: with count 3 and one argument given, slots 1 and 2 get
  // undefined.
  if (argc < count) {
    napi_value undefined = nullptr;
    napi_get_undefined(env, &undefined);
    for (std::size_t i = argc; i < count; ++i) out.slots()[i] = undefined;
  }
  return out;
}

Conv<Unit> expect_object(napi_env env, napi_value value) {
  auto type = type_of(env, value);
  if (!type.ok()) return std::move(type).error();
  // napi_typeof reports arrays as objects but null and functions as other types, so only objects,
  // arrays among them, pass.
  if (type.value() == napi_object) return Unit{};
  const std::string_view nullish = nullish_text(type.value());
  // undefined and null get the bare word; any other value is described, e.g. "expected an object,
  // got Number(5)".
  const std::string got = nullish.empty() ? describe_value(env, value) : std::string(nullish);
  return make_napi_error(napi_object_expected, fmt::format("expected an object, got {}", got));
}

bool is_nullish(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  // A failed type query counts as not nullish, so the value is treated as given.
  if (napi_typeof(env, value, &type) != napi_ok) return false;
  return type == napi_undefined || type == napi_null;
}

}  // namespace zelan::js
