// The pure part of the bench gateway (bench/gateway/fast_gateway.cpp):
// WebSocket frame boundaries, finding a request's operation and identifier,
// and answering an order from a reply template with the identifier put in.
//
// Nothing is parsed beyond what is named here: a gateway text is its header
// object (flat, no nested object, so it ends at its first '}') directly
// followed by its body; a header member is found as `"key":"` and its value
// runs to the next '"' (a value with an escape is not taken: such a request
// goes on to the real gateway, which reads it properly).
//
// Header-only, standard library only (the bench's programs link nothing of
// the SDK). Every function is pure and may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelan_bench {

// ---------------------------------------------------------------- frames

// The largest payload the bench gateway takes in one frame.
inline constexpr std::uint64_t kMaxPayload = 64u << 20;

struct FrameView {
  std::size_t header_size = 0;  // bytes before the payload (mask key included)
  std::size_t payload_size = 0;
  std::uint8_t opcode = 0;
  bool fin = false;
  bool masked = false;
  std::uint8_t mask[4] = {0, 0, 0, 0};
  std::size_t size() const { return header_size + payload_size; }
};

enum class FrameRead { Whole, Partial, TooLarge };

// Reads the frame at the start of `bytes`: Whole (`out` set), Partial (more
// bytes are needed) or TooLarge (a payload above kMaxPayload).
inline FrameRead read_frame(std::string_view bytes, FrameView& out) {
  if (bytes.size() < 2) return FrameRead::Partial;
  const auto b0 = static_cast<std::uint8_t>(bytes[0]);
  const auto b1 = static_cast<std::uint8_t>(bytes[1]);
  std::size_t header = 2;
  std::uint64_t length = b1 & 0x7F;
  if (length == 126) header = 4;
  if (length == 127) header = 10;
  const bool masked = (b1 & 0x80) != 0;
  if (bytes.size() < header + (masked ? 4 : 0)) return FrameRead::Partial;
  if (length >= 126) {
    length = 0;
    for (std::size_t i = 2; i < header; ++i) length = (length << 8) | static_cast<std::uint8_t>(bytes[i]);
  }
  if (length > kMaxPayload) return FrameRead::TooLarge;
  FrameView f;
  f.opcode = b0 & 0x0F;
  f.fin = (b0 & 0x80) != 0;
  f.masked = masked;
  if (masked) {
    for (int i = 0; i < 4; ++i) f.mask[i] = static_cast<std::uint8_t>(bytes[header + i]);
    header += 4;
  }
  f.header_size = header;
  f.payload_size = static_cast<std::size_t>(length);
  if (bytes.size() < f.size()) return FrameRead::Partial;
  out = f;
  return FrameRead::Whole;
}

// The payload of a whole frame at the start of `bytes`, unmasked.
inline std::string payload_of(std::string_view bytes, const FrameView& f) {
  std::string out(bytes.substr(f.header_size, f.payload_size));
  if (f.masked) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ f.mask[i & 3]);
  }
  return out;
}

// Appends the header of an unmasked (server) frame: FIN, `opcode`, `length`.
inline void append_frame_header(std::string& out, std::uint8_t opcode, std::size_t length) {
  out += static_cast<char>(0x80 | opcode);
  if (length < 126) {
    out += static_cast<char>(length);
  } else if (length <= 0xFFFF) {
    out += static_cast<char>(126);
    out += static_cast<char>((length >> 8) & 0xFF);
    out += static_cast<char>(length & 0xFF);
  } else {
    out += static_cast<char>(127);
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((static_cast<std::uint64_t>(length) >> shift) & 0xFF);
  }
}

// ---------------------------------------------------------------- texts

// The header of a gateway text: up to and including its first '}' (empty
// when there is none).
inline std::string_view header_of(std::string_view text) {
  const std::size_t end = text.find('}');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Where the string value of header member `key` starts in `text`, and its
// length; nullopt when the header has no such string member or its value
// holds an escape.
struct Span {
  std::size_t at = 0;
  std::size_t size = 0;
};
inline std::optional<Span> header_string(std::string_view text, std::string_view key) {
  const std::string_view header = header_of(text);
  std::string needle;
  needle.reserve(key.size() + 4);
  needle += '"';
  needle += key;
  needle += "\":\"";
  const std::size_t found = header.find(needle);
  if (found == std::string_view::npos) return std::nullopt;
  const std::size_t start = found + needle.size();
  const std::size_t end = header.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view value = header.substr(start, end - start);
  if (value.find('\\') != std::string_view::npos) return std::nullopt;
  return Span{start, end - start};
}

inline std::optional<std::string_view> header_value(std::string_view text, std::string_view key) {
  const auto span = header_string(text, key);
  if (!span) return std::nullopt;
  return text.substr(span->at, span->size);
}

// A reply whose request identifier is to be put in: text = before + id + after.
struct ReplyTemplate {
  std::string before;
  std::string after;
};

// The template of `reply` (a gateway text whose header carries the
// identifier `id`); nullopt when its header does not carry it.
inline std::optional<ReplyTemplate> make_template(std::string_view reply, std::string_view id) {
  const auto span = header_string(reply, "_requestID");
  if (!span || reply.substr(span->at, span->size) != id) return std::nullopt;
  return ReplyTemplate{std::string(reply.substr(0, span->at)), std::string(reply.substr(span->at + span->size))};
}

// Appends the whole server frame that answers request `id` from `t`.
inline void append_reply_frame(std::string& out, const ReplyTemplate& t, std::string_view id) {
  append_frame_header(out, 0x1, t.before.size() + id.size() + t.after.size());
  out += t.before;
  out += id;
  out += t.after;
}

}  // namespace zelan_bench
