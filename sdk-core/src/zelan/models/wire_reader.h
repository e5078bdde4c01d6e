// Typed reading of the gateway's wire records.
//
// Every record that a reply or a pushed report carries is a plain struct,
// described once by a table of fields (wire key, member, field reader,
// presence). One generic reader turns a JSON value into the record:
//
//   * object form: entries visited in the value tree's order (ascending byte
//     order of the keys); a key is compared whole and case-sensitively with
//     the wire keys (and a field's alternative keys); unknown keys are skipped
//     unread; the first value that fails ends the reading; then the first
//     required field not given, in field order, gives "missing field `k`";
//     a field given twice (two of its alternative keys) gives
//     "duplicate field `k`" naming the field's main key;
//   * array form: element i is field i; when the array ends, fields with a
//     default keep it and the first other field gives
//     "invalid length {i}, expected struct X with N elements"; elements left
//     over give "invalid length {len}, expected fewer elements in array";
//   * anything else: "invalid type: {found}, expected struct X".
//
// Fields that are not given keep the value they have in a value-initialised
// record (`Rec{}`), so a record states a non-zero default with a member
// initialiser; optional fields are std::optional and start absent.
//
// A field reader is any function `Result<T> f(const Json&)` where T is the
// member's type. Readers fail with a reader error: an Error holding a
// JsonError without position whose message is one of the texts below. The
// lenient enumeration readers, number readers and other special kinds are
// such functions and plug into a table like the basic ones here:
//
//   struct Fill { std::string date; std::optional<BSAction> losh; };
//   template <> struct wire::WireRecord<Fill> {
//     static constexpr Field<Fill> fields[] = {
//         field<&Fill::date, read_text>("date"),
//         field<&Fill::losh, parse_bs_action_opt>("losh", Presence::Defaulted),
//     };
//     static constexpr RecordSpec<Fill> spec{"Fill", fields};
//   };
//   Result<Fill> fill = wire::read_wire<Fill>(json);
//
// Thread rules: readers keep no state; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/flat_json.h"
#include "base/json.h"
#include "base/no_destructor.h"
#include "base/result.h"

namespace zelan::wire {

// ------------------------------------------------------------------ errors

// A reader error carrying exactly `text` (no position).
Error read_error(std::string text);

// The words naming a JSON value in "invalid type" / "invalid value" texts:
// "null", "boolean `true`", "integer `5`", "floating point `1.0`",
// "string \"...\"" (debug-quoted), "sequence", "map".
std::string found_words(const Json& value);

// "invalid type: {found}, expected {expected}"
Error invalid_type(const Json& found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
Error invalid_value(const Json& found, std::string_view expected);
// "missing field `{key}`"
Error missing_field(std::string_view key);
// "duplicate field `{key}`"
Error duplicate_field(std::string_view key);
// "invalid length {length}, expected {expected}"
Error invalid_length(std::size_t length, std::string_view expected);

// The text of a reader error (its JsonError message, or its display text).
std::string error_text(const Error& error);

// ------------------------------------------------------- basic field kinds

// The shortest decimal text that reads back as `value`, never in exponent
// form, without a fraction when the value is whole: 1.0 -> "1", 12.30 ->
// "12.3", 1e21 -> "1" and 21 zeros. (Finite values only.)
std::string plain_double_text(double value);

// A JSON number as a double (integers converted to the nearest double, ties
// to even); nullopt for any other JSON value.
std::optional<double> number_as_double(const Json& value);

// Text: a JSON string. Expected word "a string".
Result<std::string> read_text(const Json& value);
// 32-bit / 64-bit signed integers: a JSON integer in range; floats and other
// types fail with "invalid type", integers out of range with "invalid value".
Result<std::int32_t> read_i32(const Json& value);
Result<std::int64_t> read_i64(const Json& value);
// Double: any JSON number (integers converted to the nearest double).
// Expected word "f64".
Result<double> read_f64(const Json& value);

// The optional form of any reader: JSON null gives absent, anything else is
// read by `Reader`.
template <auto Reader>
auto read_opt(const Json& value)
    -> Result<std::optional<typename decltype(Reader(value))::value_type>> {
  using T = typename decltype(Reader(value))::value_type;
  if (value.is_null()) return std::optional<T>();
  auto inner = Reader(value);
  if (!inner.ok()) return std::move(inner).error();
  return std::optional<T>(std::move(inner).value());
}

Result<std::optional<std::string>> read_opt_text(const Json& value);
Result<std::optional<std::int32_t>> read_opt_i32(const Json& value);
Result<std::optional<std::int64_t>> read_opt_i64(const Json& value);
Result<std::optional<double>> read_opt_f64(const Json& value);
// Optional raw value: any JSON value kept unread; null gives absent.
Result<std::optional<Json>> read_opt_raw(const Json& value);

// ------------------------------------------------------- record description

// How a field that is not given is treated.
enum class Presence : std::uint8_t {
  Required,   // object: "missing field"; array: needs its element
  Optional,   // object: keeps its initial value (absent); array: needs its element
  Defaulted,  // object and array end: keeps its initial value
};

// A JSON value as the text reader sees it (wire_text_reader.h).
struct TextValue;

template <class Rec>
struct Field {
  std::string_view key;
  Presence presence = Presence::Required;
  // Reads `value` into the field's member of `record`.
  Status (*read)(Rec& record, const Json& value) = nullptr;
  // Other keys that name this same field (at most one of them may be given).
  std::span<const std::string_view> aliases{};
  // Reading from JSON text only: reads a nested record from its text, so
  // that its repeated keys and positions are seen (nullptr: `read`).
  Status (*read_text)(Rec& record, const TextValue& value) = nullptr;
  // A text field (read by read_text or read_opt_text): takes the value of a
  // JSON string straight from its text, with the same result as `read` of
  // that string (nullptr: `read` takes every value).
  Status (*read_string)(Rec& record, std::string_view value) = nullptr;
};

template <class Rec>
struct RecordSpec {
  std::string_view name;  // the type name the error texts show
  std::span<const Field<Rec>> fields;
};

// Specialise for every record: `static constexpr RecordSpec<Rec> spec`.
template <class Rec>
struct WireRecord;

namespace detail {

template <class M>
struct MemberTraits;
template <class R, class T>
struct MemberTraits<T R::*> {
  using record = R;
  using type = T;
};

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

template <auto Member, auto Reader>
Status read_member(typename MemberTraits<decltype(Member)>::record& record, const Json& value) {
  auto result = Reader(value);
  if (!result.ok()) return std::move(result).error();
  record.*Member = std::move(result).value();
  return ok_status();
}

// A string's value into a text member (std::string or its optional).
template <auto Member>
Status assign_string(typename MemberTraits<decltype(Member)>::record& record, std::string_view value) {
  record.*Member = std::string(value);
  return ok_status();
}

// `assign_string` for a member read by `Reader` when that reader reads a JSON
// string as its text; nullptr otherwise.
template <auto Member, auto Reader>
constexpr auto string_reader() {
  using Out = Status (*)(typename MemberTraits<decltype(Member)>::record&, std::string_view);
  if constexpr (std::is_same_v<decltype(Reader), decltype(&read_text)>) {
    if (Reader == &read_text) return Out{&assign_string<Member>};
  }
  if constexpr (std::is_same_v<decltype(Reader), decltype(&read_opt_text)>) {
    if (Reader == &read_opt_text) return Out{&assign_string<Member>};
  }
  return Out{nullptr};
}

}  // namespace detail

// A field: `Member` is a pointer to the record's member, `Reader` a field
// reader giving the member's type. Presence defaults to Optional for
// std::optional members and Required for the others.
template <auto Member, auto Reader>
constexpr auto field(std::string_view key, std::span<const std::string_view> aliases = {}) {
  using Traits = detail::MemberTraits<decltype(Member)>;
  using Produced = typename decltype(Reader(std::declval<const Json&>()))::value_type;
  static_assert(std::is_assignable_v<typename Traits::type&, Produced&&>,
                "the field reader does not give the member's type");
  Field<typename Traits::record> out{
      key,
      detail::is_optional_v<typename Traits::type> ? Presence::Optional : Presence::Required,
      &detail::read_member<Member, Reader>, aliases};
  out.read_string = detail::string_reader<Member, Reader>();
  return out;
}
template <auto Member, auto Reader>
constexpr auto field(std::string_view key, Presence presence,
                     std::span<const std::string_view> aliases = {}) {
  auto f = field<Member, Reader>(key, aliases);
  f.presence = presence;
  return f;
}

// ------------------------------------------------------------ the reader

namespace detail {

// Type-erased view of one record's table, so the engine is compiled once.
struct ErasedField {
  std::string_view key;
  Presence presence;
  std::span<const std::string_view> aliases;
};
// The keys and alternative keys of a table in byte order, each with its
// field's index: what `find_field` searches.
struct FieldIndex {
  const void* table = nullptr;
  std::vector<std::pair<std::string_view, std::size_t>> keys;
};
struct RecordOps;
FieldIndex make_field_index(const RecordOps& ops);

struct RecordOps {
  std::string_view name;
  std::size_t count;
  const void* table;
  ErasedField (*info)(const void* table, std::size_t index);
  Status (*read)(const void* table, std::size_t index, void* record, const Json& value);
  // The field's `read_string`; nullopt when it has none.
  std::optional<Status> (*read_string)(const void* table, std::size_t index, void* record,
                                       std::string_view value) = nullptr;
  // The table's index, made once; nullptr for another table of the same
  // record type (which `find_field` then scans).
  const FieldIndex* (*index)(const RecordOps& ops) = nullptr;
};
Status read_record_into(const Json& value, const RecordOps& ops, void* record);

template <class Rec>
RecordOps ops_of(const RecordSpec<Rec>& spec) {
  return RecordOps{
      spec.name, spec.fields.size(), &spec,
      [](const void* table, std::size_t i) {
        const auto& f = static_cast<const RecordSpec<Rec>*>(table)->fields[i];
        return ErasedField{f.key, f.presence, f.aliases};
      },
      [](const void* table, std::size_t i, void* record, const Json& value) {
        const auto& f = static_cast<const RecordSpec<Rec>*>(table)->fields[i];
        return f.read(*static_cast<Rec*>(record), value);
      },
      [](const void* table, std::size_t i, void* record, std::string_view value) -> std::optional<Status> {
        const auto& f = static_cast<const RecordSpec<Rec>*>(table)->fields[i];
        if (f.read_string == nullptr) return std::nullopt;
        return f.read_string(*static_cast<Rec*>(record), value);
      },
      [](const RecordOps& ops) -> const FieldIndex* {
        // Made from the first table met; records have one table each. Never
        // destroyed: detached reading threads may use it during exit.
        static const NoDestructor<FieldIndex> index(make_field_index(ops));
        return index.get().table == ops.table ? &index.get() : nullptr;
      }};
}

}  // namespace detail

// The same reading from a flat object (base/flat_json.h): members visited in
// the same order, the same results as from the object's tree.
namespace detail {
Status read_record_into(const FlatObject& value, const RecordOps& ops, void* record);
}  // namespace detail

// Reads one record by the table `spec` from a value tree (Json) or a flat
// object into `record`, a value-initialised record the caller placed; on
// failure `record` is to be thrown away.
template <class Rec, class Input>
Status read_record_in_place(const Input& value, const RecordSpec<Rec>& spec, Rec& record) {
  return detail::read_record_into(value, detail::ops_of(spec), &record);
}

// The same reading, into a record of its own.
template <class Rec, class Input>
Result<Rec> read_record(const Input& value, const RecordSpec<Rec>& spec) {
  Rec record{};
  Status status = read_record_in_place(value, spec, record);
  if (!status.ok()) return std::move(status).error();
  return record;
}

// Reads one record by its own table (WireRecord<Rec>::spec).
template <class Rec>
Result<Rec> read_wire(const Json& value) {
  return read_record(value, WireRecord<Rec>::spec);
}
template <class Rec>
Result<Rec> read_flat(const FlatObject& value) {
  return read_record(value, WireRecord<Rec>::spec);
}

// A list of records: a JSON array, every element read as the record in
// order; the first failing element's error is the list's error. Expected
// word "a sequence".
template <class Rec, auto Element = &read_wire<Rec>>
Result<std::vector<Rec>> read_list(const Json& value) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<Rec> out;
  out.reserve(value.size());
  for (const Json& element : value) {
    auto item = Element(element);
    if (!item.ok()) return std::move(item).error();
    out.push_back(std::move(item).value());
  }
  return out;
}

// Reads a `Wire` record from a value tree or a flat object and gives
// `Convert` of it; the reader's error unchanged.
template <class Wire, auto Convert, class Input>
auto read_and_convert(const Input& value) -> Result<decltype(Convert(std::declval<Wire>()))> {
  auto wire = read_record(value, WireRecord<Wire>::spec);
  if (!wire.ok()) return std::move(wire).error();
  return Convert(std::move(wire).value());
}

// Field-kind aliases for nested records and lists.
template <class Rec>
Result<std::optional<Rec>> read_opt_record(const Json& value) {
  return read_opt<&read_wire<Rec>>(value);
}
template <class Rec>
Result<std::optional<std::vector<Rec>>> read_opt_list(const Json& value) {
  return read_opt<&read_list<Rec>>(value);
}

// ------------------------------------------------------ records in a reply

// The SdkError a reading failure becomes in an operation: `kind` is
// ResponseParseError (err = the reader's text, no call identifier) or
// OtherError (err = the bare text).
Error reading_failure(const Error& reader_error,
                      SdkError::Kind kind = SdkError::Kind::ResponseParseError);

// The elements of `array` read by `FromValue`, in order; the first failure
// ends the collection with `reading_failure(that failure, kind)`. A value
// that is not an array fails with the "a sequence" type text, wrapped alike.
template <auto FromValue>
auto collect_records(const Json& array,
                     SdkError::Kind kind = SdkError::Kind::ResponseParseError)
    -> Result<std::vector<typename decltype(FromValue(array))::value_type>> {
  using T = typename decltype(FromValue(array))::value_type;
  if (!array.is_array()) return reading_failure(invalid_type(array, "a sequence"), kind);
  std::vector<T> out;
  out.reserve(array.size());
  for (const Json& element : array) {
    auto item = FromValue(element);
    if (!item.ok()) return reading_failure(item.error(), kind);
    out.push_back(std::move(item).value());
  }
  return out;
}

// The value at the JSON pointer `pointer` of `reply` read by `FromValue`:
// EmptyTargetResponseError when the pointer names nothing,
// ResponseParseError with the reader's text when it does not read.
template <auto FromValue>
auto read_reply_at(const Json& reply, std::string_view pointer) -> decltype(FromValue(reply)) {
  const Json* target = json_at(reply, pointer);
  if (target == nullptr) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  auto read = FromValue(*target);
  if (!read.ok()) return reading_failure(read.error());
  return read;
}

// The array at `pointer` of `reply`, every element read by `FromValue`:
// EmptyTargetResponseError when the pointer names nothing, otherwise as
// collect_records with ResponseParseError.
template <auto FromValue>
auto read_reply_list_at(const Json& reply, std::string_view pointer)
    -> Result<std::vector<typename decltype(FromValue(reply))::value_type>> {
  const Json* target = json_at(reply, pointer);
  if (target == nullptr) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  return collect_records<FromValue>(*target);
}

}  // namespace zelan::wire
