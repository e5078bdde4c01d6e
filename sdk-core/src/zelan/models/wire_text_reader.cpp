#include "zelan/models/wire_text_reader.h"

#include "zelan/models/wire_engine.h"

namespace zelan::wire {
namespace {

// Takes apart a text that the JSON reader has already accepted, one level at
// a time: it only has to find where each value, key and member ends, and
// steps over nested arrays and objects without building them. It still
// never reads past the text: anything it cannot take apart sets `failed`.
class Scanner {
 public:
  // `text` starts at `start` (line and column of its first byte).
  Scanner(std::string_view text, TextPosition start)
      : s_(text), line_(start.line), line_start_(1 - static_cast<std::ptrdiff_t>(start.column)) {}

  bool failed() const { return failed_; }
  std::size_t offset() const { return i_; }

  // The next value: a scalar whole, an array or object as its extent only.
  TextValue value() {
    TextValue v;
    skip_ws();
    const std::size_t start = i_;
    v.start = position(i_);
    switch (peek()) {
      case '{':
        v.kind = TextValue::Kind::Object;
        skip_container();
        return close(std::move(v), start);
      case '[':
        v.kind = TextValue::Kind::Array;
        skip_container();
        return close(std::move(v), start);
      case '"':
        skip_string();
        break;
      default:  // number or literal
        while (i_ < s_.size() && std::string_view(",]} \t\n\r").find(s_[i_]) == std::string_view::npos) {
          ++i_;
        }
        break;
    }
    auto scalar = parse_json(s_.substr(start, i_ - start));
    if (!scalar.ok() || i_ == start) return fail(std::move(v));
    v.scalar = std::move(scalar).value();
    v.text = s_.substr(start, i_ - start);
    v.end = position(i_ - 1);
    return v;
  }

  // The entries of the object or array whose text this scanner reads.
  void entries(TextValue::Kind kind, std::vector<TextValue::Member>& members, std::vector<TextValue>& elements) {
    const char closing = kind == TextValue::Kind::Object ? '}' : ']';
    ++i_;  // the opening bracket
    while (!failed_) {
      skip_ws();
      if (peek() == closing || peek() == '\0') break;
      if (peek() == ',') {
        ++i_;
        continue;
      }
      if (kind == TextValue::Kind::Array) {
        elements.push_back(value());
        continue;
      }
      const std::size_t key_start = i_;
      skip_string();
      auto key = parse_json(s_.substr(key_start, i_ - key_start));
      if (!key.ok() || !key.value().is_string()) {
        failed_ = true;
        return;
      }
      TextValue::Member m;
      m.key = key.value().get<std::string>();
      m.key_end = position(i_ - 1);
      skip_ws();
      if (peek() != ':') {
        failed_ = true;
        return;
      }
      ++i_;
      m.value = value();
      members.push_back(std::move(m));
    }
    if (peek() != closing) failed_ = true;
  }

 private:
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }

  TextValue fail(TextValue v) {
    failed_ = true;
    return v;
  }

  TextValue close(TextValue v, std::size_t start) {
    if (failed_) return v;
    v.text = s_.substr(start, i_ - start);
    v.end = position(i_ - 1);
    return v;
  }

  // From an opening bracket to just past its closing one; line feeds occur
  // only in whitespace (strings cannot hold them raw).
  void skip_container() {
    std::size_t depth = 0;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '"') {
        skip_string();
        if (failed_) return;
        continue;
      }
      if (c == '\n') {
        ++line_;
        line_start_ = static_cast<std::ptrdiff_t>(i_) + 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        ++i_;
        return;
      }
      ++i_;
    }
    failed_ = true;
  }

  void skip_ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) {
      if (s_[i_] == '\n') {
        ++line_;
        line_start_ = static_cast<std::ptrdiff_t>(i_) + 1;
      }
      ++i_;
    }
  }

  void skip_string() {
    ++i_;  // opening quote
    while (i_ < s_.size() && s_[i_] != '"') i_ += s_[i_] == '\\' ? 2 : 1;
    if (i_ >= s_.size()) {
      i_ = s_.size();
      failed_ = true;
      return;
    }
    ++i_;
  }

  // The position of the byte at `index` (newlines only occur in whitespace).
  TextPosition position(std::size_t index) const {
    return TextPosition{line_, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(index) + 1 - line_start_)};
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::size_t line_ = 1;
  std::ptrdiff_t line_start_ = 0;
  bool failed_ = false;
};

Json to_json(const TextValue& v) {
  if (v.kind == TextValue::Kind::Scalar) return v.scalar;
  auto tree = parse_json(v.text);  // accepted before, as part of the whole text
  return tree.ok() ? std::move(tree).value() : Json();
}

// How the text reader looks at a TextValue; every error gets a position.
struct TextAdapter {
  const detail::TextRecordOps& text_ops;

  static bool is_object(const TextValue& v) { return v.kind == TextValue::Kind::Object; }
  static bool is_array(const TextValue& v) { return v.kind == TextValue::Kind::Array; }
  template <class Fn>
  static Status each_member(const TextValue& v, Fn&& fn) {
    for (const TextValue::Member& m : v.members()) {
      ZELAN_RETURN_IF_ERROR(fn(m.key, m.value, m.key_end));
    }
    return ok_status();
  }
  static std::size_t size(const TextValue& v) { return v.elements().size(); }
  static const TextValue& element(const TextValue& v, std::size_t i) { return v.elements()[i]; }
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
  ZELAN_RETURN_IF_ERROR(check_json(text));  // syntax errors, with their positions
  Scanner scanner(text, TextPosition{1, 1});
  TextValue value = scanner.value();
  if (scanner.failed()) return Error(JsonError{"expected value", 1, 1});
  return value;
}

const std::vector<TextValue::Member>& TextValue::members() const {
  expand();
  return members_;
}

const std::vector<TextValue>& TextValue::elements() const {
  expand();
  return elements_;
}

void TextValue::expand() const {
  if (expanded_ || kind == Kind::Scalar) return;
  expanded_ = true;
  // The text was accepted whole before, so taking it apart cannot fail.
  Scanner scanner(text, start);
  scanner.entries(kind, members_, elements_);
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
