// The one conversion mechanism between JavaScript values and the SDK's
// records.
//
// A record becomes convertible by a field table:
//
//   template <> struct RecordTable<ModifyQuantity> {
//     static constexpr std::string_view name = "ModifyQuantity";
//     static constexpr Absent absent = Absent::Omit;
//     static constexpr auto fields = std::make_tuple(
//         field("orderNo", &ModifyQuantity::order_no), ...);
//   };
//
// Field kinds follow the member's type: std::string (text), std::int32_t,
// std::int64_t, double, bool, an exported enumeration (zelan/models/enums.h), another
// record with a table, std::vector of any of these (list). A member of type
// std::optional<...> is an optional field, any other member is required.
//
// Reading (rules every record shares):
//  - fields are read in table order; the first failure ends the reading;
//  - a property that is missing or undefined is absent; null is present and
//    refused by the kind's reader;
//  - an absent required field fails with InvalidArg "Missing field `{}`";
//  - every other failure of a field keeps its status and gets
//    " on {Record}.{property}" appended (a nested record's own failure is thus
//    extended once by the nested record and once by the outer field);
//  - the value is not tested for being an object; properties the table does
//    not name are ignored.
// Writing: an object with the table's properties in table order; an absent
// optional field is left out (Absent::Omit) or written as null
// (Absent::Null); the first failing N-API call ends the writing.
//
// Thread rules: JavaScript thread only.
#pragma once

#include <fmt/format.h>

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "lib/binding_error.h"
#include "lib/js_enum.h"
#include "lib/js_value.h"

namespace zelan::js {

enum class Absent { Omit, Null };

template <class R>
struct RecordTable;  // specialised per record

template <class R>
concept JsRecord = requires {
  RecordTable<R>::name;
  RecordTable<R>::fields;
};

template <class R, class M>
struct FieldDesc {
  const char* js;
  M R::*member;
};

template <class R, class M>
constexpr FieldDesc<R, M> field(const char* js, M R::*member) {
  return FieldDesc<R, M>{js, member};
}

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
  static Conv<std::int32_t> read(napi_env env, napi_value v) { return read_i32(env, v); }
  static Conv<napi_value> write(napi_env env, std::int32_t x) { return make_i32(env, x); }
};
template <>
struct JsCodec<std::int64_t> {
  static Conv<std::int64_t> read(napi_env env, napi_value v) { return read_i64(env, v); }
  static Conv<napi_value> write(napi_env env, std::int64_t x) { return make_i64(env, x); }
};
template <>
struct JsCodec<double> {
  static Conv<double> read(napi_env env, napi_value v) { return read_f64(env, v); }
  static Conv<napi_value> write(napi_env env, double x) { return make_f64(env, x); }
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

template <class R, class M>
bool read_field(napi_env env, napi_value object, R& out, const FieldDesc<R, M>& f,
                std::optional<BindingError>& failure) {
  constexpr std::string_view record = RecordTable<R>::name;
  auto property = get_property(env, object, f.js);
  if (!property.ok()) {
    failure = with_field_suffix(std::move(property).error(), record, f.js);
    return false;
  }
  if (!property.value().present) {
    if constexpr (IsOptional<M>::value) {
      out.*(f.member) = std::nullopt;
      return true;
    } else {
      failure = make_napi_error(napi_invalid_arg, fmt::format("Missing field `{}`", f.js));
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
    failure = with_field_suffix(std::move(value).error(), record, f.js);
    return false;
  }
  out.*(f.member) = std::move(value).value();
  return true;
}

template <class R, class M>
bool write_field(napi_env env, napi_value object, const R& rec, const FieldDesc<R, M>& f,
                 std::optional<BindingError>& failure) {
  const M& member = rec.*(f.member);
  Conv<napi_value> value = [&]() -> Conv<napi_value> {
    if constexpr (IsOptional<M>::value) {
      if (!member.has_value()) return static_cast<napi_value>(nullptr);
      return JsCodec<typename IsOptional<M>::inner>::write(env, *member);
    } else {
      return JsCodec<M>::write(env, member);
    }
  }();
  if (!value.ok()) {
    failure = std::move(value).error();
    return false;
  }
  napi_value js = value.value();
  if (js == nullptr) {  // absent optional field
    if constexpr (RecordTable<R>::absent == Absent::Omit) {
      return true;
    } else {
      auto null = make_null(env);
      if (!null.ok()) {
        failure = std::move(null).error();
        return false;
      }
      js = null.value();
    }
  }
  auto set = set_property(env, object, f.js, js);
  if (!set.ok()) {
    failure = std::move(set).error();
    return false;
  }
  return true;
}

}  // namespace detail

template <JsRecord R>
Conv<R> read_record(napi_env env, napi_value object) {
  R out{};
  std::optional<BindingError> failure;
  std::apply(
      [&](const auto&... f) { (detail::read_field(env, object, out, f, failure) && ...); },
      RecordTable<R>::fields);
  if (failure) return std::move(*failure);
  return out;
}

template <JsRecord R>
Conv<napi_value> write_record(napi_env env, const R& rec) {
  auto object = make_object(env);
  if (!object.ok()) return object;
  std::optional<BindingError> failure;
  std::apply(
      [&](const auto&... f) {
        (detail::write_field(env, object.value(), rec, f, failure) && ...);
      },
      RecordTable<R>::fields);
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
