// RFC 6455 framing for the client side: writing masked frames and reading the
// server's frames into whole messages.
//
// Size limit (so that a hostile or broken peer cannot exhaust memory): a
// message, whole or in fragments, holds at most 64 MiB. A data message over
// it is read through and dropped as it arrives, never held whole: the reader
// keeps its first `kOversizedHead` bytes (where a reply's header names its
// call) and delivers those with the message's size, so that the connection
// lives on and the one call it answers fails.
//
// Thread rules: plain values; a MessageReader is used by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelan::transport {

enum class Opcode : std::uint8_t {
  Continuation = 0x0,
  Text = 0x1,
  Binary = 0x2,
  Close = 0x8,
  Ping = 0x9,
  Pong = 0xA,
};

inline constexpr std::size_t kMaxMessagePayload = 64u << 20;  // 64 MiB, a frame's as well
// The bytes kept of a message over the limit.
inline constexpr std::size_t kOversizedHead = 4096;

// Close status codes the reader sends back when it refuses the peer's data.
inline constexpr std::uint16_t kCloseProtocolError = 1002;
inline constexpr std::uint16_t kCloseInvalidPayload = 1007;
inline constexpr std::uint16_t kCloseTooBig = 1009;

// One whole frame with FIN set, masked with `mask` (a client's frames always
// are). Control frames must carry at most 125 bytes (the caller's duty).
std::string encode_client_frame(Opcode opcode, std::string_view payload,
                                const std::array<unsigned char, 4>& mask);
// The same frame written over `out` (its old content is dropped; its
// capacity is kept, so a buffer reused frame after frame stops allocating).
void encode_client_frame_into(std::string& out, Opcode opcode, std::string_view payload,
                              const std::array<unsigned char, 4>& mask);

// The payload of a Close frame: empty without a code, else the code in
// network order followed by the reason.
std::string close_payload(std::optional<std::uint16_t> code, std::string_view reason);

// True for a status code that a peer may send in a Close frame.
bool is_sendable_close_code(std::uint16_t code);

// A Close frame read from the peer.
struct CloseFrame {
  std::optional<std::uint16_t> code;
  std::string reason;
};

// One message as the reader delivers it: a whole Text or Binary message, or a
// control frame (Ping, Pong, Close).
struct WsMessage {
  Opcode opcode = Opcode::Text;
  std::string payload;       // Text, Binary, Ping, Pong; the head of an oversized one
  CloseFrame close;          // Close
  // A Text or Binary message over kMaxMessagePayload: its whole size (the
  // payload holds its first kOversizedHead bytes, unchecked). 0 otherwise.
  std::uint64_t oversized_size = 0;
};

// A refusal of the peer's data: the Close code to answer with and the reason.
struct WsViolation {
  std::uint16_t close_code = kCloseProtocolError;
  std::string text;
};

// What `MessageReader::next` found.
struct ReadStep {
  enum class Kind : std::uint8_t { NeedMore, Message, Violation };
  Kind kind = Kind::NeedMore;
  WsMessage message;
  WsViolation violation;
};

// Reads the server's frames from the bytes fed to it. Frames must be
// unmasked, use no reserved bits or opcodes, and respect the fragmentation
// and control-frame rules; Text messages must be UTF-8. After a violation
// the reader stays failed.
class MessageReader {
 public:
  void feed(const char* data, std::size_t size);
  ReadStep next();
  std::size_t buffered() const { return buffer_.size() - offset_; }

 private:
  ReadStep fail(std::uint16_t code, std::string text);
  ReadStep finish_oversized();
  std::string buffer_;
  std::size_t offset_ = 0;
  bool in_message_ = false;
  Opcode message_opcode_ = Opcode::Text;
  std::string message_;
  // A message over the limit being read through: its size so far, the
  // payload bytes of the current frame still to come, and that frame's FIN.
  bool oversized_ = false;
  std::uint64_t oversized_size_ = 0;
  std::uint64_t frame_left_ = 0;
  bool frame_fin_ = false;
  bool failed_ = false;
  WsViolation violation_;
};

}  // namespace zelan::transport
