// The wire reader of a described record (request_fields.h): the record read
// from a gateway object by the keys of its keyed fields, with the rules of
// the generic reader (wire_reader.h). A field's value is read by its
// `read_with` reader or else by its member type:
//   std::string, std::int32_t, std::int64_t, double, bool: the basic readers;
//   std::optional<T>: null is absent, anything else read as T;
//   a described record: read_described; std::vector of one: a list of them.
// Enumerations and every lenient kind name their reader with `read_with`.
// An optional member is optional, a `may_be_missing()` field defaulted, any
// other required. Unsent fields are not read.
//
// Thread rules: the record table is built once, on first use, by any thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/no_destructor.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/wire_reader.h"

namespace zelan::wire {

Result<bool> read_bool(const Json& value);

template <req::Described R>
Result<R> read_described(const Json& value);

template <class T>
Result<T> read_by_type(const Json& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return read_text(value);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return read_i32(value);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return read_i64(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return read_f64(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_bool(value);
  } else if constexpr (detail::is_optional_v<T>) {
    return read_opt<&read_by_type<typename T::value_type>>(value);
  } else if constexpr (req::detail::VectorOf<T>::value) {
    return read_list<typename T::value_type, &read_by_type<typename T::value_type>>(value);
  } else if constexpr (req::Described<T>) {
    return read_described<T>(value);
  } else {
    static_assert(req::detail::kAlwaysFalse<T>, "name the field's reader with read_with");
  }
}

namespace detail {

template <class R, std::size_t I>
Status read_described_field(R& record, const Json& value) {
  constexpr auto f = std::get<I>(req::description<R>().fields);
  using T = typename decltype(f)::Member;
  Result<T> read = [&] {
    if constexpr (f.has_reader) {
      return f.reader(value);
    } else {
      return read_by_type<T>(value);
    }
  }();
  if (!read.ok()) return std::move(read).error();
  record.*(f.member) = std::move(read).value();
  return ok_status();
}

// A string's value into the text member of field I. (Not
// `assign_string<f.member>`: the member of a base class, converted to a
// pointer into the record, is no template argument.)
template <class R, std::size_t I>
Status assign_described_string(R& record, std::string_view value) {
  constexpr auto f = std::get<I>(req::description<R>().fields);
  record.*(f.member) = std::string(value);
  return ok_status();
}

template <class R, std::size_t I>
std::optional<Field<R>> described_field() {
  constexpr auto f = std::get<I>(req::description<R>().fields);
  if (f.role != req::Role::Keyed && f.role != req::Role::Secret) return std::nullopt;
  using T = typename decltype(f)::Member;
  const Presence presence = f.defaulted             ? Presence::Defaulted
                            : is_optional_v<T>      ? Presence::Optional
                                                    : Presence::Required;
  Field<R> out{f.key, presence, &read_described_field<R, I>, f.aliases};
  if constexpr (!f.has_reader &&
                (std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>)) {
    out.read_string = &assign_described_string<R, I>;
  }
  return out;
}

template <class R, std::size_t... I>
std::vector<Field<R>> described_fields(std::index_sequence<I...>) {
  std::vector<Field<R>> out;
  (
      [&] {
        if (auto f = described_field<R, I>()) out.push_back(*f);
      }(),
      ...);
  return out;
}

}  // namespace detail

// The reader table of a described record, made on first use and never
// destroyed (base/no_destructor.h): the threads that read pushes use it
// while the process exits.
template <req::Described R>
const RecordSpec<R>& described_spec() {
  static const NoDestructor<std::vector<Field<R>>> fields(
      detail::described_fields<R>(std::make_index_sequence<req::field_count<R>>{}));
  static const RecordSpec<R> spec{req::description<R>().name, fields.get()};
  return spec;
}

template <req::Described R>
Result<R> read_described(const Json& value) {
  return read_record(value, described_spec<R>());
}

}  // namespace zelan::wire
