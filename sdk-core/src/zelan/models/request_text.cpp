#include "zelan/models/request_text.h"

#include <fmt/format.h>

#include "zelan/models/wire_reader.h"

namespace zelan::req {
namespace {

// One decoded character: its code point (U+FFFD for a malformed byte) and the
// number of bytes it takes.
struct Decoded {
  char32_t cp;
  std::size_t len;
};

Decoded decode_utf8(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  if (i + len > s.size()) return {0xFFFD, 1};
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1};
  return {cp, len};
}

}  // namespace

void append_printed_text(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    // A run of printable ASCII other than the two escaped ones goes as it is.
    std::size_t plain = i;
    while (plain < text.size()) {
      const auto b = static_cast<unsigned char>(text[plain]);
      if (b < 0x20 || b > 0x7E || b == '"' || b == '\\') break;
      ++plain;
    }
    if (plain != i) {
      out.append(text.data() + i, plain - i);
      i = plain;
      continue;
    }
    const Decoded d = decode_utf8(text, i);
    switch (d.cp) {
      case U'\\': out += "\\\\"; break;
      case U'"': out += "\\\""; break;
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (d.cp == 0xFFFD && d.len == 1) {
          out += "\\u{fffd}";
        } else if (needs_escape(d.cp)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(d.cp));
        } else {
          out.append(text.substr(i, d.len));
        }
    }
    i += d.len;
  }
  out += '"';
}

std::string printed_text(std::string_view text) {
  std::string out;
  append_printed_text(out, text);
  return out;
}

std::string_view cut_chars(std::string_view text, std::size_t max_chars) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < max_chars && i < text.size(); ++n) i += decode_utf8(text, i).len;
  return text.substr(0, i);
}

}  // namespace zelan::req

namespace zelan::req {

// The shortest text that reads back as the value, never in exponent form,
// without a fraction when the value is whole.
std::string printed_double(double value) { return wire::plain_double_text(value); }

}  // namespace zelan::req
