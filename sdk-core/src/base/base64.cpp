/*
 * Encodes and decodes base64 with the standard alphabet and "=" padding. Two tables are built at
 * compile time from the alphabet: kValues gives each byte its 6-bit value or -1, and kPairs gives
 * each 12-bit group its two letters. encode_append sizes its output once, writes each whole
 * three-byte group with two kPairs look-ups, then pads a last one or two bytes. decode checks the
 * length, every letter and the bits the padding drops before it returns the bytes.
 */
#include "base/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace zelan::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_values() {
  std::array<std::int8_t, 256> v{};
  // Every byte starts as -1, so decode refuses any byte outside the alphabet, "=" included, that
  // is not in a counted padding position.
  for (auto& x : v) x = -1;
  for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return v;
}
constexpr std::array<std::int8_t, 256> kValues = make_values();

// The two letters of every 12-bit group, so that three bytes take two
// look-ups.
constexpr std::array<std::array<char, 2>, 4096> make_pairs() {
  std::array<std::array<char, 2>, 4096> pairs{};
  for (int i = 0; i < 4096; ++i) pairs[static_cast<std::size_t>(i)] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
  return pairs;
}
constexpr std::array<std::array<char, 2>, 4096> kPairs = make_pairs();

}  // namespace

void encode_append(std::string& out, std::string_view bytes) {
  const std::size_t start = out.size();
  // Rounds the length up to whole groups: 5 bytes give (5 + 2) / 3 * 4 = 8 letters. Resizing once
  // lets the loops write through a raw pointer.
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* o = out.data() + start;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    // The high 12 bits of the 24-bit group give the first two letters and the low 12 bits the last
    // two.
    std::memcpy(o, kPairs[n >> 12].data(), 2);
    std::memcpy(o + 2, kPairs[n & 0xfff].data(), 2);
    o += 4;
  }
  const std::size_t rest = bytes.size() - i;
  // One trailing byte, say 0x4D, gives n = 0x4D0000: letters 19 and 16, then "==". Two trailing
  // bytes give three letters and one "=".
  if (rest > 0) {
    std::uint32_t n = std::uint32_t{in[i]} << 16;
    if (rest == 2) n |= std::uint32_t{in[i + 1]} << 8;
    o[0] = kAlphabet[(n >> 18) & 63];
    o[1] = kAlphabet[(n >> 12) & 63];
    o[2] = rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    o[3] = '=';
  }
}

std::string encode(std::string_view bytes) {
  std::string out;
  encode_append(out, bytes);
  return out;
}

Result<std::string> decode(std::string_view text) {
  if (text.size() % 4 != 0) return Error::message("Invalid base64 length");
  std::size_t padding = 0;
  // Padding is looked for only at the end. The length check has already refused sizes 1 to 3, so a
  // non-empty text has at least four letters and text.size() - 2 is in range.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t data = last ? 4 - padding : 4;
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Padded positions add zero bits, so n lines up as if four letters were read.
      const std::int8_t v = k < data ? kValues[static_cast<unsigned char>(text[i + k])] : 0;
      if (v < 0) return Error::message("Invalid base64 byte");
      n = (n << 6) | static_cast<std::uint32_t>(v);
    }
    out += static_cast<char>((n >> 16) & 0xff);
    if (data > 2) out += static_cast<char>((n >> 8) & 0xff);
    if (data > 3) out += static_cast<char>(n & 0xff);
    // Bits the padding drops must be zero, so each text has one decoding.
    if ((data == 2 && (n & 0xffff) != 0) || (data == 3 && (n & 0xff) != 0)) {
      return Error::message("Invalid base64 padding");
    }
  }
  return out;
}

}  // namespace zelan::base64
