// The one conversion mechanism between JavaScript values and the SDK's
// records.
//
// A record is convertible through its one description (the `describe` of
// zelan/models/request_fields.h): every field not marked `no_js()` is a
// property, named by `js_as(...)` or by the camel-case of the field name,
// in field order (or the description's `js_order`). Failures name the record
// by its `js_record` name (the description's name by default).
//
// Field kinds follow the member's type: std::string (text), std::int32_t,
// std::int64_t, double, Finite64 (a double kept finite), bool, an exported enumeration (zelan/models/enums.h),
// another described record, std::vector of any of these (list). A member of
// type std::optional<...> is an optional field, any other member is required.
//
// Reading (rules every record shares):
//  - fields are read in property order; the first failure ends the reading;
//  - a property that is missing or undefined is absent; null is present and
//    refused by the kind's reader;
//  - an absent required field fails with InvalidArg "Missing field `{}`";
//  - every other failure of a field keeps its status and gets
//    " on {Record}.{property}" appended (a nested record's own failure is thus
//    extended once by the nested record and once by the outer field);
//  - a record that is not an object (undefined, null, a string, a number,
//    a function, ...) fails with ObjectExpected, a TypeError, "expected an
//    object, got undefined" ("... got null", "... got String(\"x\")")
//    before any property is read, so that the failure names its argument
//    (and, nested, its field) and the true reason rather than a missing
//    field or the engine's own words; properties the description does not
//    name are ignored; fields outside the JavaScript form keep their
//    initial value;
//  - a list that is not an array fails with InvalidArg, a TypeError
//    ("expected an array, got undefined" for undefined and null); an
//    integer field (32 or 64 bits) whose number is not whole or beyond its
//    range fails with InvalidArg, a RangeError (`read_whole`, js_value.h).
// Writing: an object with the properties in property order; an absent
// optional field is left out (written as null where the field says
// `js_null_when_absent()`); the first failing N-API call ends the writing.
//
// Thread rules: JavaScript thread only.
#pragma once

#include <fmt/format.h>

#include <array>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/no_destructor.h"
#include "lib/binding_error.h"
#include "lib/class_registry.h"
#include "lib/js_enum.h"
#include "lib/js_value.h"
#include "zelan/models/request_fields.h"

namespace zelan::js {

template <class R>
concept JsRecord = req::Described<R>;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
  using inner = T;
};

// ---------------------------------------------------------------- codecs
template <class T>
struct JsCodec;

template <>
struct JsCodec<std::string> {
  static Conv<std::string> read(napi_env env, napi_value v) { return read_string(env, v); }
  static Conv<napi_value> write(napi_env env, const std::string& s) { return make_string(env, s); }
};
template <>
struct JsCodec<std::int32_t> {
  static Conv<std::int32_t> read(napi_env env, napi_value v) { return read_whole<std::int32_t>(env, v); }
  static Conv<napi_value> write(napi_env env, std::int32_t x) { return make_i32(env, x); }
};
template <>
struct JsCodec<std::int64_t> {
  static Conv<std::int64_t> read(napi_env env, napi_value v) { return read_whole<std::int64_t>(env, v); }
  static Conv<napi_value> write(napi_env env, std::int64_t x) { return make_i64(env, x); }
};
template <>
struct JsCodec<double> {
  static Conv<double> read(napi_env env, napi_value v) { return read_f64(env, v); }
  static Conv<napi_value> write(napi_env env, double x) { return make_f64(env, x); }
};
// A number that may have a fraction but must be finite and within the
// 64-bit range (`read_finite64`): a strike, whole once scaled.
struct Finite64 {
  double value = 0;
};
template <>
struct JsCodec<Finite64> {
  static Conv<Finite64> read(napi_env env, napi_value v) {
    auto number = read_finite64(env, v);
    if (!number.ok()) return std::move(number).error();
    return Finite64{number.value()};
  }
  static Conv<napi_value> write(napi_env env, Finite64 x) { return make_f64(env, x.value); }
};
template <>
struct JsCodec<bool> {
  static Conv<bool> read(napi_env env, napi_value v) { return read_bool(env, v); }
  static Conv<napi_value> write(napi_env env, bool x) { return make_bool(env, x); }
};

template <JsEnum E>
struct JsCodec<E> {
  static Conv<E> read(napi_env env, napi_value v) { return read_enum<E>(env, v); }
  static Conv<napi_value> write(napi_env env, E x) { return write_enum<E>(env, x); }
};

template <class T>
struct JsCodec<std::vector<T>> {
  static Conv<std::vector<T>> read(napi_env env, napi_value v) {
    auto length = array_length(env, v);
    if (!length.ok()) return std::move(length).error();
    std::vector<T> out;
    out.reserve(length.value());
    for (std::uint32_t i = 0; i < length.value(); ++i) {
      auto element = get_element(env, v, i);
      if (!element.ok()) return std::move(element).error();
      auto item = JsCodec<T>::read(env, element.value());
      if (!item.ok()) return std::move(item).error();  // the element's own error, no index
      out.push_back(std::move(item).value());
    }
    return out;
  }
  static Conv<napi_value> write(napi_env env, const std::vector<T>& list) {
    auto array = make_array(env, list.size());
    if (!array.ok()) return array;
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto item = JsCodec<T>::write(env, list[i]);
      if (!item.ok()) return item;
      auto stored = set_element(env, array.value(), static_cast<std::uint32_t>(i), item.value());
      if (!stored.ok()) return std::move(stored).error();
    }
    return array;
  }
};

// ---------------------------------------------------------------- records
namespace detail {

// "seq_no" -> "seqNo", "buy_sell2" -> "buySell2".
std::string camel_case(std::string_view name);

template <JsRecord R>
const std::array<std::string, req::field_count<R>>& js_names() {
  static const NoDestructor<std::array<std::string, req::field_count<R>>> names([] {
    std::array<std::string, req::field_count<R>> out;
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) {
          ((out[i++] = f.js.empty() ? camel_case(f.name) : std::string(f.js)), ...);
        },
        req::description<R>().fields);
    return out;
  }());
  return names.get();
}

template <JsRecord R>
constexpr std::string_view js_record_name() {
  constexpr auto desc = req::description<R>();
  return desc.js_name.empty() ? desc.name : desc.js_name;
}

// Calls `visit(field, index)` with the field at `index`; false when the field is
// not part of the JavaScript form (or the visitor says to stop).
template <JsRecord R, class Visit>
bool with_js_field(std::size_t index, Visit&& visit) {
  bool go_on = true;
  std::size_t i = 0;
  std::apply(
      [&](const auto&... f) {
        ((i++ == index ? (go_on = f.js_hidden ? true : visit(f, index)) : false), ...);
      },
      req::description<R>().fields);
  return go_on;
}

// Visits the fields of the JavaScript form in property order until one
// visit returns false.
template <JsRecord R, class Visit>
bool for_each_js_field(Visit&& visit) {
  constexpr auto desc = req::description<R>();
  if constexpr (desc.js_order.size() == 0) {
    // Field order: one pass over the fields.
    bool go_on = true;
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) {
          ((go_on = go_on && (f.js_hidden || visit(f, i)), ++i), ...);
        },
        desc.fields);
    return go_on;
  } else {
    for (const std::uint8_t i : desc.js_order) {
      if (!with_js_field<R>(i, visit)) return false;
    }
  }
  return true;
}

// Reads the field at `index` from its property (`property`: how fetching it
// went) into `out`; false, with `failure`, when it cannot.
template <class R, class F>
bool take_field(napi_env env, Conv<Property> property, R& out, const F& f, std::size_t index,
                std::optional<BindingError>& failure) {
  using M = typename F::Member;
  constexpr std::string_view record = js_record_name<R>();
  const std::string& js = js_names<R>()[index];
  if (!property.ok()) {
    failure = with_field_suffix(std::move(property).error(), record, js);
    return false;
  }
  if (!property.value().present) {
    if constexpr (IsOptional<M>::value) {
      out.*(f.member) = std::nullopt;
      return true;
    } else {
      failure = make_napi_error(napi_invalid_arg, fmt::format("Missing field `{}`", js));
      return false;
    }
  }
  auto value = [&] {
    if constexpr (IsOptional<M>::value) {
      return JsCodec<typename IsOptional<M>::inner>::read(env, property.value().value);
    } else {
      return JsCodec<M>::read(env, property.value().value);
    }
  }();
  if (!value.ok()) {
    failure = with_field_suffix(std::move(value).error(), record, js);
    return false;
  }
  out.*(f.member) = std::move(value).value();
  return true;
}

// Reads the field at `index` from `object`'s property, fetched on its own.
template <class R, class F>
bool read_field(napi_env env, napi_value object, R& out, const F& f, std::size_t index,
                std::optional<BindingError>& failure) {
  const std::string& js = js_names<R>()[index];
  napi_value key = property_key(env, js);
  return take_field(env, key != nullptr ? get_property(env, object, key, js) : get_property(env, object, js.c_str()),
                    out, f, index, failure);
}

template <JsRecord R>
const std::vector<std::string>& js_property_order();

// The values of R's properties of `object`, in property order, fetched by
// the environment's record reader in one call; nullptr where there is no
// reader, or where the call failed (a getter that threw: its exception is
// cleared, and the properties are then read one by one, which meets it
// again and reports it at its field).
template <JsRecord R>
napi_value read_properties(napi_env env, napi_value object) {
  napi_value reader = record_reader(env, js_property_order<R>());
  if (reader == nullptr) return nullptr;
  napi_value undefined = nullptr;
  napi_value values = nullptr;
  if (napi_get_undefined(env, &undefined) == napi_ok &&
      napi_call_function(env, undefined, reader, 1, &object, &values) == napi_ok) {
    return values;
  }
  drop_pending_exception(env);
  return nullptr;
}

// The JavaScript value of one field; nullptr for an absent optional field
// (left out of the object).
template <class R, class F>
Conv<napi_value> field_value(napi_env env, const R& rec, const F& f) {
  using M = typename F::Member;
  const M& member = rec.*(f.member);
  if constexpr (IsOptional<M>::value) {
    if (!member.has_value()) {
      if (f.js_null) return make_null(env);
      return static_cast<napi_value>(nullptr);
    }
    return JsCodec<typename IsOptional<M>::inner>::write(env, *member);
  } else {
    return JsCodec<M>::write(env, member);
  }
}

// The property names of the JavaScript form, in property order.
template <JsRecord R>
const std::vector<std::string>& js_property_order() {
  static const NoDestructor<std::vector<std::string>> names([] {
    std::vector<std::string> out;
    for_each_js_field<R>([&](const auto&, std::size_t index) {
      out.push_back(js_names<R>()[index]);
      return true;
    });
    return out;
  }());
  return names.get();
}

template <class R, class F>
bool write_field(napi_env env, napi_value object, const R& rec, const F& f, std::size_t index,
                 std::optional<BindingError>& failure) {
  Conv<napi_value> value = field_value(env, rec, f);
  if (!value.ok()) {
    failure = std::move(value).error();
    return false;
  }
  if (value.value() == nullptr) return true;  // absent optional field: left out
  const std::string& js = js_names<R>()[index];
  napi_value key = property_key(env, js);
  auto set = key != nullptr ? set_property(env, object, key, js, value.value())
                            : set_property(env, object, js.c_str(), value.value());
  if (!set.ok()) {
    failure = std::move(set).error();
    return false;
  }
  return true;
}

}  // namespace detail

template <JsRecord R>
Conv<R> read_record(napi_env env, napi_value object) {
  if (auto checked = expect_object(env, object); !checked.ok()) return std::move(checked).error();
  R out{};
  std::optional<BindingError> failure;
  if (napi_value values = detail::read_properties<R>(env, object); values != nullptr) {
    std::uint32_t place = 0;
    detail::for_each_js_field<R>([&](const auto& f, std::size_t index) {
      napi_value value = nullptr;
      const napi_status status = napi_get_element(env, values, place++, &value);
      return detail::take_field(env, property_of(env, status, value, detail::js_names<R>()[index]), out, f,
                                index, failure);
    });
  } else {
    detail::for_each_js_field<R>([&](const auto& f, std::size_t index) {
      return detail::read_field(env, object, out, f, index, failure);
    });
  }
  if (failure) return std::move(*failure);
  return out;
}

namespace detail {

// Whether a member is an enumeration or an optional one: its maker takes
// the variant's index.
template <class M>
inline constexpr bool kEnumMember = JsEnum<M>;
template <class M>
inline constexpr bool kEnumMember<std::optional<M>> = JsEnum<M>;

template <class M>
struct EnumOf {
  using type = M;
};
template <class M>
struct EnumOf<std::optional<M>> {
  using type = M;
};

// The variant names of E as a JavaScript array literal.
template <JsEnum E>
std::string variant_table_literal() {
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < variant_count<E>(); ++i) {
    names.push_back(variant_name(static_cast<E>(i)));
  }
  return js_array_literal(names);
}

// The shape of R's maker (`shaped_maker`): one list for each kind.
template <JsRecord R, bool Success>
const std::vector<std::string>& maker_shape() {
  static const NoDestructor<std::vector<std::string>> shape([] {
    std::vector<std::string> out;
    for_each_js_field<R>([&](const auto& f, std::size_t index) {
      using M = typename std::decay_t<decltype(f)>::Member;
      out.push_back(js_names<R>()[index]);
      if constexpr (kEnumMember<M>) {
        out.push_back(variant_table_literal<typename EnumOf<M>::type>());
      } else {
        out.emplace_back();
      }
      return true;
    });
    return out;
  }());
  return shape.get();
}

// The argument of a field for R's maker: as `field_value`, except that an
// enumeration present is its variant's index (a value outside its table
// fails as write_enum does).
template <class R, class F>
Conv<napi_value> maker_value(napi_env env, const R& rec, const F& f) {
  using M = typename F::Member;
  if constexpr (kEnumMember<M>) {
    const M& member = rec.*(f.member);
    const auto* value = [&] {
      if constexpr (IsOptional<M>::value) {
        return member.has_value() ? &*member : nullptr;
      } else {
        return &member;
      }
    }();
    if (value == nullptr) return field_value(env, rec, f);
    if (variant_name(*value).empty()) return write_enum(env, *value);
    napi_value index = nullptr;
    const napi_status status = napi_create_uint32(env, static_cast<std::uint32_t>(*value), &index);
    if (status != napi_ok) return make_napi_error(status, "Failed to create a napi number");
    return index;
  } else {
    return field_value(env, rec, f);
  }
}

// Calls `maker` (R's shaped maker) with the arguments of R's properties in
// property order (undefined for an absent optional field); the first
// failing value ends it.
template <JsRecord R>
Conv<napi_value> call_maker(napi_env env, napi_value maker, const R& rec) {
  std::array<napi_value, req::field_count<R>> values{};
  std::optional<BindingError> failure;
  std::size_t count = 0;
  napi_value undefined = nullptr;
  napi_get_undefined(env, &undefined);
  for_each_js_field<R>([&](const auto& f, std::size_t) {
    Conv<napi_value> value = maker_value(env, rec, f);
    if (!value.ok()) {
      failure = std::move(value).error();
      return false;
    }
    values[count++] = value.value() != nullptr ? value.value() : undefined;
    return true;
  });
  if (failure) return std::move(*failure);
  napi_value object = nullptr;
  const napi_status status = napi_call_function(env, undefined, maker, count, values.data(), &object);
  if (status != napi_ok) return make_napi_error(status, "Failed to create napi object");
  return object;
}

}  // namespace detail

// The object is made by the environment's maker for R (see `shaped_maker`)
// from the field values in property order, an enumeration passed as its
// variant's index; property by property where the environment has no maker.
template <JsRecord R>
Conv<napi_value> write_record(napi_env env, const R& rec) {
  if (napi_value maker = shaped_maker(env, detail::maker_shape<R, false>(), false); maker != nullptr) {
    return detail::call_maker(env, maker, rec);
  }
  auto object = make_object(env);
  if (!object.ok()) return object;
  std::optional<BindingError> failure;
  detail::for_each_js_field<R>([&](const auto& f, std::size_t index) {
    return detail::write_field(env, object.value(), rec, f, index, failure);
  });
  if (failure) return std::move(*failure);
  return object;
}

template <JsRecord R>
struct JsCodec<R> {
  static Conv<R> read(napi_env env, napi_value v) { return read_record<R>(env, v); }
  static Conv<napi_value> write(napi_env env, const R& r) { return write_record<R>(env, r); }
};

// Generic entry points for any convertible type.
template <class T>
Conv<T> from_js(napi_env env, napi_value value) {
  return JsCodec<T>::read(env, value);
}
template <class T>
Conv<napi_value> to_js(napi_env env, const T& value) {
  return JsCodec<T>::write(env, value);
}

// An optional positional argument: undefined or null is absent; otherwise the
// kind's reader, whose failure is returned unchanged.
template <class T>
Conv<std::optional<T>> optional_from_js(napi_env env, napi_value value) {
  auto type = type_of(env, value);
  if (!type.ok()) return std::move(type).error();
  if (type.value() == napi_undefined || type.value() == napi_null) {
    return std::optional<T>{};
  }
  auto read = JsCodec<T>::read(env, value);
  if (!read.ok()) return std::move(read).error();
  return std::optional<T>{std::move(read).value()};
}

}  // namespace zelan::js
