/*
 * Turns an absolute URL string into a WebUrl and serialises it back, following the WHATWG parsing
 * steps without a base. parse_web_url checks and trims the text and reads the scheme. It then
 * hands the rest to a Parser, which takes one branch: file, special authority, non-special
 * authority, slash path or opaque path; each ends in query_and_fragment. Hosts go through
 * parse_host, which sends bracketed text to parse_ipv6, number-ending domains to parse_ipv4, and
 * checks and lowercases or encodes everything else. The Parser writes straight into the WebUrl it
 * was built on and reads is_special once when it is made, so the scheme must be set first.
 */
#include "transport/web_url.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "transport/utf8_text.h"

namespace zelan::transport {
namespace {

// ---------------------------------------------------------------- characters

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Callers check is_hex first; the last branch assumes an uppercase A to F.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The percent-encode sets of the standard; every byte above 0x7E (the bytes
// of non-ASCII code points) is in all of them.
enum class EncodeSet : std::uint8_t { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// The sets nest as the standard defines them: Path extends Query, Userinfo extends Path, and
// SpecialQuery adds the apostrophe to Query, so the recursive calls build each set from a smaller
// one. Example: '{' is kept in a query but encoded in a path.
bool in_set(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::C0Control:
      return false;
    case EncodeSet::Fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::SpecialQuery:
      return in_set(c, EncodeSet::Query) || c == '\'';
    case EncodeSet::Path:
      return in_set(c, EncodeSet::Query) || c == '?' || c == '`' || c == '{' || c == '}';
    case EncodeSet::Userinfo:
      return in_set(c, EncodeSet::Path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
             (c >= '[' && c <= '^') || c == '|';
  }
  // Reached only if `set` holds a value outside the enumerators; the byte is then encoded.
  return true;
}

// Writes the byte unchanged, or as '%' and two uppercase hex digits. Example: ' ' in the Path set
// becomes %20, and the UTF-8 byte 0xC3 becomes %C3.
void append_encoded(std::string& out, char c, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto u = static_cast<unsigned char>(c);
  if (!in_set(u, set)) {
    out.push_back(c);
    return;
  }
  out.push_back('%');
  out.push_back(kHex[u >> 4]);
  out.push_back(kHex[u & 0xF]);
}

std::string encoded(std::string_view text, EncodeSet set) {
  std::string out;
  for (char c : text) append_encoded(out, c, set);
  return out;
}

// Forbidden in every host, opaque ones included; a special host is further checked by
// is_forbidden_domain_char.
bool is_forbidden_host_char(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Adds all C0 controls, '%' and DEL. The check runs after percent-decoding, so 'a%2525' decodes to
// 'a%25' and is refused.
bool is_forbidden_domain_char(unsigned char c) {
  return is_forbidden_host_char(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// ---------------------------------------------------------------- IPv4

// One part of an IPv4 address: decimal, "0x" hexadecimal or "0" octal.
// Values above 2^32 are saturated (they fail the range checks anyway).
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  // The prefix picks the radix: '0x1F' is 31 and '017' is 15. A lone '0' stays decimal because the
  // octal branch needs two characters, and '0x' alone leaves an empty part worth 0.
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : part) {
    int digit;
    if (radix == 16 && is_hex(c)) {
      digit = hex_value(c);
    } else if (is_digit(c) && c - '0' < radix) {
      digit = c - '0';
    } else {
      return std::nullopt;
    }
    // The 2^40 cap keeps value*16+digit far from uint64 overflow. It is above every limit
    // parse_ipv4 checks, so a capped part still fails there.
    value = std::min<std::uint64_t>(value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit),
                                    std::uint64_t{1} << 40);
  }
  return value;
}

// Always returns at least one part: 'a..b.' gives 'a', '', 'b', ''. The views point into the
// storage of `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto pos = text.find(at);
    parts.push_back(text.substr(0, pos));
    if (pos == std::string_view::npos) return parts;
    text.remove_prefix(pos + 1);
  }
}

// True when the last label (a trailing empty one aside) is a number, so the
// host must be read as an IPv4 address.
bool ends_in_a_number(std::string_view domain) {
  auto labels = split(domain, '.');
  // A trailing dot, as in '1.2.3.4.', is ignored, but a lone empty label (an empty domain) is not
  // a number.
  if (labels.back().empty()) {
    if (labels.size() == 1) return false;
    labels.pop_back();
  }
  const std::string_view last = labels.back();
  // An all-decimal label is a number at once. Any other label counts only if ipv4_number accepts
  // it, so '0x1f' counts and 'example' does not.
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit)) return true;
  return ipv4_number(last).has_value();
}

// Accepts one to four parts: every part but the last must fit in a byte, and the last fills the
// remaining bytes. Example: in '1.256', 256 is below 2^24, giving 1.0.1.0.
Result<std::string> parse_ipv4(std::string_view text) {
  auto parts = split(text, '.');
  // Only one trailing empty part is dropped; a second one stays and then fails ipv4_number.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return Error::message("invalid IPv4 address");
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return Error::message("invalid IPv4 address");
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return Error::message("invalid IPv4 address");
  // The limit is 2^32, 2^24, 2^16 or 2^8 for one to four parts: a single part may use all 32 bits,
  // a fourth part only 8.
  const std::uint64_t last_limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= last_limit) return Error::message("invalid IPv4 address");
  std::uint64_t address = numbers.back();
  // Part i lands in byte 3-i counted from the low end, so '127.1' puts 127 in the top byte and 1
  // in the bottom byte: 127.0.0.1.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// ---------------------------------------------------------------- IPv6

Result<std::string> parse_ipv6(std::string_view in) {
  // Holds up to eight 16-bit pieces; index is the next piece to fill, and compress marks where
  // '::' stood so that the pieces after it can be moved right at the end. at() gives '\0' past the
  // end, so lookahead never reads out of range.
  const auto fail = [] { return Error::message("invalid IPv6 address"); };
  std::array<std::uint16_t, 8> pieces{};
  int index = 0;
  std::optional<int> compress;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) { return i < in.size() ? in[i] : '\0'; };
  // A leading colon is accepted only as '::'; index and compress both become 1.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return fail();
    p += 2;
    compress = ++index;
  }
  while (p < in.size()) {
    // A ninth piece is refused.
    if (index == 8) return fail();
    if (in[p] == ':') {
      // A second '::' is refused.
      if (compress) return fail();
      ++p;
      compress = ++index;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    // Reads at most four hex digits; a fifth stays in place and then fails the separator check
    // below.
    while (length < 4 && p < in.size() && is_hex(in[p])) {
      value = value * 16 + static_cast<unsigned>(hex_value(in[p]));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return fail();
      // Rewinds over the digits just read so that they are read again as the first dotted decimal
      // number.
      p -= static_cast<std::size_t>(length);
      // The four numbers fill two pieces, so at most six pieces may come before them.
      if (index > 6) return fail();
      int numbers_seen = 0;
      while (p < in.size()) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          // After a number only a dot may follow, and at most three dots in all.
          if (in[p] == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return fail();
          }
        }
        if (!is_digit(at(p))) return fail();
        while (is_digit(at(p))) {
          const int digit = at(p) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = digit;
          } else if (ipv4_piece == 0) {
            return fail();
          } else {
            ipv4_piece = ipv4_piece * 10 + digit;
          }
          if (ipv4_piece > 255) return fail();
          ++p;
        }
        pieces[static_cast<std::size_t>(index)] =
            static_cast<std::uint16_t>(pieces[static_cast<std::size_t>(index)] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++index;
      }
      if (numbers_seen != 4) return fail();
      break;
    }
    // A colon must be followed by more text, so a trailing single ':' fails; any other character
    // after the digits fails too.
    if (at(p) == ':') {
      ++p;
      if (p >= in.size()) return fail();
    } else if (p < in.size()) {
      return fail();
    }
    pieces[static_cast<std::size_t>(index)] = static_cast<std::uint16_t>(value);
    ++index;
  }
  // Moves the pieces after '::' to the end, last first. Example '1::2': compress is 2 and index is
  // 3, so one swap moves pieces[2] (value 2) into pieces[7], which gives 1:0:0:0:0:0:0:2.
  if (compress) {
    int swaps = index - *compress;
    index = 7;
    while (index != 0 && swaps > 0) {
      std::swap(pieces[static_cast<std::size_t>(index)], pieces[static_cast<std::size_t>(*compress + swaps - 1)]);
      --index;
      --swaps;
    }
  } else if (index != 8) {
    // Without '::', exactly eight pieces are needed.
    return fail();
  }

  // Serialised with the first longest run of two or more zero pieces as "::".
  int best_start = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    if (pieces[static_cast<std::size_t>(i)] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && pieces[static_cast<std::size_t>(j)] == 0) ++j;
    // The comparison is strictly greater, so the first of two equally long runs wins. Because
    // best_length starts at 1, a single zero piece is never compressed.
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    // Skips the rest of the zero run once '::' has been written.
    if (ignore0 && pieces[static_cast<std::size_t>(i)] == 0) continue;
    ignore0 = false;
    // At position 0 both colons are written here; elsewhere the previous piece has already written
    // one.
    if (i == best_start) {
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const unsigned v = pieces[static_cast<std::size_t>(i)];
    bool started = false;
    // Hex digits without leading zeros but at least one: 0 prints as '0' and 0x0db8 as 'db8'.
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (v >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

// ---------------------------------------------------------------- hosts

Result<std::string> parse_host(std::string_view text, bool special) {
  // Bracketed text is an IPv6 literal in either kind of URL; the brackets are stripped here and
  // written again by parse_ipv6.
  if (!text.empty() && text.front() == '[') {
    if (text.back() != ']' || text.size() < 2) return Error::message("invalid IPv6 address");
    return parse_ipv6(text.substr(1, text.size() - 2));
  }
  // Non-special hosts are neither decoded nor lowercased. Forbidden characters are refused, and
  // controls and non-ASCII bytes are percent-encoded.
  if (!special) {
    for (char c : text) {
      if (is_forbidden_host_char(static_cast<unsigned char>(c))) return Error::message("invalid domain character");
    }
    return encoded(text, EncodeSet::C0Control);
  }
  // Special hosts are decoded first, so '%41' becomes 'A' and then 'a', and the character checks
  // below see the decoded text.
  const std::string domain = percent_decode(text);
  for (char c : domain) {
    if (static_cast<unsigned char>(c) > 0x7E) {
      return Error::message("international domain names are not supported");
    }
  }
  const std::string ascii = ascii_lower(domain);
  // Punycode labels are refused as well, because they would need IDNA checks.
  for (auto label : split(ascii, '.')) {
    if (label.substr(0, 4) == "xn--") return Error::message("international domain names are not supported");
  }
  if (ascii.empty()) return Error::message("empty host");
  for (char c : ascii) {
    if (is_forbidden_domain_char(static_cast<unsigned char>(c))) return Error::message("invalid domain character");
  }
  if (ends_in_a_number(ascii)) return parse_ipv4(ascii);
  return ascii;
}

// ---------------------------------------------------------------- paths

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

// '%2e' is matched without regard to case, so '%2E' counts too.
bool is_single_dot(std::string_view s) { return s == "." || ascii_equal_no_case(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || ascii_equal_no_case(s, ".%2e") || ascii_equal_no_case(s, "%2e.") ||
         ascii_equal_no_case(s, "%2e%2e");
}

// "C:" or "C|" (normalised: "C:" only).
bool is_drive_letter(std::string_view s, bool normalised) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || (!normalised && s[1] == '|'));
}

class Parser {
 public:
  // special_ is read once, here, so the scheme must already be set on the WebUrl.
  explicit Parser(WebUrl& url) : url_(url), special_(url.is_special()) {}

  bool is_slash(char c) const { return c == '/' || (special_ && c == '\\'); }

  void shorten_path() {
    auto& path = url_.path;
    // A file URL keeps its drive letter: a '..' after 'C:' cannot climb above it.
    if (url_.scheme == "file" && path.size() == 1 && is_drive_letter(path[0], true)) return;
    if (!path.empty()) path.pop_back();
  }

  // The path from `rest` on, then the query and the fragment.
  void path(std::string_view rest) {
    // Splits at each slash, '?', '#' and the end of the text. Segments are encoded as they are
    // collected, and '%' is not in the Path set, so the dot checks still see forms like '%2e'.
    std::string buffer;
    std::size_t i = 0;
    for (;; ++i) {
      const bool end = i >= rest.size();
      const char c = end ? '\0' : rest[i];
      if (end || is_slash(c) || c == '?' || c == '#') {
        const bool slash = !end && is_slash(c);
        if (is_double_dot(buffer)) {
          shorten_path();
          if (!slash) url_.path.emplace_back();
        } else if (is_single_dot(buffer)) {
          if (!slash) url_.path.emplace_back();
        } else {
          // Only the first segment of a file path is normalised: 'C|' becomes 'C:'.
          if (url_.scheme == "file" && url_.path.empty() && is_drive_letter(buffer, false)) buffer[1] = ':';
          url_.path.push_back(std::move(buffer));
        }
        buffer.clear();
        if (end) return;
        // The query or fragment is handed over together with its leading '?' or '#'.
        if (c == '?' || c == '#') return query_and_fragment(rest.substr(i));
      } else {
        append_encoded(buffer, c, EncodeSet::Path);
      }
    }
  }

  // The path after an authority (or "file:" host): the first slash belongs to it.
  void path_start(std::string_view rest) {
    // A special URL always gets a path: an empty rest still yields one empty segment, shown as
    // '/'.
    if (special_) {
      if (!rest.empty() && is_slash(rest[0])) rest.remove_prefix(1);
      return path(rest);
    }
    // A non-special URL with nothing after its authority keeps an empty path.
    if (rest.empty()) return;
    if (rest[0] == '?' || rest[0] == '#') return query_and_fragment(rest);
    if (rest[0] == '/') rest.remove_prefix(1);
    path(rest);
  }

  void opaque_path(std::string_view rest) {
    // The whole path is one string; only C0 controls and non-ASCII bytes are encoded, and dot
    // segments are left unresolved.
    url_.has_opaque_path = true;
    const auto end = rest.find_first_of("?#");
    url_.path.push_back(encoded(rest.substr(0, end), EncodeSet::C0Control));
    if (end != std::string_view::npos) query_and_fragment(rest.substr(end));
  }

  // `rest` starts with "?" or "#".
  void query_and_fragment(std::string_view rest) {
    if (rest[0] == '?') {
      const auto hash = rest.find('#');
      // When '#' is at position n, the query is the n-1 characters between '?' and '#'; without a
      // '#', npos takes everything after '?'.
      url_.query = encoded(rest.substr(1, hash == std::string_view::npos ? hash : hash - 1),
                           special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
      if (hash == std::string_view::npos) return;
      rest.remove_prefix(hash);
    }
    url_.fragment = encoded(rest.substr(1), EncodeSet::Fragment);
  }

  // The authority (user information, host, port), then the path.
  Status authority(std::string_view rest) {
    // The authority runs up to the first slash, '?' or '#'.
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
    std::string_view host_port = rest.substr(0, end);
    // The last '@' ends the user information, so 'a@b@host' has the user 'a%40b'.
    const auto at = host_port.rfind('@');
    if (at != std::string_view::npos) {
      const std::string_view userinfo = host_port.substr(0, at);
      const auto colon = userinfo.find(':');
      url_.username = encoded(userinfo.substr(0, colon), EncodeSet::Userinfo);
      if (colon != std::string_view::npos) url_.password = encoded(userinfo.substr(colon + 1), EncodeSet::Userinfo);
      host_port.remove_prefix(at + 1);
      if (host_port.empty()) return Error::message("empty host");
    }
    bool in_brackets = false;
    std::size_t colon = std::string_view::npos;
    // A colon inside brackets belongs to an IPv6 literal, not to the port.
    for (std::size_t i = 0; i < host_port.size(); ++i) {
      if (host_port[i] == '[') in_brackets = true;
      if (host_port[i] == ']') in_brackets = false;
      if (host_port[i] == ':' && !in_brackets) {
        colon = i;
        break;
      }
    }
    const std::string_view host_text = host_port.substr(0, colon);
    if (host_text.empty() && (special_ || colon != std::string_view::npos)) return Error::message("empty host");
    ZELAN_ASSIGN_OR_RETURN(url_.host, parse_host(host_text, special_));
    if (colon != std::string_view::npos) ZELAN_RETURN_IF_ERROR(port(host_port.substr(colon + 1)));
    path_start(rest.substr(end));
    return {};
  }

  Status port(std::string_view digits) {
    if (digits.empty()) return {};
    std::uint32_t value = 0;
    for (char c : digits) {
      if (!is_digit(c)) return Error::message("invalid port number");
      // The cap at 70000 keeps long digit strings from overflowing; any value above 65535 is
      // refused below.
      value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(c - '0'), 70000);
    }
    if (value > 65535) return Error::message("invalid port number");
    if (default_port(url_.scheme) != static_cast<std::uint16_t>(value)) url_.port = static_cast<std::uint16_t>(value);
    return {};
  }

  Status file(std::string_view rest) {
    url_.host = "";
    if (rest.empty() || !is_slash(rest[0])) {
      path(rest);
      return {};
    }
    rest.remove_prefix(1);
    // With a single slash, 'file:/x' is a path under an empty host.
    if (rest.empty() || !is_slash(rest[0])) {
      path(rest);
      return {};
    }
    rest.remove_prefix(1);
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
    const std::string_view host_text = rest.substr(0, end);
    if (is_drive_letter(host_text, false)) {
      path(rest);
      return {};
    }
    if (!host_text.empty()) {
      ZELAN_ASSIGN_OR_RETURN(std::string host, parse_host(host_text, true));
      // 'localhost' is stored as the empty host.
      url_.host = host == "localhost" ? "" : std::move(host);
    }
    path_start(rest.substr(end));
    return {};
  }

  Status after_scheme(std::string_view rest) {
    if (url_.scheme == "file") return file(rest);
    if (special_) {
      while (!rest.empty() && is_slash(rest[0])) rest.remove_prefix(1);
      return authority(rest);
    }
    // A non-special URL needs exactly '//' for an authority; a single slash starts a path, and no
    // slash gives an opaque path such as 'mailto:x'.
    if (rest.substr(0, 2) == "//") return authority(rest.substr(2));
    if (!rest.empty() && rest[0] == '/') {
      path(rest.substr(1));
      return {};
    }
    opaque_path(rest);
    return {};
  }

 private:
  WebUrl& url_;
  bool special_;
};

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' not followed by two hex digits stays literal, so '%4' and '%zz' pass through
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return std::uint16_t{80};
  if (scheme == "https" || scheme == "wss") return std::uint16_t{443};
  if (scheme == "ftp") return std::uint16_t{21};
  return std::nullopt;
}

bool WebUrl::is_special() const { return is_special_scheme(scheme); }

std::uint16_t WebUrl::port_or_default() const {
  if (port) return *port;
  return default_port(scheme).value_or(0);
}

std::string WebUrl::host_name() const {
  if (!host) return {};
  // Strips the brackets that parse_ipv6 puts around an IPv6 host.
  if (!host->empty() && host->front() == '[') return host->substr(1, host->size() - 2);
  return *host;
}

std::string WebUrl::host_and_port() const {
  std::string out = host.value_or("");
  if (port) out += ":" + std::to_string(*port);
  return out;
}

std::string WebUrl::pathname() const {
  // An opaque path is shown as stored, with no leading slash.
  if (has_opaque_path) return path.empty() ? std::string() : path.front();
  std::string out;
  for (const auto& segment : path) out += "/" + segment;
  return out;
}

std::string WebUrl::href() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += host_and_port();
  } else if (!has_opaque_path && path.size() > 1 && path.front().empty()) {
    out += "/.";
  }
  out += pathname();
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

Result<WebUrl> parse_web_url(std::string_view text) {
  // Checked on the raw text, before any byte is removed.
  if (!is_valid_utf8(text)) return Error::message("invalid UTF-8 in the URL");
  // Leading and trailing C0 controls and spaces go; tabs and line breaks go
  // wherever they stand.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string input;
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') input.push_back(c);
  }

  std::size_t colon = 0;
  // Without a base URL the input must open with a scheme: a letter, then letters, digits, '+', '-'
  // or '.', then ':'.
  if (input.empty() || !is_alpha(input[0])) return Error::message("relative URL without a base");
  while (colon < input.size() && (is_alpha(input[colon]) || is_digit(input[colon]) || input[colon] == '+' ||
                                  input[colon] == '-' || input[colon] == '.')) {
    ++colon;
  }
  if (colon == input.size() || input[colon] != ':') return Error::message("relative URL without a base");

  WebUrl url;
  // Lowercased before the Parser is made, since the Parser reads is_special when it is
  // constructed.
  url.scheme = ascii_lower(std::string_view(input).substr(0, colon));
  Parser parser(url);
  ZELAN_RETURN_IF_ERROR(parser.after_scheme(std::string_view(input).substr(colon + 1)));
  return url;
}

}  // namespace zelan::transport
