// Reading a record straight from JSON text (the market-data token reply).
//
// The rules of wire_reader.h apply, with these differences: entries are
// visited in the order the text has them (so the first wrong value in text
// order is reported); a key given twice fails with "duplicate field `k`";
// the value of an unknown key is checked for its syntax only (and never
// built: the memory of a read stays a small multiple of the text); only
// whitespace may follow the value; and every error, syntax errors included,
// is a JsonError carrying the position where reading stopped (line from 1,
// byte column of the last byte read), shown as "... at line L column C".
//
// Thread rules: no state; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelan/models/wire_reader.h"

namespace zelan::wire {

// A position in the text: line from 1, column of the last byte read.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 0;
};

struct TextValue;

// One JSON value of a text, with its entries in text order (repeated keys
// kept) and the positions the errors name. The entries of an array or object
// are taken apart only when a reader asks for them (`members`, `elements`),
// one level at a time: the value of a key that no reader knows stays a view
// of its text and costs nothing more however large it is.
struct TextValue {
  enum class Kind { Scalar, Object, Array };
  Kind kind = Kind::Scalar;
  Json scalar;                 // Scalar: the value
  std::string_view text;       // the value's own text
  TextPosition start;          // the value's first byte
  TextPosition end;            // the value's last byte
  struct Member;

  // Object: the members; Array: the elements (taken apart on first use;
  // the reader of one value runs on one thread).
  const std::vector<Member>& members() const;
  const std::vector<TextValue>& elements() const;

 private:
  void expand() const;
  mutable bool expanded_ = false;
  mutable std::vector<Member> members_;
  mutable std::vector<TextValue> elements_;
};

struct TextValue::Member {
  std::string key;
  TextPosition key_end;  // the key's closing quote
  TextValue value;
};

// Parses `text` (one JSON value, whitespace around it). A syntax error is the
// JSON reader's error with its position.
Result<TextValue> parse_text_value(std::string_view text);

// `error` with the position `at` (an error that already has one keeps it).
Error at_position(Error error, TextPosition at);

namespace detail {
// The erased form of a record's table for the text reader.
struct TextRecordOps {
  RecordOps ops;
  bool (*has_text_reader)(const void* table, std::size_t index);
  Status (*read_text)(const void* table, std::size_t index, void* record, const TextValue& value);
};
Status read_text_record_into(const TextValue& value, const TextRecordOps& ops, void* record);

template <class Rec>
TextRecordOps text_ops_of(const RecordSpec<Rec>& spec) {
  return TextRecordOps{
      ops_of(spec),
      [](const void* table, std::size_t i) {
        return static_cast<const RecordSpec<Rec>*>(table)->fields[i].read_text != nullptr;
      },
      [](const void* table, std::size_t i, void* record, const TextValue& value) {
        const auto& f = static_cast<const RecordSpec<Rec>*>(table)->fields[i];
        return f.read_text(*static_cast<Rec*>(record), value);
      }};
}
}  // namespace detail

// Reads a record by its table from a parsed text value.
template <class Rec>
Result<Rec> read_text_record(const TextValue& value) {
  Rec record{};
  const auto& spec = WireRecord<Rec>::spec;
  Status status = detail::read_text_record_into(value, detail::text_ops_of(spec), &record);
  if (!status.ok()) return std::move(status).error();
  return record;
}

// Reads a record by its table from JSON text.
template <class Rec>
Result<Rec> read_wire_text(std::string_view text) {
  auto value = parse_text_value(text);
  if (!value.ok()) return std::move(value).error();
  return read_text_record<Rec>(value.value());
}

namespace detail {
template <auto Member>
Status read_opt_record_text(typename MemberTraits<decltype(Member)>::record& record,
                            const TextValue& value) {
  using Sub = typename MemberTraits<decltype(Member)>::type::value_type;
  if (value.kind == TextValue::Kind::Scalar && value.scalar.is_null()) {
    record.*Member = std::nullopt;
    return ok_status();
  }
  auto sub = read_text_record<Sub>(value);
  if (!sub.ok()) return std::move(sub).error();
  record.*Member = std::move(sub).value();
  return ok_status();
}
}  // namespace detail

// An optional nested record field that the text reader reads from its text.
template <auto Member>
constexpr auto text_record_field(std::string_view key) {
  using Sub = typename detail::MemberTraits<decltype(Member)>::type::value_type;
  auto f = field<Member, read_opt_record<Sub>>(key);
  f.read_text = &detail::read_opt_record_text<Member>;
  return f;
}

}  // namespace zelan::wire
