#include "zelan/models/wire_text_reader.h"

#include "zelan/models/wire_engine.h"

namespace zelan::wire {
namespace {

// Builds the TextValue of a text that the JSON reader has already accepted,
// so it only has to find where each value, key and member ends.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  TextValue value() {
    skip_ws();
    const std::size_t start = i_;
    TextValue v;
    switch (s_[i_]) {
      case '{':
        v.kind = TextValue::Kind::Object;
        ++i_;
        while (true) {
          skip_ws();
          if (s_[i_] == '}') break;
          if (s_[i_] == ',') {
            ++i_;
            continue;
          }
          const std::size_t key_start = i_;
          skip_string();
          TextValue::Member m;
          m.key = parse_json(s_.substr(key_start, i_ - key_start)).value().get<std::string>();
          m.key_end = position(i_ - 1);
          skip_ws();
          ++i_;  // ':'
          m.value = value();
          v.members.push_back(std::move(m));
        }
        ++i_;
        break;
      case '[':
        v.kind = TextValue::Kind::Array;
        ++i_;
        while (true) {
          skip_ws();
          if (s_[i_] == ']') break;
          if (s_[i_] == ',') {
            ++i_;
            continue;
          }
          v.elements.push_back(value());
        }
        ++i_;
        break;
      case '"':
        skip_string();
        break;
      default:  // number or literal
        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != ']' && s_[i_] != '}' &&
               s_[i_] != ' ' && s_[i_] != '\t' && s_[i_] != '\n' && s_[i_] != '\r') {
          ++i_;
        }
        break;
    }
    v.text = s_.substr(start, i_ - start);
    if (v.kind == TextValue::Kind::Scalar) v.scalar = parse_json(v.text).value();
    v.end = position(i_ - 1);
    return v;
  }

 private:
  void skip_ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) {
      if (s_[i_] == '\n') {
        ++line_;
        line_start_ = i_ + 1;
      }
      ++i_;
    }
  }
  void skip_string() {
    ++i_;  // opening quote
    while (s_[i_] != '"') i_ += s_[i_] == '\\' ? 2 : 1;
    ++i_;
  }
  // The position of the byte at `index` (newlines only occur in whitespace).
  TextPosition position(std::size_t index) const {
    return TextPosition{line_, index - line_start_ + 1};
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;
};

Json to_json(const TextValue& v) {
  if (v.kind == TextValue::Kind::Scalar) return v.scalar;
  return parse_json(v.text).value();
}

// How the text reader looks at a TextValue; every error gets a position.
struct TextAdapter {
  const detail::TextRecordOps& text_ops;

  static bool is_object(const TextValue& v) { return v.kind == TextValue::Kind::Object; }
  static bool is_array(const TextValue& v) { return v.kind == TextValue::Kind::Array; }
  template <class Fn>
  static Status each_member(const TextValue& v, Fn&& fn) {
    for (const TextValue::Member& m : v.members) {
      ZELAN_RETURN_IF_ERROR(fn(m.key, m.value, m.key_end));
    }
    return ok_status();
  }
  static std::size_t size(const TextValue& v) { return v.elements.size(); }
  static const TextValue& element(const TextValue& v, std::size_t i) { return v.elements[i]; }
  Status read_field(const detail::RecordOps& ops, std::size_t index, void* record,
                    const TextValue& v) const {
    Status read = text_ops.has_text_reader(ops.table, index)
                      ? text_ops.read_text(ops.table, index, record, v)
                      : ops.read(ops.table, index, record, to_json(v));
    if (read.ok()) return read;
    return at_position(std::move(read).error(), v.end);
  }
  static Error at_key(Error error, TextPosition where) { return at_position(std::move(error), where); }
  static Error at_end(Error error, const TextValue& v) { return at_position(std::move(error), v.end); }
  static Error not_a_record(const TextValue& v, std::string_view expected) {
    return at_position(invalid_type(to_json(v), expected), v.end);
  }
};

}  // namespace

Result<TextValue> parse_text_value(std::string_view text) {
  auto checked = parse_json(text);  // syntax errors, with their positions
  if (!checked.ok()) return std::move(checked).error();
  return Scanner(text).value();
}

Error at_position(Error error, TextPosition at) {
  if (const JsonError* e = error.get<JsonError>(); e != nullptr && e->line == 0) {
    return Error(JsonError{e->message, at.line, at.column});
  }
  return error;
}

namespace detail {

Status read_text_record_into(const TextValue& value, const TextRecordOps& ops, void* record) {
  return read_record_generic(value, ops.ops, record, TextAdapter{ops});
}

}  // namespace detail
}  // namespace zelan::wire
