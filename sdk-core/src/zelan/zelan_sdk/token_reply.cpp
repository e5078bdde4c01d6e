#include "zelan/zelan_sdk/token_reply.h"

#include <set>
#include <vector>

#include "base/json.h"
#include "zelan/models/wire_reader.h"

namespace zelan {
namespace wire {
template <>
struct WireRecord<SdkTokenStreaming> {
  static constexpr Field<SdkTokenStreaming> fields[] = {
      field<&SdkTokenStreaming::speed, read_opt_text>("speed"),
      field<&SdkTokenStreaming::normal, read_opt_text>("normal"),
  };
  static constexpr RecordSpec<SdkTokenStreaming> spec{"SdkTokenStreaming", fields};
};
}  // namespace wire

namespace {

struct Position {
  std::size_t line = 1;
  std::size_t column = 0;
};

Position position_at(std::string_view text, std::size_t offset) {
  Position p;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 0;
    } else {
      ++p.column;
    }
  }
  return p;
}

Error positioned(std::string message, std::string_view text, std::size_t offset) {
  const Position p = position_at(text, offset);
  return JsonError{std::move(message), p.line, p.column};
}

// Finds the first key repeated within one object of the two levels the reply
// reader looks at (the reply object and its "streaming" object). The text is
// already known to be well-formed JSON. Returns the key and the offset just
// after it.
std::optional<std::pair<std::string, std::size_t>> first_duplicate_key(std::string_view text) {
  struct Frame {
    bool is_object;
    bool watched;  // keys of this object are checked
    std::set<std::string> keys;
    std::string last_key;
    bool expect_key;
  };
  std::vector<Frame> stack;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t start = i;
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      if (!stack.empty() && stack.back().is_object && stack.back().expect_key) {
        auto key = parse_json(text.substr(start, i - start + 1));
        std::string k = key.ok() && key.value().is_string() ? key.value().get<std::string>() : std::string();
        Frame& f = stack.back();
        if (f.watched && !f.keys.insert(k).second) return std::make_pair(k, i + 1);
        f.last_key = std::move(k);
        f.expect_key = false;
      }
    } else if (c == '{' || c == '[') {
      const bool watched = c == '{' && (stack.empty() || (stack.size() == 1 && stack[0].is_object &&
                                                          stack[0].last_key == "streaming"));
      stack.push_back(Frame{c == '{', watched, {}, {}, c == '{'});
    } else if (c == '}' || c == ']') {
      if (!stack.empty()) stack.pop_back();
    } else if (c == ',') {
      if (!stack.empty() && stack.back().is_object) stack.back().expect_key = true;
    }
  }
  return std::nullopt;
}

}  // namespace

Result<SdkTokenResponse> read_sdk_token_response(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed.ok()) return std::move(parsed).error();
  if (auto dup = first_duplicate_key(text))
    return positioned("duplicate field `" + dup->first + "`", text, dup->second);

  const Json& value = parsed.value();
  const std::size_t end = text.find_last_not_of(" \t\r\n") + 1;
  auto fail = [&](const Error& e) { return positioned(wire::error_text(e), text, end); };
  if (!value.is_object())
    return fail(wire::invalid_type(value, "struct SdkTokenResponse"));

  SdkTokenResponse reply;
  bool has_token = false;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (it.key() == "token") {
      auto token = wire::read_text(it.value());
      if (!token.ok()) return fail(token.error());
      reply.token = std::move(token).value();
      has_token = true;
    } else if (it.key() == "plan") {
      auto plan = wire::read_opt_text(it.value());
      if (!plan.ok()) return fail(plan.error());
      reply.plan = std::move(plan).value();
    } else if (it.key() == "streaming") {
      auto streaming = wire::read_opt_record<SdkTokenStreaming>(it.value());
      if (!streaming.ok()) return fail(streaming.error());
      reply.streaming = std::move(streaming).value();
    }
  }
  if (!has_token) return fail(wire::missing_field("token"));
  return reply;
}

}  // namespace zelan
