/*
 * Encodes masked client frames and parses server frames incrementally. `encode_client_frame_into`
 * writes the frame header, the mask and the masked payload into a reused string. `close_payload`
 * builds a Close body. `MessageReader` buffers bytes given to `feed`, and each `next` returns one
 * step: a control frame, a whole data message rebuilt from its fragments, a violation, or a
 * default step when more bytes are needed. A message over the size limit is still read through,
 * but only its head and its total size are kept.
 */
#include "transport/ws_frame.h"

#include <algorithm>

#include <cstring>
#include <utility>

#include "transport/utf8_text.h"

namespace zelan::transport {
namespace {

// The control opcodes (Close 0x8, Ping 0x9, Pong 0xA) are exactly the known opcodes that have bit
// 0x8 set.
bool is_control(Opcode op) { return (static_cast<std::uint8_t>(op) & 0x8) != 0; }

bool is_known(std::uint8_t op) {
  return op <= 0x2 || (op >= 0x8 && op <= 0xA);
}

}  // namespace

void encode_client_frame_into(std::string& out, Opcode opcode, std::string_view payload,
                              const std::array<unsigned char, 4>& mask) {
  const std::uint64_t size = payload.size();
  // The length field takes 2 bytes up to 125, 4 bytes up to 65535 (marker 126 and a 16-bit
  // length), and 10 bytes beyond that (marker 127 and a 64-bit length). For example, 200 bytes of
  // payload give a 4-byte header.
  const std::size_t header = size < 126 ? 2 : size <= 0xFFFF ? 4 : 10;
  out.resize(header + 4 + payload.size());
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  p[0] = static_cast<unsigned char>(0x80 | static_cast<std::uint8_t>(opcode));
  if (size < 126) {
    // The high bit of the second byte marks the frame as masked, which every client frame carries.
    p[1] = static_cast<unsigned char>(0x80 | size);
  } else if (size <= 0xFFFF) {
    p[1] = 0x80 | 126;
    p[2] = static_cast<unsigned char>(size >> 8);
    p[3] = static_cast<unsigned char>(size & 0xFF);
  } else {
    p[1] = 0x80 | 127;
    // Writes the 64-bit length most significant byte first.
    for (int i = 0; i < 8; ++i) p[2 + i] = static_cast<unsigned char>((size >> (56 - 8 * i)) & 0xFF);
  }
  std::memcpy(p + header, mask.data(), 4);
  unsigned char* dst = p + header + 4;
  const auto* src = reinterpret_cast<const unsigned char*>(payload.data());
  const std::size_t n = payload.size();
  // Eight bytes at a time: the mask repeated twice, in memory order, so the
  // result is the same on any byte order.
  unsigned char mask8_bytes[8];
  for (int i = 0; i < 8; ++i) mask8_bytes[i] = mask[static_cast<std::size_t>(i) % 4];
  std::uint64_t mask8;
  std::memcpy(&mask8, mask8_bytes, 8);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, src + i, 8);
    word ^= mask8;
    std::memcpy(dst + i, &word, 8);
  }
  // After the word loop, i is a multiple of 8, so i % 4 continues the mask phase. For example,
  // with n = 11, bytes 8 to 10 use mask[0] to mask[2].
  for (; i < n; ++i) dst[i] = static_cast<unsigned char>(src[i] ^ mask[i % 4]);
}

std::string encode_client_frame(Opcode opcode, std::string_view payload,
                                const std::array<unsigned char, 4>& mask) {
  std::string frame;
  encode_client_frame_into(frame, opcode, payload, mask);
  return frame;
}

std::string close_payload(std::optional<std::uint16_t> code, std::string_view reason) {
  std::string payload;
  // Without a code, the body is empty and any reason is dropped.
  if (!code) return payload;
  payload.push_back(static_cast<char>(*code >> 8));
  payload.push_back(static_cast<char>(*code & 0xFF));
  payload.append(reason);
  return payload;
}

bool is_sendable_close_code(std::uint16_t code) {
  // Codes 1004 to 1006, 1015, and any code outside these ranges are refused.
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) ||
         (code >= 3000 && code <= 4999);
}

void MessageReader::feed(const char* data, std::size_t size) {
  // The consumed prefix is dropped only once it is at least half the buffer, which keeps erasing
  // cheap. For example, with 100 bytes buffered and an offset of 60, the first 60 bytes are erased
  // before the append.
  if (offset_ > 0 && offset_ >= buffer_.size() / 2) {
    buffer_.erase(0, offset_);
    offset_ = 0;
  }
  buffer_.append(data, size);
}

// The step's payload holds only the kept head; `oversized_size` carries the whole size.
ReadStep MessageReader::finish_oversized() {
  ReadStep step;
  step.kind = ReadStep::Kind::Message;
  step.message.opcode = message_opcode_;
  step.message.payload = std::move(message_);
  step.message.oversized_size = oversized_size_;
  message_.clear();
  in_message_ = false;
  oversized_ = false;
  oversized_size_ = 0;
  return step;
}

ReadStep MessageReader::fail(std::uint16_t code, std::string text) {
  // The failure is sticky: every later `next` returns this same violation.
  failed_ = true;
  violation_ = WsViolation{code, std::move(text)};
  ReadStep step;
  step.kind = ReadStep::Kind::Violation;
  step.violation = violation_;
  return step;
}

ReadStep MessageReader::next() {
  for (;;) {
    if (failed_) {
      ReadStep step;
      step.kind = ReadStep::Kind::Violation;
      step.violation = violation_;
      return step;
    }
    // `frame_left_` is non-zero only while an oversized message's frame is being skipped.
    if (frame_left_ > 0) {
      // A frame of an oversized message: its head kept, the rest dropped as
      // it comes.
      const std::size_t take =
          static_cast<std::size_t>(std::min<std::uint64_t>(frame_left_, buffer_.size() - offset_));
      if (message_.size() < kOversizedHead)
        message_.append(buffer_, offset_, std::min(take, kOversizedHead - message_.size()));
      offset_ += take;
      frame_left_ -= take;
      oversized_size_ += take;
      if (frame_left_ > 0) return {};
      // A non-final frame ends here, so the loop goes on to parse the next frame's header.
      if (!frame_fin_) continue;
      return finish_oversized();
    }
    const std::size_t available = buffer_.size() - offset_;
    const auto* p = reinterpret_cast<const unsigned char*>(buffer_.data() + offset_);
    // Nothing is consumed until a whole header, and for data within the limit the whole payload,
    // is buffered. A short read therefore makes the next call parse the same header again.
    if (available < 2) return {};
    const bool fin = (p[0] & 0x80) != 0;
    const std::uint8_t raw_opcode = p[0] & 0x0F;
    if ((p[0] & 0x70) != 0) return fail(kCloseProtocolError, "Reserved bits are non-zero");
    if (!is_known(raw_opcode)) return fail(kCloseProtocolError, "Unknown opcode " + std::to_string(raw_opcode));
    if ((p[1] & 0x80) != 0) return fail(kCloseProtocolError, "Received a masked frame from server");
    const auto opcode = static_cast<Opcode>(raw_opcode);

    std::size_t header = 2;
    std::uint64_t length = p[1] & 0x7F;
    if (length == 126) {
      if (available < 4) return {};
      length = (std::uint64_t{p[2]} << 8) | p[3];
      header = 4;
    } else if (length == 127) {
      if (available < 10) return {};
      length = 0;
      for (int i = 0; i < 8; ++i) length = (length << 8) | p[2 + i];
      header = 10;
      // A length with the top bit set is refused.
      if ((length >> 63) != 0) return fail(kCloseProtocolError, "Invalid frame length");
    }
    // Control frames are accepted between the fragments of a data message; they leave
    // `in_message_` untouched.
    if (is_control(opcode)) {
      if (!fin) return fail(kCloseProtocolError, "Fragmented control frame");
      if (length > 125) return fail(kCloseProtocolError, "Control frame too big");
    } else {
      if (opcode == Opcode::Continuation && !in_message_) {
        return fail(kCloseProtocolError, "Continue frame but nothing to continue");
      }
      if (opcode != Opcode::Continuation && in_message_) {
        return fail(kCloseProtocolError, "Received a new data frame while waiting for a continuation");
      }
      // Counts the bytes of the current message received so far: 0 for a new message, the running
      // total when oversized, and otherwise the reassembled bytes.
      const std::uint64_t so_far = !in_message_ ? 0 : oversized_ ? oversized_size_ : message_.size();
      // Once `oversized_` is set, every later frame of the message takes this path, whatever its
      // length.
      if (oversized_ || so_far + length > kMaxMessagePayload) {
        // Over the limit: from here on the message is read through and
        // dropped (what was kept of it so far is cut to its head).
        if (!in_message_) {
          in_message_ = true;
          message_opcode_ = opcode;
          message_.clear();
        }
        if (!oversized_) {
          oversized_ = true;
          oversized_size_ = so_far;
          if (message_.size() > kOversizedHead) message_.resize(kOversizedHead);
          message_.shrink_to_fit();
        }
        offset_ += header;
        frame_left_ = length;
        frame_fin_ = fin;
        // A zero-length final frame finishes the oversized message at once; a zero-length
        // non-final frame waits for the next one.
        if (length > 0) continue;
        if (!fin) continue;
        return finish_oversized();
      }
    }
    if (available - header < length) return {};
    std::string_view payload(buffer_.data() + offset_ + header, static_cast<std::size_t>(length));
    offset_ += header + static_cast<std::size_t>(length);

    ReadStep step;
    step.kind = ReadStep::Kind::Message;
    if (is_control(opcode)) {
      step.message.opcode = opcode;
      if (opcode != Opcode::Close) {
        step.message.payload = std::string(payload);
        return step;
      }
      // A 1-byte body is invalid. An empty body is allowed and leaves the close code unset.
      if (payload.size() == 1) return fail(kCloseProtocolError, "Invalid close frame: 1-byte payload");
      if (payload.size() >= 2) {
        auto code = static_cast<std::uint16_t>((static_cast<unsigned char>(payload[0]) << 8) |
                                               static_cast<unsigned char>(payload[1]));
        std::string_view reason = payload.substr(2);
        if (!is_valid_utf8(reason)) return fail(kCloseInvalidPayload, "Invalid UTF-8 in close reason");
        step.message.close.code = code;
        step.message.close.reason = std::string(reason);
      }
      return step;
    }
    if (opcode != Opcode::Continuation) {
      in_message_ = true;
      message_opcode_ = opcode;
      message_.clear();
    }
    message_.append(payload);
    if (!fin) continue;
    in_message_ = false;
    // Only a finished Text message is checked for UTF-8; Binary payloads pass unchecked.
    if (message_opcode_ == Opcode::Text && !is_valid_utf8(message_)) {
      return fail(kCloseInvalidPayload, "Invalid UTF-8 in text message");
    }
    step.message.opcode = message_opcode_;
    step.message.payload = std::move(message_);
    message_.clear();
    return step;
  }
}

}  // namespace zelan::transport
