// One description per record drives all of its renderings:
//
//  - the body writer, which puts the record's members into a flat JSON object
//    under their gateway keys (an absent optional value skipped or written as
//    null, as the record's description says; a key written twice keeps its
//    last value);
//  - the printed form, the one-line text that log lines show of a record:
//    `Name { field: value, ... }`, texts quoted and escaped (printed_text),
//    optional values as `Some(...)` / `None`, enumerations by variant name,
//    lists in brackets, nested records by the same rules, a record without
//    fields as its name alone. Credential fields print as "***";
//  - the JavaScript form (the binding's record codec): every field not marked
//    `no_js()` is a property named by `js_as(...)` or, by default, the
//    camel-case of the field name ("seq_no" -> "seqNo"), read and written in
//    field order (or in `js_order`), under the record's `js_record` name in
//    error texts; an absent optional value is left out, or written as null
//    where the field says `js_null_when_absent()`;
//  - the wire reader (wire_described.h): the record read from a gateway
//    object by the fields' keys, each value read by the field's `read_with`
//    reader or by its member type.
//
// A record takes part by providing, in its own namespace,
//     constexpr auto describe(std::type_identity<R>) { return record<R>("R", field(...), ...); }
// which is found by argument-dependent lookup.
//
// Thread rules: pure functions over plain values.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/request_text.h"
#include "zelan/models/enums.h"

namespace zelan::req {

// What the body writer does with an absent optional value.
enum class Absent : std::uint8_t { Skip, Null };

// How a field takes part.
enum class Role : std::uint8_t {
  Keyed,    // written under `key`
  Unsent,   // printed only; never written into the body
  Secret,   // written under `key`; printed as "***"
  Flatten,  // a nested record whose own members go into the same body object
};

// The default body value of a field: texts as strings, integers as numbers,
// enumerations as their gateway codes, lists as arrays, records as objects.
struct WireValue {
  template <class V>
  Json operator()(const V& v) const;
};

template <class R, class T>
struct Field {
  using Member = T;
  std::string_view name;  // the record's field name, shown by the printed form
  std::string_view key;   // the body key (and the key the wire reader reads)
  T R::*member;
  Role role = Role::Keyed;
  Absent absent = Absent::Skip;
  std::string_view js{};  // JavaScript property; empty: camel-case of `name`
  bool js_hidden = false;  // not part of the JavaScript form
  bool js_null = false;    // an absent optional value is written to JavaScript as null
  bool defaulted = false;  // wire reading: keeps its initial value when not given
  Result<T> (*reader)(const Json&) = nullptr;  // wire reading; nullptr: by member type
  bool has_reader = false;  // `reader` is set (testable at compile time)
  std::span<const std::string_view> aliases{};  // wire reading: other keys of this field

  // The JavaScript property name, where it is not the camel-case of `name`.
  constexpr Field js_as(std::string_view property) const {
    Field f = *this;
    f.js = property;
    return f;
  }
  // Leaves the field out of the JavaScript form.
  constexpr Field no_js() const {
    Field f = *this;
    f.js_hidden = true;
    return f;
  }
  // Writes an absent optional value to JavaScript as null rather than leaving
  // the property out.
  constexpr Field js_null_when_absent() const {
    Field f = *this;
    f.js_null = true;
    return f;
  }
  // Reads the field's wire value with `read` rather than by its type.
  constexpr Field read_with(Result<T> (*read)(const Json&)) const {
    Field f = *this;
    f.reader = read;
    f.has_reader = true;
    return f;
  }
  // A field the wire may leave out even when it is not optional.
  constexpr Field may_be_missing() const {
    Field f = *this;
    f.defaulted = true;
    return f;
  }
  constexpr Field also_keyed(std::span<const std::string_view> other_keys) const {
    Field f = *this;
    f.aliases = other_keys;
    return f;
  }
};

template <class R, class... Fs>
struct RecordDesc {
  std::string_view name;
  std::tuple<Fs...> fields;
  // Optional fields print their value alone (no "Some(" ")"), None when absent.
  bool bare_optionals = false;
  std::string_view js_name{};  // the name JavaScript errors give; empty: `name`
  // The JavaScript property order as field indexes; empty: field order.
  std::span<const std::uint8_t> js_order{};

  constexpr RecordDesc js_record(std::string_view record_name) const {
    RecordDesc d = *this;
    d.js_name = record_name;
    return d;
  }
  constexpr RecordDesc in_js_order(std::span<const std::uint8_t> order) const {
    RecordDesc d = *this;
    d.js_order = order;
    return d;
  }
};

// ---- field makers -----------------------------------------------------------

// Written under `key`; an absent optional value is left out.
template <class R, class T>
constexpr Field<R, T> field(std::string_view name, std::string_view key, T R::*m) {
  return {name, key, m, Role::Keyed, Absent::Skip};
}
// Written under `key`; an absent optional value is written as null.
template <class R, class T>
constexpr Field<R, T> null_field(std::string_view name, std::string_view key, T R::*m) {
  return {name, key, m, Role::Keyed, Absent::Null};
}
// A field whose name is its body key (content records).
template <class R, class T>
constexpr Field<R, T> key_field(std::string_view key, T R::*m, Absent absent = Absent::Skip) {
  return {key, key, m, Role::Keyed, absent};
}
// Printed, never sent.
template <class R, class T>
constexpr Field<R, T> unsent(std::string_view name, T R::*m) {
  return {name, {}, m, Role::Unsent, Absent::Skip};
}
// A credential: sent under `key`, printed as "***".
template <class R, class T>
constexpr Field<R, T> secret(std::string_view name, std::string_view key, T R::*m) {
  return {name, key, m, Role::Secret, Absent::Skip};
}
// A nested (optional) record whose members join the enclosing body.
template <class R, class T>
constexpr Field<R, T> flatten(std::string_view name, T R::*m) {
  return {name, {}, m, Role::Flatten, Absent::Skip};
}

// A record that is only shown (printed, and in JavaScript), never sent: its
// fields are `unsent`.
template <class R, class T>
constexpr Field<R, T> shown(std::string_view name, T R::*m) {
  return unsent(name, m);
}

template <class R, class... Fs>
constexpr RecordDesc<R, Fs...> record(std::string_view name, Fs... fs) {
  return {name, std::tuple<Fs...>{fs...}, false};
}
template <class R, class... Fs>
constexpr RecordDesc<R, Fs...> record_bare_optionals(std::string_view name, Fs... fs) {
  return {name, std::tuple<Fs...>{fs...}, true};
}
// A record from field lists kept apart (fields that several records share).
template <class R, class... Fs>
constexpr RecordDesc<R, Fs...> record_of(std::string_view name, std::tuple<Fs...> fields) {
  return {name, fields, false};
}

// The description of R.
template <class R>
constexpr auto description() {
  return describe(std::type_identity<R>{});
}
template <class R>
inline constexpr std::size_t field_count = std::tuple_size_v<decltype(description<R>().fields)>;

// ---- traits -----------------------------------------------------------------

template <class R>
concept Described = requires { describe(std::type_identity<R>{}); };

namespace detail {
template <class T>
struct OptionalOf {
  static constexpr bool value = false;
};
template <class T>
struct OptionalOf<std::optional<T>> {
  static constexpr bool value = true;
  using type = T;
};
template <class T>
struct VectorOf {
  static constexpr bool value = false;
};
template <class T>
struct VectorOf<std::vector<T>> {
  static constexpr bool value = true;
};
template <class>
inline constexpr bool kAlwaysFalse = false;

// "[", each element as `each` appends it, separated by `separator`, "]".
template <class List, class Each>
void append_list(std::string& out, const List& list, std::string_view separator, Each each) {
  out += '[';
  bool first = true;
  for (const auto& e : list) {
    if (!first) out += separator;
    first = false;
    each(out, e);
  }
  out += ']';
}
}  // namespace detail

template <class T>
concept Integer = std::same_as<T, std::int32_t> || std::same_as<T, std::int64_t>;

// An enumeration with a gateway code for every variant.
template <class E>
concept WireEnum = enums::Enumeration<E> && enums::has_wire<E>();

// ---- body writer ------------------------------------------------------------
//
// The body is written either as a value tree (request_body) or straight as
// its text (request_body_text, the text write_json gives of the tree); one
// walk over the fields serves both, putting each member into a sink.

template <Described R>
void write_members(const R& rec, Json& obj);

template <class V>
Json WireValue::operator()(const V& v) const {
  if constexpr (std::same_as<V, std::string>) {
    return Json(v);
  } else if constexpr (std::same_as<V, bool>) {
    return Json(v);
  } else if constexpr (std::same_as<V, double>) {
    return Json(v);
  } else if constexpr (Integer<V>) {
    return Json(static_cast<std::int64_t>(v));
  } else if constexpr (WireEnum<V>) {
    return Json(std::string(to_wire(v)));
  } else if constexpr (detail::VectorOf<V>::value) {
    Json arr = Json::array();
    for (const auto& e : v) arr.push_back((*this)(e));
    return arr;
  } else if constexpr (Described<V>) {
    Json obj = Json::object();
    write_members(v, obj);
    return obj;
  } else {
    static_assert(detail::kAlwaysFalse<V>, "no body form for this field type");
  }
}

// The text of a body value: what write_json gives of WireValue{}(v).
template <class V>
void append_wire_text(std::string& out, const V& v);

// The members of one body object as text, put in any order; `finish`
// appends the object with its members in key order (the tree's order) and,
// of a key put twice, the value put last.
class BodyText {
 public:
  template <class V>
  void put(std::string_view key, const V& v) {
    members_.push_back({key, values_.size(), 0});
    append_wire_text(values_, v);
    members_.back().end = values_.size();
  }
  void put_null(std::string_view key) {
    members_.push_back({key, values_.size(), 0});
    values_ += "null";
    members_.back().end = values_.size();
  }
  template <Described N>
  void flatten(const N& rec);
  void finish(std::string& out);

 private:
  struct Member {
    std::string_view key;
    std::size_t begin;
    std::size_t end;
  };
  std::vector<Member> members_;
  std::string values_;
};

namespace detail {
// Puts members into a value tree, each replacing a member of the same key.
struct TreeSink {
  Json& obj;
  template <class V>
  void put(std::string_view key, const V& v) {
    obj[std::string(key)] = WireValue{}(v);
  }
  void put_null(std::string_view key) { obj[std::string(key)] = nullptr; }
  template <Described N>
  void flatten(const N& rec) {
    write_members(rec, obj);
  }
};

template <class R, class T, class Sink>
void write_field(const R& rec, const Field<R, T>& f, Sink& sink) {
  const T& v = rec.*(f.member);
  if (f.role == Role::Unsent) return;
  if constexpr (OptionalOf<T>::value) {
    if (f.role == Role::Flatten) {
      if constexpr (Described<typename OptionalOf<T>::type>) {
        if (v) sink.flatten(*v);
      }
      return;
    }
    if (!v) {
      if (f.absent == Absent::Null) sink.put_null(f.key);
      return;
    }
    sink.put(f.key, *v);
  } else {
    if (f.role == Role::Flatten) {
      if constexpr (Described<T>) sink.flatten(v);
      return;
    }
    sink.put(f.key, v);
  }
}

// Puts the record's members into `sink`, in field order.
template <Described R, class Sink>
void write_fields(const R& rec, Sink& sink) {
  constexpr auto desc = describe(std::type_identity<R>{});
  std::apply([&](const auto&... f) { (write_field(rec, f, sink), ...); }, desc.fields);
}
}  // namespace detail

template <Described N>
void BodyText::flatten(const N& rec) {
  detail::write_fields(rec, *this);
}

template <class V>
void append_wire_text(std::string& out, const V& v) {
  if constexpr (std::same_as<V, std::string>) {
    append_json_string(out, v);
  } else if constexpr (std::same_as<V, bool>) {
    out += v ? "true" : "false";
  } else if constexpr (std::same_as<V, double>) {
    append_double_text(out, v);
  } else if constexpr (Integer<V>) {
    append_json_integer(out, static_cast<std::int64_t>(v));
  } else if constexpr (WireEnum<V>) {
    append_json_string(out, to_wire(v));
  } else if constexpr (detail::VectorOf<V>::value) {
    detail::append_list(out, v, ",", [](std::string& o, const auto& e) { append_wire_text(o, e); });
  } else if constexpr (Described<V>) {
    BodyText text;
    detail::write_fields(v, text);
    text.finish(out);
  } else {
    static_assert(detail::kAlwaysFalse<V>, "no body form for this field type");
  }
}

// Puts the record's members into `obj`, in field order, each replacing a
// member of the same key. Never fails.
template <Described R>
void write_members(const R& rec, Json& obj) {
  detail::TreeSink sink{obj};
  detail::write_fields(rec, sink);
}

// The body object of a request record (or the JSON object of a content record).
template <Described R>
Json request_body(const R& rec) {
  Json obj = Json::object();
  write_members(rec, obj);
  return obj;
}

// The text of that body object, byte for byte write_json(request_body(rec)),
// made without the tree.
template <Described R>
std::string request_body_text(const R& rec) {
  std::string out;
  append_wire_text(out, rec);
  return out;
}

// ---- printed form -----------------------------------------------------------

template <Described R>
void print_record(std::string& out, const R& rec);

// The printed form of a number with a fraction.
std::string printed_double(double value);

template <class V>
void print_value(std::string& out, const V& v) {
  if constexpr (std::same_as<V, std::string>) {
    append_printed_text(out, v);
  } else if constexpr (std::same_as<V, bool>) {
    out += v ? "true" : "false";
  } else if constexpr (std::same_as<V, double>) {
    out += printed_double(v);
  } else if constexpr (Integer<V>) {
    out += std::to_string(v);
  } else if constexpr (enums::Enumeration<V>) {
    out += variant_name(v);
  } else if constexpr (detail::OptionalOf<V>::value) {
    if (v) {
      out += "Some(";
      print_value(out, *v);
      out += ')';
    } else {
      out += "None";
    }
  } else if constexpr (detail::VectorOf<V>::value) {
    detail::append_list(out, v, ", ", [](std::string& o, const auto& e) { print_value(o, e); });
  } else if constexpr (Described<V>) {
    print_record(out, v);
  } else {
    static_assert(detail::kAlwaysFalse<V>, "no printed form for this field type");
  }
}

template <Described R>
void print_record(std::string& out, const R& rec) {
  constexpr auto desc = describe(std::type_identity<R>{});
  out += desc.name;
  if constexpr (std::tuple_size_v<decltype(desc.fields)> == 0) {
    return;
  } else {
    out += " { ";
    bool first = true;
    auto one = [&](const auto& f) {
      if (!first) out += ", ";
      first = false;
      out += f.name;
      out += ": ";
      const auto& v = rec.*(f.member);
      using T = std::decay_t<decltype(v)>;
      if (f.role == Role::Secret) {
        out += "\"***\"";
      } else if constexpr (detail::OptionalOf<T>::value) {
        if (desc.bare_optionals && v) {
          print_value(out, *v);
        } else {
          print_value(out, v);
        }
      } else {
        print_value(out, v);
      }
    };
    std::apply([&](const auto&... f) { (one(f), ...); }, desc.fields);
    out += " }";
  }
}

// The printed form of a record.
template <Described R>
std::string printed_form(const R& rec) {
  std::string out;
  print_record(out, rec);
  return out;
}

// The printed form of a list of records: "[", the records separated by ", ", "]".
template <Described R>
std::string printed_form(const std::vector<R>& list) {
  std::string out;
  print_value(out, list);
  return out;
}

}  // namespace zelan::req

// A record in a log line prints as its printed form ("{}"), made in the
// thread's scratch text (printing a record formats no other record).
template <zelan::req::Described R>
struct fmt::formatter<R> : fmt::formatter<std::string_view> {
  template <class FormatContext>
  auto format(const R& rec, FormatContext& ctx) const {
    thread_local std::string scratch;
    scratch.clear();
    zelan::req::print_record(scratch, rec);
    return fmt::formatter<std::string_view>::format(std::string_view(scratch), ctx);
  }
};
