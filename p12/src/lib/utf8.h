// UTF-8 helpers shared by the string readers and the password forms.
#pragma once

#include <cstdint>

namespace zelan::p12 {

// Appends one code point (at most U+10FFFF) as UTF-8 to a container of
// chars or octets.
template <class Out>
void append_utf8(Out& out, std::uint32_t cp) {
  using T = typename Out::value_type;
  if (cp < 0x80) {
    out.push_back(static_cast<T>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<T>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<T>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<T>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<T>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<T>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<T>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<T>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<T>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<T>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace zelan::p12
