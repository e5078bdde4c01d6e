/*
 * Turns a UTF-8 password into the PKCS#12 BMP form and back, and derives keys, IVs and MAC keys
 * from the BMP form with the SHA-1 derivation. password_to_bmp_string walks the text with
 * next_code_point and writes UTF-16 big-endian units, then a zero terminator. pkcs12_derive_key
 * takes that form as its password octets. It charges the caller's KdfBudget before any hashing, so
 * a refused budget costs no work.
 */
#include "lib/kdf.h"

#include <algorithm>

#include <openssl/evp.h>

#include "lib/ossl_ptr.h"
#include "lib/utf8.h"

namespace zelan::p12 {

namespace {

constexpr std::size_t kU = 20;  // SHA-1 output
constexpr std::size_t kV = 64;  // SHA-1 block

// Next code point of UTF-8 text at `pos`; malformed octets give U+FFFD.
std::uint32_t next_code_point(std::string_view s, std::size_t& pos) {
  // The lead octet is consumed at once; e.g. "é" as C3 A9 takes the two-octet branch and builds
  // (0x03 << 6) | 0x29 = 0xE9.
  const auto b0 = static_cast<std::uint8_t>(s[pos++]);
  if (b0 < 0x80) return b0;
  std::size_t extra = 0;
  std::uint32_t cp = 0;
  std::uint32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    // A stray continuation octet or an F8..FF lead gives one U+FFFD for that single octet.
    return 0xFFFD;
  }
  for (std::size_t i = 0; i < extra; ++i) {
    if (pos >= s.size()) return 0xFFFD;
    const auto b = static_cast<std::uint8_t>(s[pos]);
    // pos is not moved past a bad continuation octet, so that octet is read again as the lead of
    // the next code point.
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b & 0x3F);
    ++pos;
  }
  // Rejects overlong forms (C0 80 gives 0, below min 0x80), values past U+10FFFF and encoded
  // surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

void push_unit(SecretBytes& out, std::uint32_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
}

// `src` repeated to the next multiple of kV octets (empty for empty input).
void append_repeated(SecretBytes& out, ByteView src) {
  if (src.empty()) return;
  // Rounds up to whole kV blocks and may cut the last copy short: the 6-octet BMP form of "ab"
  // fills 64 octets and ends mid-copy at index 63 % 6 = 3.
  const std::size_t n = kV * ((src.size() + kV - 1) / kV);
  for (std::size_t i = 0; i < n; ++i) out.push_back(src[i % src.size()]);
}

}  // namespace

SecretBytes password_to_bmp_string(std::string_view password) {
  SecretBytes out;
  out.reserve(password.size() * 2 + 2);
  std::size_t pos = 0;
  while (pos < password.size()) {
    const std::uint32_t cp = next_code_point(password, pos);
    if (cp >= 0x10000) {
      // Splits a supplementary code point into a surrogate pair: U+1F600 gives 0xF600 >> 10 = 0x3D
      // and 0xF600 & 0x3FF = 0x200, so D83D DE00.
      push_unit(out, 0xD800 + ((cp - 0x10000) >> 10));
      push_unit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      push_unit(out, cp);
    }
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::optional<SecretBytes> bmp_string_to_utf8(ByteView bmp) {
  // Only one trailing zero pair is removed; what remains must have an even length.
  if (bmp.size() >= 2 && bmp[bmp.size() - 1] == 0 && bmp[bmp.size() - 2] == 0) {
    bmp = bmp.first(bmp.size() - 2);
  }
  if (bmp.size() % 2 != 0) return std::nullopt;
  SecretBytes out;
  const std::size_t units = bmp.size() / 2;
  auto unit = [&](std::size_t i) { return static_cast<std::uint32_t>((bmp[2 * i] << 8) | bmp[2 * i + 1]); };
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t cp = unit(i);
    // A low surrogate with no high one before it, or a high one that is last or not followed by a
    // low one, rejects the whole string.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return std::nullopt;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 >= units) return std::nullopt;
      const std::uint32_t low = unit(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    }
    append_utf8(out, cp);
  }
  return out;
}

std::optional<SecretBytes> pkcs12_derive_key(ByteView bmp_password, ByteView salt,
                                             std::uint64_t iterations, std::uint8_t id,
                                             std::size_t length, KdfBudget* budget) {
  if (iterations > kMaxIterations) return std::nullopt;
  // Output blocks are rounded up: a 24-octet key needs 2 SHA-1 blocks, charged as 2 x iterations;
  // a count of 0 is charged as 1 per block.
  const std::uint64_t blocks = (length + kU - 1) / kU;
  if (budget != nullptr && !budget->spend(std::max<std::uint64_t>(iterations, 1) * blocks)) return std::nullopt;
  const SecretBytes d(kV, id);
  SecretBytes i_buf;
  append_repeated(i_buf, salt);
  append_repeated(i_buf, bmp_password);

  ossl::MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx) return std::nullopt;
  SecretBytes out;
  SecretBytes a;
  while (out.size() < length) {
    // A_i = H^iterations(D || I); with no iterations, D || I itself.
    a.assign(d.begin(), d.end());
    a.insert(a.end(), i_buf.begin(), i_buf.end());
    for (std::uint64_t n = 0; n < iterations; ++n) {
      unsigned char h[EVP_MAX_MD_SIZE];
      unsigned int h_len = 0;
      if (EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1 ||
          EVP_DigestUpdate(ctx.get(), a.data(), a.size()) != 1 ||
          EVP_DigestFinal_ex(ctx.get(), h, &h_len) != 1 || h_len != kU) {
        return std::nullopt;
      }
      a.assign(h, h + kU);
      OPENSSL_cleanse(h, sizeof h);
    }
    const std::size_t take = std::min(a.size(), length - out.size());
    out.insert(out.end(), a.begin(), a.begin() + static_cast<std::ptrdiff_t>(take));
    if (out.size() >= length) break;
    // B = A_i repeated to kV octets; every kV-octet block of I becomes
    // (block + B + 1) mod 2^(8 kV), big-endian.
    SecretBytes b(kV);
    for (std::size_t k = 0; k < kV; ++k) b[k] = a[k % a.size()];
    // i_buf always holds whole kV blocks, so off + k stays in range; the carry out of each block's
    // top octet is dropped.
    for (std::size_t off = 0; off < i_buf.size(); off += kV) {
      unsigned carry = 1;
      for (std::size_t k = kV; k-- > 0;) {
        // e.g. block octet 0xFF plus B octet 0x00 plus carry 1 gives 0x100, which stores 0x00 and
        // carries 1 to the next higher octet.
        const unsigned sum = i_buf[off + k] + b[k] + carry;
        i_buf[off + k] = static_cast<std::uint8_t>(sum & 0xFF);
        carry = sum >> 8;
      }
    }
  }
  return out;
}

}  // namespace zelan::p12
