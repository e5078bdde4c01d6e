/*
 * Builds the reader errors, the basic field readers and the key search that the shared engine
 * (wire_engine.h) uses, plus the two adapters that run that engine over a Json tree or a flat
 * object. Every reader error is a JsonError with line and column zero, so `error_text` can return
 * its bare message and `reading_failure` can wrap it into an SdkError. `read_record_into` hands
 * its input to `read_record_generic` with the matching adapter. The engine then finds each
 * member's field through `find_field` or FieldFinder, which search a sorted index built once per
 * table by `make_field_index`, or else scan the fields.
 */
#include "zelan/models/wire_reader.h"

#include "zelan/models/wire_engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "base/no_destructor.h"

namespace zelan::wire {

// ------------------------------------------------------------------ errors

Error read_error(std::string text) { return Error(JsonError{std::move(text), 0, 0}); }

namespace {

// plain_double_text by way of the shortest digits, for any finite value.
std::string digit_text(double value) {
  // The shortest round-trip digits, written out in full.
  const ShortestDigits shortest = shortest_digits(value);
  std::string out;
  if (shortest.negative) out += '-';
  const std::string_view digits = shortest.text();
  const std::size_t length = shortest.length;
  const int point = shortest.point;
  // `point` is where the decimal point falls among the digits: for digits "123", point -2 gives
  // "0.00123", point 1 gives "1.23", and point 5 gives "12300". For 1e21 the digits are "1" with
  // point 22, which gives "1" and 21 zeros.
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= static_cast<int>(length)) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - length, '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace

std::string plain_double_text(double value) {
  // NaN and the infinities get fmt's own text, because the digit path is for finite values only.
  if (!std::isfinite(value)) return fmt::format("{}", value);
  // A whole number up to 2^53 in magnitude is exact, and no other integer
  // lies within half a unit of it: its shortest digits are its own, so it is
  // written as the integer. (Zero is left to the digits, which keep -0's sign.)
  constexpr double kExactWhole = 9007199254740992.0;  // 2^53
  // Every value that reaches the cast is at most 2^53 in magnitude, so it fits in int64. The
  // 24-byte buffer holds any int64 with its sign.
  if (value != 0 && std::fabs(value) <= kExactWhole && std::trunc(value) == value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(value)).ptr;
    return std::string(digits, end);
  }
  return digit_text(value);
}

std::string found_words(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      std::string text = plain_double_text(d);
      // A float that prints as a whole number gets ".0" added, so 1.0 reads "floating point `1.0`"
      // and cannot be mistaken for "integer `1`".
      if (std::isfinite(d) && text.find('.') == std::string::npos) text += ".0";
      return fmt::format("floating point `{}`", text);
    }
    case Json::value_t::string:
      return "string " + debug_quote(value.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:  // binary and discarded values never come out of the parser
      return "unit value";
  }
}

Error invalid_type(const Json& found, std::string_view expected) {
  return read_error(fmt::format("invalid type: {}, expected {}", found_words(found), expected));
}

Error invalid_value(const Json& found, std::string_view expected) {
  return read_error(fmt::format("invalid value: {}, expected {}", found_words(found), expected));
}

Error missing_field(std::string_view key) {
  std::string text = "missing field `";
  text += key;
  text += '`';
  return read_error(std::move(text));
}

Error duplicate_field(std::string_view key) {
  return read_error(fmt::format("duplicate field `{}`", key));
}

Error invalid_length(std::size_t length, std::string_view expected) {
  return read_error(fmt::format("invalid length {}, expected {}", length, expected));
}

std::string error_text(const Error& error) {
  if (const auto* json = error.get<JsonError>(); json != nullptr && json->line == 0) {
    return json->message;
  }
  return error.display();
}

Error reading_failure(const Error& reader_error, SdkError::Kind kind) {
  // ResponseParseError is built through `response_parse`; every other kind carries the bare text.
  if (kind == SdkError::Kind::ResponseParseError) {
    return SdkError::response_parse(error_text(reader_error));
  }
  return SdkError::with_text(kind, error_text(reader_error));
}

// ------------------------------------------------------- basic field kinds

std::optional<double> number_as_double(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      return static_cast<double>(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return static_cast<double>(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return value.get<double>();
    default:
      return std::nullopt;
  }
}

Result<std::string> read_text(const Json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

namespace {

// A JSON integer within [lo, hi]; `expected` is the kind's word.
Result<std::int64_t> read_integer(const Json& value, std::int64_t lo, std::int64_t hi,
                                  std::string_view expected) {
  switch (value.type()) {
    case Json::value_t::number_integer: {
      const std::int64_t v = value.get<std::int64_t>();
      // For i32, -3000000000 fails here with "invalid value", while a float such as 2.0 falls to
      // the default branch and gets "invalid type".
      if (v < lo || v > hi) return invalid_value(value, expected);
      return v;
    }
    case Json::value_t::number_unsigned: {
      // An unsigned JSON integer is never negative, so only `hi` is checked. For example,
      // 3000000000 is above the i32 maximum of 2147483647 and gives "invalid value: integer
      // `3000000000`, expected i32".
      const std::uint64_t v = value.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(hi)) return invalid_value(value, expected);
      return static_cast<std::int64_t>(v);
    }
    default:
      return invalid_type(value, expected);
  }
}

}  // namespace

Result<std::int32_t> read_i32(const Json& value) {
  auto v = read_integer(value, std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max(), "i32");
  if (!v.ok()) return std::move(v).error();
  // The narrowing is exact because read_integer has already kept the value within the int32 range.
  return static_cast<std::int32_t>(v.value());
}

Result<std::int64_t> read_i64(const Json& value) {
  return read_integer(value, std::numeric_limits<std::int64_t>::min(),
                      std::numeric_limits<std::int64_t>::max(), "i64");
}

Result<double> read_f64(const Json& value) {
  if (auto d = number_as_double(value)) return *d;
  return invalid_type(value, "f64");
}

Result<std::optional<std::string>> read_opt_text(const Json& value) {
  return read_opt<&read_text>(value);
}
Result<std::optional<std::int32_t>> read_opt_i32(const Json& value) {
  return read_opt<&read_i32>(value);
}
Result<std::optional<std::int64_t>> read_opt_i64(const Json& value) {
  return read_opt<&read_i64>(value);
}
Result<std::optional<double>> read_opt_f64(const Json& value) { return read_opt<&read_f64>(value); }

Result<std::optional<Json>> read_opt_raw(const Json& value) {
  // Null is absent; any other value, even an object or an array, is kept whole without checking
  // its type.
  if (value.is_null()) return std::optional<Json>();
  return std::optional<Json>(value);
}

// ------------------------------------------------------------ the reader

namespace detail {

FieldIndex make_field_index(const RecordOps& ops) {
  FieldIndex index;
  // The table is recorded so the `index` function of ops_of can return this index only for the
  // table it was made from.
  index.table = ops.table;
  for (std::size_t i = 0; i < ops.count; ++i) {
    const ErasedField f = ops.info(ops.table, i);
    // Every field adds its main key and each alternative key, all pointing at the same field
    // index. A duplicate field is therefore caught by the field index, whichever of its keys was
    // given.
    index.keys.emplace_back(f.key, i);
    for (std::string_view alias : f.aliases) index.keys.emplace_back(alias, i);
  }
  // A key given twice keeps its first field, as the scan below does: equal
  // keys stay in field order.
  std::sort(index.keys.begin(), index.keys.end());
  return index;
}

std::size_t find_field(const RecordOps& ops, std::string_view key) {
  if (const FieldIndex* index = ops.index != nullptr ? ops.index(ops) : nullptr) {
    // Byte order, compared in line.
    auto it = std::lower_bound(index->keys.begin(), index->keys.end(), key,
                               [](const auto& entry, std::string_view k) {
                                 return key_before(entry.first, k);
                               });
    return it != index->keys.end() && it->first == key ? it->second : kNoField;
  }
  // This scan runs when a table has no index. It checks each field's main key before its
  // alternative keys, and the first field in field order that matches wins.
  for (std::size_t i = 0; i < ops.count; ++i) {
    const ErasedField f = ops.info(ops.table, i);
    if (f.key == key) return i;
    for (std::string_view alias : f.aliases) {
      if (alias == key) return i;
    }
  }
  return kNoField;
}

namespace {

// How the value-tree reader looks at a Json node; its errors have no position.
struct TreeAdapter {
  static bool is_object(const Json& v) { return v.is_object(); }
  static bool is_array(const Json& v) { return v.is_array(); }
  template <class Fn>
  static Status each_member(const Json& v, Fn&& fn) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      // Tree errors carry no position, so `where` is nullptr and at_key returns the error
      // unchanged.
      ZELAN_RETURN_IF_ERROR(fn(it.key(), it.value(), nullptr));
    }
    return ok_status();
  }
  static std::size_t size(const Json& v) { return v.size(); }
  // read_array calls this only for i below size(), so the index is always within the array.
  static const Json& element(const Json& v, std::size_t i) { return v[i]; }
  static Status read_field(const RecordOps& ops, std::size_t index, void* record, const Json& v) {
    return ops.read(ops.table, index, record, v);
  }
  static Error at_key(Error error, std::nullptr_t) { return error; }
  static Error at_end(Error error, const Json&) { return error; }
  static Error not_a_record(const Json& v, std::string_view expected) {
    return invalid_type(v, expected);
  }
};

// A flat object: always an object, its members in the tree's order.
struct FlatAdapter {
  static bool is_object(const FlatObject&) { return true; }
  static bool is_array(const FlatObject&) { return false; }
  template <class Fn>
  static Status each_member(const FlatObject& v, Fn&& fn) {
    for (const FlatObject::Member& member : v.members()) {
      // The whole member is passed, not its Json, so the second read_field overload can use the
      // string path.
      ZELAN_RETURN_IF_ERROR(fn(member.key, member, nullptr));
    }
    return ok_status();
  }
  // Never called: a flat object is no array.
  static std::size_t size(const FlatObject&) { return 0; }
  static const Json& element(const FlatObject&, std::size_t) {
    static const NoDestructor<Json> null_value;
    return null_value.get();
  }
  static Status read_field(const RecordOps& ops, std::size_t index, void* record, const Json& v) {
    return ops.read(ops.table, index, record, v);
  }
  static Status read_field(const RecordOps& ops, std::size_t index, void* record,
                           const FlatObject::Member& member) {
    // A string member goes to the field's `read_string` when there is one, which assigns the text
    // without building a Json value. When `read_string` gives nullopt, the member's Json value is
    // read as usual.
    if (member.is_string) {
      if (std::optional<Status> read = ops.read_string(ops.table, index, record, member.string))
        return std::move(*read);
    }
    return ops.read(ops.table, index, record, member.json());
  }
  static Error at_key(Error error, std::nullptr_t) { return error; }
  static Error at_end(Error error, const FlatObject&) { return error; }
  static Error not_a_record(const FlatObject&, std::string_view expected) {
    return invalid_type(Json::object(), expected);
  }
};

}  // namespace

// This path reads a value tree; the overload below reads a flat object with the same results.
Status read_record_into(const Json& value, const RecordOps& ops, void* record) {
  return read_record_generic(value, ops, record, TreeAdapter{});
}

Status read_record_into(const FlatObject& value, const RecordOps& ops, void* record) {
  return read_record_generic(value, ops, record, FlatAdapter{});
}

}  // namespace detail
}  // namespace zelan::wire

namespace zelan::wire {

// Only JSON true and false are accepted. Values such as 0, 1 or "true" fail with "invalid type:
// ..., expected a boolean".
Result<bool> read_bool(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  return invalid_type(value, "a boolean");
}

}  // namespace zelan::wire
