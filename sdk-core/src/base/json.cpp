// The JSON reader and writer.
//
// The reader is a depth-bounded recursive-descent parser. Its error messages
// and positions follow one fixed scheme: the line counts from 1, the column is
// the byte offset within the line of the byte that stopped the reader (counted
// from 1; 0 when the line is empty up to the stop), so every error can be
// shown as "{message} at line {L} column {C}".
#include "base/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/flat_json.h"

namespace zelan {
namespace {

// depth_left_ starts here. enter() decrements it at each '[' or '{', and array() and object() give
// the level back after the closing byte. The open bracket that brings it to zero is refused.
constexpr int kMaxDepth = 128;  // nesting levels beyond 127 are refused

// The short escapes of JSON strings: the letter after the backslash and the
// character it stands for. The reader also takes "\/" for "/".
constexpr std::pair<char, char> kShortEscapes[] = {
    {'"', '"'}, {'\\', '\\'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
};

// Gives the byte that the letter after a backslash stands for, or nullopt. 'u' also returns
// nullopt, because string() handles the four-hex form itself.
std::optional<char> unescape_letter(char letter) {
  if (letter == '/') return '/';
  for (const auto& [l, c] : kShortEscapes) {
    if (l == letter) return c;
  }
  return std::nullopt;
}

std::optional<char> escape_letter(char c) {
  for (const auto& [l, ch] : kShortEscapes) {
    if (ch == c) return l;
  }
  return std::nullopt;
}

// Only the four JSON whitespace bytes. A form feed or vertical tab is not skipped, so it stops the
// reader.
bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The bytes that end a plain run of a JSON string, read or written: the quote, the
// backslash, control characters and the lead of every multi-byte sequence.
constexpr std::array<bool, 256> make_string_stops() {
  // Built at compile time. Bytes from 0x80 up are stops so that both reader and writer pass every
  // multi-byte sequence through utf8_length instead of copying it unchecked.
  std::array<bool, 256> stops{};
  for (int b = 0; b < 256; ++b)
    stops[static_cast<std::size_t>(b)] = b == '"' || b == '\\' || b < 0x20 || b >= 0x80;
  return stops;
}
constexpr std::array<bool, 256> kStringStops = make_string_stops();

// Length of the UTF-8 sequence at s[i], or 0 when it is not well formed.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  // Refuses overlong forms (leads 0xc0 and 0xc1 by range, three bytes below U+0800, four bytes
  // below U+10000), code points above U+10FFFF and the UTF-16 surrogates D800 to DFFF. Example:
  // "\xe0\x80\x80" decodes to 0 with length 3 and is refused.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  std::size_t len;
  std::uint32_t cp;
  if (b0 >= 0xc2 && b0 <= 0xdf) {
    len = 2;
    cp = b0 & 0x1f;
  } else if (b0 >= 0xe0 && b0 <= 0xef) {
    len = 3;
    cp = b0 & 0x0f;
  } else if (b0 >= 0xf0 && b0 <= 0xf4) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed, so nothing past the end is
  // read.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3f);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
      (cp >= 0xd800 && cp <= 0xdfff)) {
    return 0;
  }
  return len;
}

// Encodes a code point in 1 to 4 bytes. string() passes only values it has checked: no lone
// surrogates, and pairs combine to at most U+10FFFF.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

namespace msg {
// The fixed texts that every JsonError from this reader carries.
constexpr const char* kEofValue = "EOF while parsing a value";
constexpr const char* kEofList = "EOF while parsing a list";
constexpr const char* kEofObject = "EOF while parsing an object";
constexpr const char* kEofString = "EOF while parsing a string";
constexpr const char* kColon = "expected `:`";
constexpr const char* kListCommaOrEnd = "expected `,` or `]`";
constexpr const char* kObjectCommaOrEnd = "expected `,` or `}`";
constexpr const char* kIdent = "expected ident";
constexpr const char* kValue = "expected value";
constexpr const char* kEscape = "invalid escape";
constexpr const char* kNumber = "invalid number";
constexpr const char* kNumberRange = "number out of range";
constexpr const char* kCodePoint = "invalid unicode code point";
constexpr const char* kControl = "control character (\\u0000-\\u001F) found while parsing a string";
constexpr const char* kKeyString = "key must be a string";
constexpr const char* kLoneSurrogate = "lone leading surrogate in hex escape";
constexpr const char* kTrailingComma = "trailing comma";
constexpr const char* kTrailing = "trailing characters";
constexpr const char* kRecursion = "recursion limit exceeded";
}  // namespace msg

// Thrown only inside this file; every entry point turns it into a value.
struct ParseFailure {
  JsonError error;
};

// Holds a view of the text and a cursor i_. Each reader method starts at i_ and leaves it just
// past what it consumed. Errors throw ParseFailure with a position derived from i_, and each entry
// point below builds a fresh Parser.
class Parser {
 public:
  // `build` false: every value is checked exactly as when building, but
  // nothing is kept (arrays and objects come back as null).
  explicit Parser(std::string_view text, bool build = true) : s_(text), build_(build) {}

  // Skips whitespace; the next byte, or nullopt at the end.
  std::optional<char> skip_ws() {
    while (i_ < s_.size() && is_ws(s_[i_])) ++i_;
    // The cursor is left on the byte returned, not past it.
    if (i_ == s_.size()) return std::nullopt;
    return s_[i_];
  }

  // Dispatches on the first non-blank byte. A literal's first letter is consumed before ident
  // checks the rest, so "nulx" fails with "expected ident" at the x.
  Json value() {
    const std::optional<char> c = skip_ws();
    // At the end of the text fail_peek points one past the last byte, and fail_at clamps that to
    // the text's end.
    if (!c) fail_peek(msg::kEofValue);
    switch (*c) {
      case 'n': ++i_; ident("ull"); return Json(nullptr);
      case 't': ++i_; ident("rue"); return Json(true);
      case 'f': ++i_; ident("alse"); return Json(false);
      case '-': case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        return number();
      case '"': ++i_; return Json(string());
      case '[': return array();
      case '{': return object();
      default: fail_peek(msg::kValue);
    }
  }

  // After a value that does not end in a closing byte, the next byte must be
  // one that can end a value in a stream of values.
  void end_of_streamed_value() {
    // A number or literal glued to another byte, as in "12x" or "truex", is refused. A byte that
    // can begin or end the next value is allowed, so "1[2]" streams as 1 and then [2].
    if (i_ == s_.size()) return;
    switch (s_[i_]) {
      case ' ': case '\n': case '\t': case '\r': case '"': case '[': case ']':
      case '{': case '}': case ',': case ':':
        return;
      default: fail_peek(msg::kTrailing);
    }
  }

  // Only whitespace may follow the single value that parse_json and check_json read.
  void end() {
    if (skip_ws()) fail_peek(msg::kTrailing);
  }

  // The object at the next non-blank byte when it is flat (see
  // base/flat_json.h), its members appended to `members` in text order; false
  // when it is not one. A syntax error inside a value string throws as usual.
  bool flat_object(std::vector<FlatObject::Member>& members, std::deque<std::string>& unescaped) {
    // Returns false rather than throwing for anything that is not flat, so the caller can reread
    // with the tree. Members already appended stay in `members` until the next read_flat_object
    // clears them.
    if (skip_ws() != '{') return false;
    ++i_;
    bool first = true;
    for (;;) {
      std::optional<char> c = skip_ws();
      if (!c) return false;
      if (*c == '}') break;
      if (!first) {
        if (*c != ',') return false;
        ++i_;
        c = skip_ws();
        // A comma followed by '}' is a trailing comma. It is refused here so the tree's reader
        // reports it.
        if (!c || *c == '}') return false;
      }
      if (*c != '"') return false;
      first = false;
      ++i_;
      // Filled in place (a member built aside and copied in costs a stall
      // per member: its one-byte fields are read back as wider words).
      FlatObject::Member& member = members.emplace_back();
      // Keys are kept as views of the text, so a key with escapes is refused rather than copied.
      if (!plain_string(member.key)) return false;
      if (skip_ws() != ':') return false;
      ++i_;
      const std::optional<char> v = skip_ws();
      // A nested object or array makes the object not flat.
      if (!v || *v == '{' || *v == '[') return false;
      const std::size_t start = i_;
      if (*v == '"') {
        ++i_;
        member.is_string = true;
        if (plain_string(member.string)) {
          // start is at the opening quote, so the canonical text includes both quotes.
          member.canonical = s_.substr(start, i_ - start);
        } else {
          // Rewinds to just past the opening quote and reads the string again, unescaping it. The
          // deque keeps each copy at a fixed address while more are added, so member.string stays
          // valid. A bad escape throws, and read_flat_object catches it.
          i_ = start + 1;
          member.string = unescaped.emplace_back(string());
        }
      } else {
        scalar(*v, member);
        // Only integers reuse their input text: it equals write_integer's output because leading
        // zeros are refused and "-0" is a float. A float's text can differ from the writer's
        // ("1.50" is written "1.5"), so it is left empty.
        if (member.type == Json::value_t::number_integer || member.type == Json::value_t::number_unsigned)
          member.canonical = s_.substr(start, i_ - start);
      }
    }
    // Consumes the closing brace.
    ++i_;
    return true;
  }

  // At an opening quote: the key there when it is written without escapes
  // (see plain_string), its closing quote consumed; false otherwise.
  bool plain_key(std::string_view& key) {
    // Used by read_flat_objects, which drives the cursor from outside the class.
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    ++i_;
    return plain_string(key);
  }

  // Clamped, so an offset past the end reads as the end of the text.
  void seek(std::size_t offset) { i_ = std::min(offset, s_.size()); }
  std::size_t offset() const { return i_; }

  [[noreturn]] void fail_at(const char* message, std::size_t index) const {
    const std::size_t stop = std::min(index, s_.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t k = 0; k < stop; ++k) {
      if (s_[k] == '\n') {
        ++line;
        line_start = k + 1;
      }
    }
    throw ParseFailure{JsonError{message, line, stop - line_start}};
  }
  // At the last consumed byte.
  [[noreturn]] void fail(const char* message) const { fail_at(message, i_); }
  // At the next, unconsumed byte.
  [[noreturn]] void fail_peek(const char* message) const { fail_at(message, i_ + 1); }

 private:
  // Each byte is consumed before it is compared, so fail() reports a mismatch at the wrong byte
  // itself.
  void ident(const char* rest) {
    for (const char* p = rest; *p; ++p) {
      if (i_ == s_.size()) fail(msg::kEofValue);
      if (s_[i_++] != *p) fail(msg::kIdent);
    }
  }

  bool peek_digit() const { return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; }

  // A scalar other than a string, at `c` (the next byte), read into
  // `member`'s type and value as `value()` would read it.
  void scalar(char c, FlatObject::Member& member) {
    // Mirrors value() for literals and numbers but fills the member instead of building a Json. A
    // literal gets a fixed canonical text because ident accepts only its exact spelling.
    switch (c) {
      case 'n': ++i_; ident("ull"); member.type = Json::value_t::null; member.canonical = "null"; return;
      case 't':
      case 'f': {
        const bool truth = c == 't';
        ++i_;
        ident(truth ? "rue" : "alse");
        member.type = Json::value_t::boolean;
        member.scalar.boolean = truth;
        member.canonical = truth ? "true" : "false";
        return;
      }
      case '-': case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9': {
        // The canonical text of an integer is set by flat_object, which knows where the number
        // started.
        const Number n = read_number();
        member.type = n.type;
        member.scalar = n.value;
        return;
      }
      default: fail_peek(msg::kValue);
    }
  }

  // A number's type as a tree keeps it (number_unsigned, number_integer or
  // number_float), and its value.
  struct Number {
    // Left as number_float when read_number falls through to to_double.
    Json::value_t type = Json::value_t::number_float;
    FlatObject::Member::Scalar value{};
  };

  Json number() {
    const Number n = read_number();
    switch (n.type) {
      case Json::value_t::number_unsigned: return Json(n.value.unsigned_integer);
      case Json::value_t::number_integer: return Json(n.value.integer);
      default: return Json(n.value.real);
    }
  }

  // Checks the JSON number grammar first, then converts. A number without '.' or exponent goes to
  // uint64 (or int64 when negative); anything else, including an integer that overflows, becomes a
  // double. Example: "18446744073709551616" overflows uint64 and becomes the double
  // 1.8446744073709552e19.
  Number read_number() {
    const std::size_t start = i_;
    const bool negative = s_[i_] == '-';
    if (negative) ++i_;
    if (i_ == s_.size()) fail(msg::kEofValue);
    const char first = s_[i_++];
    if (first == '0') {
      // A leading zero followed by a digit, as in "01", is refused at the second digit.
      if (peek_digit()) fail_peek(msg::kNumber);
    } else if (first >= '1' && first <= '9') {
      while (peek_digit()) ++i_;
    } else {
      // A minus sign not followed by a digit, as in "-x", is refused at the byte after the sign.
      fail(msg::kNumber);
    }
    bool is_float = false;
    if (i_ < s_.size() && s_[i_] == '.') {
      is_float = true;
      ++i_;
      // "1." at the end of the text is an EOF error; "1.x" is an invalid number.
      if (!peek_digit()) fail_peek(i_ == s_.size() ? msg::kEofValue : msg::kNumber);
      while (peek_digit()) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      is_float = true;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (i_ == s_.size()) fail(msg::kEofValue);
      if (!peek_digit()) {
        // Steps over the bad byte so the error column names it. Example: "1e+x" is reported at the
        // x.
        ++i_;
        fail(msg::kNumber);
      }
      while (peek_digit()) ++i_;
    }
    const std::string_view text = s_.substr(start, i_ - start);
    Number n;
    if (!is_float) {
      if (!negative) {
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n.value.unsigned_integer);
        if (ec == std::errc() && p == text.data() + text.size()) {
          n.type = Json::value_t::number_unsigned;
          return n;
        }
      } else {
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n.value.integer);
        // "-0" is the double -0.0, as a negative integer cannot be zero.
        if (ec == std::errc() && p == text.data() + text.size() && n.value.integer != 0) {
          n.type = Json::value_t::number_integer;
          return n;
        }
      }
    }
    // Every float and every overflowing integer arrives here.
    n.value.real = to_double(text);
    return n;
  }

  // from_chars reports result_out_of_range for both underflow and overflow. The code tells them
  // apart by adding the written exponent to the decimal exponent of the leading nonzero digit.
  // Example: "1e-400" gives -400 and reads as 0; "1e400" is refused as out of range.
  double to_double(std::string_view text) const {
    double d = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec == std::errc()) return d;
    // Out of range: a tiny magnitude reads as zero, a huge one is refused.
    const bool negative = text.front() == '-';
    const std::size_t e_at = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e_at);
    long long exponent = 0;
    if (e_at != std::string_view::npos) {
      std::string_view e = text.substr(e_at + 1);
      const bool e_negative = !e.empty() && e.front() == '-';
      if (!e.empty() && (e.front() == '+' || e.front() == '-')) e.remove_prefix(1);
      for (char c : e) {
        // Capped so a very long exponent cannot overflow; any larger exponent decides the same
        // way.
        exponent = std::min<long long>(exponent * 10 + (c - '0'), 100000000LL);
      }
      if (e_negative) exponent = -exponent;
    }
    const std::size_t dot = mantissa.find('.');
    const std::size_t int_end = dot == std::string_view::npos ? mantissa.size() : dot;
    const std::size_t first_nonzero = mantissa.find_first_of("123456789");
    long long magnitude = 0;  // decimal exponent of the leading digit
    if (first_nonzero < int_end) {
      magnitude = static_cast<long long>(int_end - first_nonzero) - 1;
    } else if (first_nonzero != std::string_view::npos) {
      // Example: mantissa "0.001" has the point at 1 and the first nonzero digit at 4, so the
      // magnitude is -3.
      magnitude = -static_cast<long long>(first_nonzero - int_end);
    }
    // The sign is kept, so "-1e-400" reads as -0.0.
    if (exponent + magnitude < 0) return negative ? -0.0 : 0.0;
    // Reported at the last digit consumed.
    fail(msg::kNumberRange);
  }

  // Four hex digits, in either case. The end of the text is an EOF error; any other byte is an
  // invalid escape at that byte.
  std::uint32_t hex4() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      if (i_ == s_.size()) fail(msg::kEofString);
      const char c = s_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else fail(msg::kEscape);
    }
    return v;
  }

  // After the opening quote: a string with nothing to unescape, valid UTF-8
  // and no control character, as a view of the text; the closing quote is
  // consumed. False (position unspecified) for any other string.
  bool plain_string(std::string_view& out) {
    // Valid multi-byte sequences are stepped over whole, so the view is exactly the string's
    // bytes. A caller that falls back must rewind i_ itself, since a false return can leave it
    // anywhere in the string.
    const std::size_t start = i_;
    while (i_ < s_.size()) {
      const auto b = static_cast<unsigned char>(s_[i_]);
      if (!kStringStops[b]) {
        ++i_;
        continue;
      }
      if (b == '"') {
        out = s_.substr(start, i_ - start);
        ++i_;
        return true;
      }
      if (b < 0x80) return false;  // a backslash or a control character
      const std::size_t len = utf8_length(s_, i_);
      if (len == 0) return false;
      i_ += len;
    }
    return false;
  }

  // After the opening quote; consumes the closing one.
  std::string string() {
    std::string out;
    for (;;) {
      std::size_t run = i_;
      while (run < s_.size() && !kStringStops[static_cast<unsigned char>(s_[run])]) ++run;
      out.append(s_.substr(i_, run - i_));
      i_ = run;
      if (i_ == s_.size()) fail(msg::kEofString);
      const auto b = static_cast<unsigned char>(s_[i_]);
      if (b == '"') {
        ++i_;
        return out;
      }
      // fail_peek with i_ still on the control byte reports that byte's own column.
      if (b < 0x20) fail_peek(msg::kControl);
      if (b >= 0x80) {
        const std::size_t len = utf8_length(s_, i_);
        if (len == 0) fail_peek(msg::kCodePoint);
        out.append(s_.substr(i_, len));
        i_ += len;
        continue;
      }
      ++i_;  // the backslash
      if (i_ == s_.size()) fail(msg::kEofString);
      const char e = s_[i_++];
      if (const std::optional<char> c = unescape_letter(e)) {
        out += *c;
        continue;
      }
      if (e != 'u') fail(msg::kEscape);
      std::uint32_t cp = hex4();
      // A trailing surrogate without a leading one is refused.
      if (cp >= 0xdc00 && cp <= 0xdfff) fail(msg::kCodePoint);
      if (cp >= 0xd800 && cp <= 0xdbff) {
        // With fewer than two bytes left, it is an EOF error when none remain and a lone surrogate
        // otherwise.
        if (i_ + 2 > s_.size()) fail(i_ == s_.size() ? msg::kEofString : msg::kLoneSurrogate);
        if (s_[i_] != '\\' || s_[i_ + 1] != 'u') fail(msg::kLoneSurrogate);
        i_ += 2;
        const std::uint32_t low = hex4();
        if (low < 0xdc00 || low > 0xdfff) fail(msg::kCodePoint);
        cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
      }
      append_utf8(out, cp);
    }
  }

  // Called at the opening bracket: it counts one level and consumes the bracket. After a throw the
  // level is not given back, but each entry point starts with a fresh Parser.
  void enter() {
    if (--depth_left_ == 0) fail_peek(msg::kRecursion);
    ++i_;
  }

  Json array() {
    enter();
    // With build_ false the values are checked and dropped, and the result is a null Json.
    Json out = build_ ? Json::array() : Json();
    bool first = true;
    for (;;) {
      const std::optional<char> c = skip_ws();
      if (!c) fail_peek(msg::kEofList);
      if (*c == ']') break;
      if (!first) {
        if (*c != ',') fail_peek(msg::kListCommaOrEnd);
        ++i_;
        const std::optional<char> n = skip_ws();
        if (!n) fail_peek(msg::kEofValue);
        // Refuses "[1,]".
        if (*n == ']') fail_peek(msg::kTrailingComma);
      }
      first = false;
      if (build_) {
        out.push_back(value());
      } else {
        value();
      }
    }
    ++i_;
    ++depth_left_;
    return out;
  }

  Json object() {
    enter();
    Json out = build_ ? Json::object() : Json();
    bool first = true;
    for (;;) {
      std::optional<char> c = skip_ws();
      if (!c) fail_peek(msg::kEofObject);
      if (*c == '}') break;
      if (!first) {
        if (*c != ',') fail_peek(msg::kObjectCommaOrEnd);
        ++i_;
        c = skip_ws();
        if (!c) fail_peek(msg::kEofValue);
        if (*c == '}') fail_peek(msg::kTrailingComma);
      }
      if (*c != '"') fail_peek(msg::kKeyString);
      first = false;
      ++i_;
      // The key is fully unescaped, so an escaped and a plain spelling of the same key collide in
      // the map.
      std::string key = string();
      const std::optional<char> colon = skip_ws();
      if (!colon) fail_peek(msg::kEofObject);
      if (*colon != ':') fail_peek(msg::kColon);
      ++i_;
      if (build_) {
        out[std::move(key)] = value();  // a repeated key keeps its last value
      } else {
        value();
      }
    }
    ++i_;
    ++depth_left_;
    return out;
  }

  // A view only: the text must outlive the Parser. i_ is the cursor that every method advances.
  std::string_view s_;
  std::size_t i_ = 0;
  int depth_left_ = kMaxDepth;
  bool build_ = true;
};

// ------------------------------------------------------------------ writer

void write_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (!kStringStops[b]) {
      ++i;
      continue;
    }
    if (b >= 0x80) {
      const std::size_t len = utf8_length(s, i);
      if (len != 0) {
        i += len;
        continue;
      }
      out.append(s.data() + run, i - run);
      out += "\xef\xbf\xbd";  // U+FFFD for a byte that is not UTF-8
      run = ++i;
      continue;
    }
    out.append(s.data() + run, i - run);
    if (const std::optional<char> letter = escape_letter(static_cast<char>(b))) {
      out += '\\';
      out += *letter;
    } else {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 0xf];
    }
    run = ++i;
  }
  out.append(s.data() + run, i - run);
  out += '"';
}

template <class Integer>
void write_integer(std::string& out, Integer value) {
  // 24 bytes hold the longest int64 or uint64 text: 20 digits, or 19 with a sign.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, static_cast<std::size_t>(end - buf));
}

// Discarded and binary values have no JSON text and are written as null. Object members follow the
// tree's key order.
void write_value(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::binary:
      out += "null";
      return;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return;
    case Json::value_t::number_integer: write_integer(out, v.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: write_integer(out, v.get<std::uint64_t>()); return;
    case Json::value_t::number_float: append_double_text(out, v.get<double>()); return;
    case Json::value_t::string: write_string(out, v.get_ref<const std::string&>()); return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& e : v.get_ref<const Json::array_t&>()) {
        if (!first) out += ',';
        first = false;
        write_value(out, e);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, e] : v.get_ref<const Json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        write_string(out, key);
        out += ':';
        write_value(out, e);
      }
      out += '}';
      return;
    }
  }
}

}  // namespace

// std::to_chars in scientific format without a precision gives the shortest digits that read back
// as the value. The sign and the dot are stripped into `digits`, and point is the exponent plus
// one, so the value is 0.d1...dk x 10^point. Example: 123.45 gives "1.2345e+02", digits "12345",
// point 3.
ShortestDigits shortest_digits(double value) {
  ShortestDigits out;
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  if (sci.front() == '-') {
    out.negative = true;
    sci.remove_prefix(1);
  }
  const std::size_t e_at = sci.find('e');
  for (char c : sci.substr(0, e_at)) {
    if (c != '.') out.digits[out.length++] = c;
  }
  int exponent = 0;
  std::string_view e = sci.substr(e_at + 1);
  // from_chars does not accept a leading '+', so it is removed first.
  if (e.front() == '+') e.remove_prefix(1);
  std::from_chars(e.data(), e.data() + e.size(), exponent);
  out.point = exponent + 1;
  return out;
}

// NaN and the infinities have no JSON form and are written as null. A finite value always shows a
// '.' or an exponent, so it reads back as a float: 3 gives "3.0", 0 gives "0.0", 1e16 gives
// "1e16", 1e-6 gives "1e-6".
void append_double_text(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  const ShortestDigits shortest = shortest_digits(d);
  if (shortest.negative) out += '-';
  const std::string_view digits = shortest.text();
  const std::size_t length = shortest.length;
  const int kk = shortest.point;                     // position of the decimal point
  const int k = kk - static_cast<int>(length);       // power of ten after the digits
  // k >= 0 means no digits fall after the point. Example: 1e15 has digits "1" and kk = 16, giving
  // "1000000000000000.0".
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    // Positive exponents are written without '+', negative ones with '-'.
    write_integer(out, kk - 1);
  }
}

std::string json_double_text(double d) {
  std::string out;
  append_double_text(out, d);
  return out;
}

void append_json(std::string& out, const Json& value) { write_value(out, value); }
void append_json_string(std::string& out, std::string_view text) { write_string(out, text); }
void append_json_integer(std::string& out, std::int64_t value) { write_integer(out, value); }

std::string write_json(const Json& value) {
  std::string out;
  write_value(out, value);
  return out;
}

// The whole text must be one value plus whitespace. A ParseFailure becomes the returned error.
Result<Json> parse_json(std::string_view text) {
  try {
    Parser p(text);
    Json v = p.value();
    p.end();
    return v;
  } catch (const ParseFailure& f) {
    return f.error;
  }
}

// The same checks as parse_json, but no tree is built.
Status check_json(std::string_view text) {
  try {
    Parser p(text, false);
    p.value();
    p.end();
    return ok_status();
  } catch (const ParseFailure& f) {
    return f.error;
  }
}

JsonStream::JsonStream(std::string_view text, std::size_t offset)
    : text_(text), offset_(std::min(offset, text.size())) {}

// The parser sees the whole text and is moved to offset_, so error positions count from the text's
// start. After an error, offset_ jumps to the end, so every later call returns an empty optional.
Result<std::optional<Json>> JsonStream::next() {
  // Positions count from the start of the whole text.
  Parser p(text_);
  p.seek(offset_);
  try {
    const std::optional<char> first = p.skip_ws();
    if (!first) {
      offset_ = text_.size();
      return std::optional<Json>();
    }
    Json v = p.value();
    // A value ending in '}', ']' or '"' needs no check. A number or literal must be followed by a
    // separating byte: "1 2" streams 1 then 2, while "12abc" is "trailing characters".
    if (*first != '{' && *first != '[' && *first != '"') p.end_of_streamed_value();
    offset_ = p.offset();
    return std::optional<Json>(std::move(v));
  } catch (const ParseFailure& f) {
    offset_ = text_.size();
    return f.error;
  }
}

// Any throw inside, such as a bad escape in a value string, becomes false. A repeated key makes
// put_in_key_order return false. offset moves only on success.
bool read_flat_object(std::string_view text, std::size_t& offset, FlatObject& out) {
  out.clear();
  Parser p(text);
  p.seek(offset);
  try {
    if (!p.flat_object(out.in_text_order_, out.unescaped_)) return false;
  } catch (const ParseFailure&) {
    return false;
  }
  if (!out.put_in_key_order()) return false;
  offset = p.offset();
  return true;
}

// Walks the outer object with the Parser's cursor methods and reads each member through
// read_flat_object. entries_ grows only when more members are read than ever before, so every
// FlatObject keeps its room between reads. A repeated key is found by a linear search over the
// entries read so far.
bool read_flat_objects(std::string_view text, std::size_t& offset, FlatObjects& out) {
  out.size_ = 0;
  Parser p(text);
  p.seek(offset);
  if (p.skip_ws() != '{') return false;
  p.seek(p.offset() + 1);
  for (bool first = true;; first = false) {
    std::optional<char> c = p.skip_ws();
    if (!c) return false;
    if (*c == '}') break;
    if (!first) {
      if (*c != ',') return false;
      p.seek(p.offset() + 1);
      c = p.skip_ws();
      if (!c || *c == '}') return false;
    }
    std::string_view key;
    if (!p.plain_key(key)) return false;
    if (p.skip_ws() != ':') return false;
    // A repeated key: the tree keeps the last value; left to it.
    if (out.find(key) != nullptr) return false;
    if (out.size_ == out.entries_.size()) out.entries_.emplace_back();
    FlatObjects::Entry& entry = out.entries_[out.size_];
    // Just past the colon, where the inner object may start after whitespace.
    std::size_t at = p.offset() + 1;
    if (!read_flat_object(text, at, entry.value)) return false;
    entry.key = key;
    ++out.size_;
    p.seek(at);
  }
  // Just past the outer closing brace.
  offset = p.offset() + 1;
  return true;
}

Result<JsonFrame> parse_frame(std::string_view text) {
  JsonStream stream(text);
  Result<std::optional<Json>> header = stream.next();
  if (!header.ok()) return std::move(header).error();
  if (!header->has_value()) return JsonError{msg::kEofValue, 1, 0};
  JsonFrame frame;
  frame.header = std::move(**header);
  Result<std::optional<Json>> body = stream.next();
  if (!body.ok()) return std::move(body).error();
  if (body->has_value()) {
    frame.body = std::move(**body);
    frame.has_body = true;
  }
  return frame;
}

// Follows a JSON Pointer. The empty pointer selects the root, and tokens are split on '/' with
// "~0" read as '~' and "~1" as '/'; any other '~' is kept as is. Example: "/a/0" on {"a":[5]}
// selects 5.
const Json* json_at(const Json& root, std::string_view pointer) {
  if (pointer.empty()) return &root;
  if (pointer.front() != '/') return nullptr;
  const Json* at = &root;
  std::size_t pos = 1;
  for (;;) {
    const std::size_t slash = pointer.find('/', pos);
    const std::string_view raw =
        pointer.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    std::string token;
    for (std::size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] == '~' && k + 1 < raw.size() && (raw[k + 1] == '0' || raw[k + 1] == '1')) {
        token += raw[k + 1] == '0' ? '~' : '/';
        ++k;
      } else {
        token += raw[k];
      }
    }
    if (at->is_object()) {
      auto it = at->find(token);
      if (it == at->end()) return nullptr;
      at = &*it;
    } else if (at->is_array()) {
      // An array token must be a plain decimal index: an empty token, "01", "-" or any token over
      // 20 characters gives nullptr.
      if (token.empty() || token.size() > 20 || (token.size() > 1 && token[0] == '0')) return nullptr;
      std::size_t index = 0;
      auto [p, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
      if (ec != std::errc() || p != token.data() + token.size() || index >= at->size()) {
        return nullptr;
      }
      at = &(*at)[index];
    } else {
      return nullptr;
    }
    if (slash == std::string_view::npos) return at;
    pos = slash + 1;
  }
}

}  // namespace zelan
