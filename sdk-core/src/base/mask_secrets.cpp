// Masking of credentials in texts bound for the log.
//
// Works on the text, not on a parsed value, so that it also covers frames of
// two JSON values, JSON carried inside JSON strings (quotes escaped) and the
// printed forms of records (`auin: "x"`, `auin: Some("x")`). A key counts when
// it stands alone as a word or in quotes and is followed by ":" or "=".
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/log_format.h"

namespace zelan::log {
namespace {

using Range = std::pair<std::size_t, std::size_t>;  // [begin, end) replaced by ***

bool is_word(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_spaces(std::string_view s, std::size_t i) {
  while (i < s.size() && is_space(s[i])) ++i;
  return i;
}

// Skips a closing quote after a key: `"` or `\"`.
std::size_t skip_quote(std::string_view s, std::size_t i) {
  if (i < s.size() && s[i] == '"') return i + 1;
  if (i + 1 < s.size() && s[i] == '\\' && s[i + 1] == '"') return i + 2;
  return i;
}

// If a key `key` stands at `at`, the index of its value (after ":" or "=",
// blanks and a "Some("); npos otherwise.
std::size_t value_after_key(std::string_view s, std::size_t at, std::string_view key) {
  if (at > 0 && is_word(s[at - 1])) return std::string_view::npos;
  std::size_t i = at + key.size();
  if (i < s.size() && is_word(s[i])) return std::string_view::npos;
  i = skip_spaces(s, skip_quote(s, i));
  if (i >= s.size() || (s[i] != ':' && s[i] != '=')) return std::string_view::npos;
  i = skip_spaces(s, i + 1);
  if (s.substr(i, 5) == "Some(") i = skip_spaces(s, i + 5);
  return i;
}

// The range of the value text starting at `i`: the inside of a quoted text
// (plain or with escaped quotes), or a bare token.
std::optional<Range> value_range(std::string_view s, std::size_t i) {
  if (i >= s.size()) return std::nullopt;
  if (s[i] == '"') {
    std::size_t j = i + 1;
    while (j < s.size() && s[j] != '"') j += s[j] == '\\' ? 2 : 1;
    return Range{i + 1, std::min(j, s.size())};
  }
  if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '"') {
    // JSON inside a JSON string: decode one level of escapes while looking
    // for the inner closing quote.
    const std::size_t begin = i + 2;
    std::size_t j = begin;
    bool inner_escape = false;
    while (j < s.size()) {
      const bool escaped = s[j] == '\\' && j + 1 < s.size();
      const char c = escaped ? s[j + 1] : s[j];
      if (c == '"' && escaped && !inner_escape) break;
      inner_escape = c == '\\' && !inner_escape;
      j += escaped ? 2 : 1;
    }
    return Range{begin, std::min(j, s.size())};
  }
  std::size_t j = i;
  while (j < s.size() && !is_space(s[j]) && s[j] != ',' && s[j] != '}' && s[j] != ']' &&
         s[j] != ')') {
    ++j;
  }
  const std::string_view token = s.substr(i, j - i);
  if (token.empty() || token == "null" || token == "None") return std::nullopt;
  return Range{i, j};
}

// The end of the object whose "{" is at `open` (one past its "}"), or the
// end of the text when it never closes.
std::size_t object_end(std::string_view s, std::size_t open) {
  int depth = 0;
  bool in_text = false;
  for (std::size_t i = open; i < s.size(); ++i) {
    const char c = s[i];
    if (in_text) {
      if (c == '\\') ++i;
      else if (c == '"') in_text = false;
    } else if (c == '"') {
      in_text = true;
    } else if (c == '\\') {
      ++i;  // an escaped quote of embedded JSON does not open a text
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return i + 1;
    }
  }
  return s.size();
}

// The next place of `key` at or after `from`, found again only when the
// last one found lies before `from`: over a whole text each key is searched
// for once.
struct KeyFinder {
  std::string_view key;
  std::size_t at = 0;
  bool searched = false;

  std::size_t next(std::string_view s, std::size_t from) {
    if (!searched || (at != std::string_view::npos && at < from)) {
      at = s.find(key, from);
      searched = true;
    }
    return at;
  }
};

}  // namespace

// One pass from left to right. Each step goes to the nearest key: a value
// that is masked is skipped whole (keys inside it are hidden with it), and
// the extent of an "XPSAUTHN" object is measured only when it starts past
// the objects measured so far, so no byte is scanned more than a few times.
bool mask_secrets_into(std::string_view text, std::string& out) {
  KeyFinder auin{"auin"};
  KeyFinder auth{"auth"};
  KeyFinder xps{"XPSAUTHN"};
  // The "XPSAUTHN" objects ahead of or around the scan, in text order,
  // disjoint: [begin, end); those before `first_object` are behind it. (A
  // vector: a text without such an object, nearly every one, allocates
  // nothing.)
  std::vector<Range> objects;
  std::size_t first_object = 0;
  bool masked = false;
  std::size_t copied = 0;  // text before this is in `out`
  std::size_t i = 0;
  for (;;) {
    const std::size_t at_auin = auin.next(text, i);
    const std::size_t at_auth = auth.next(text, i);
    const std::size_t at_xps = xps.next(text, i);
    const std::size_t at = std::min({at_auin, at_auth, at_xps});
    if (at == std::string_view::npos) break;
    i = at + 1;
    if (at == at_xps) {
      std::size_t v = value_after_key(text, at, "XPSAUTHN");
      if (v == std::string_view::npos) continue;
      // A printed record may name its type before the brace.
      while (v < text.size() && (is_word(text[v]) || is_space(text[v]))) ++v;
      if (v >= text.size() || text[v] != '{') continue;
      if (first_object < objects.size() && v < objects.back().second) continue;  // nested: already covered
      objects.emplace_back(v, object_end(text, v));
      continue;
    }
    std::string_view key = "auin";
    if (at == at_auth) {
      while (first_object < objects.size() && objects[first_object].second <= at) ++first_object;
      if (first_object == objects.size() || objects[first_object].first > at) continue;
      key = "auth";
    }
    const std::size_t v = value_after_key(text, at, key);
    if (v == std::string_view::npos) continue;
    const auto range = value_range(text, v);
    if (!range) continue;
    if (!masked) out.reserve(out.size() + text.size());
    masked = true;
    out.append(text.substr(copied, range->first - copied));
    out += "***";
    copied = range->second;
    i = std::max(i, range->second);
  }
  if (!masked) return false;
  out.append(text.substr(std::min(copied, text.size())));
  return true;
}

std::string mask_secrets(std::string_view text) {
  std::string out;
  if (!mask_secrets_into(text, out)) return std::string(text);
  return out;
}

}  // namespace zelan::log
