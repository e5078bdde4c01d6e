/*
 * Decodes a chunked body with a state machine, so feed can be given pieces split anywhere. The
 * digit count, the chunk size or what is left of it, and the line lengths all stay in members
 * between calls. States run Size, SizeLine, SizeLf, Data, DataCr, DataLf and back to Size. After a
 * zero size they alternate Trailer and TrailerLf until an empty line gives Done.
 */
#include "transport/chunked_body.h"

#include <algorithm>

namespace zelan::transport {
namespace {

// Sixteen hex digits fill 64 bits, so size_ * 16 + digit cannot overflow.
constexpr unsigned kMaxSizeDigits = 16;       // 64 bits: no overflow while reading
constexpr std::size_t kMaxLineLength = 8192;  // size line with extensions, trailer line

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Setting Failed makes every later feed fail too.
Status ChunkedDecoder::fail(const char* text) {
  state_ = State::Failed;
  return Error::message(text);
}

Status ChunkedDecoder::feed(std::string_view bytes) {
  constexpr const char* kMalformed = "malformed chunked body";
  while (!bytes.empty()) {
    const char c = bytes.front();
    switch (state_) {
      case State::Size: {
        const int digit = hex_value(c);
        if (digit < 0) {
          if (digits_ == 0) return fail(kMalformed);
          state_ = State::SizeLine;
          continue;  // the same byte, read as part of the line
        }
        // Example: '1f' gives 1, then 1 * 16 + 15 = 31.
        if (++digits_ > kMaxSizeDigits) return fail(kMalformed);
        size_ = size_ * 16 + static_cast<unsigned>(digit);
        ++line_length_;
        bytes.remove_prefix(1);
        break;
      }
      case State::SizeLine:
        // After the digits: optional whitespace and extensions, then CRLF.
        if (c == '\r') {
          state_ = State::SizeLf;
        } else if (c == '\n' || (line_length_ == digits_ && c != ';' && c != ' ' && c != '\t')) {
          // Refuses a bare LF, or a first byte after the digits other than ';', space or tab, as
          // in '1fx'.
          return fail(kMalformed);
        } else if (++line_length_ > kMaxLineLength) {
          return fail(kMalformed);
        }
        bytes.remove_prefix(1);
        break;
      case State::SizeLf:
        if (c != '\n') return fail(kMalformed);
        bytes.remove_prefix(1);
        // A zero size is the last chunk: no data or CRLF follows it, only the trailer section.
        if (size_ == 0) {
          state_ = State::Trailer;
          line_length_ = 0;
          line_empty_ = true;
          break;
        }
        // Compared with what is left, never added to what is held.
        if (size_ > max_body_ - body_.size()) return fail("answer too large");
        // body_ never grows past max_body_, so the subtraction above cannot wrap. With a limit of
        // 100 and 90 bytes held, a chunk of 11 is refused because 11 > 10.
        state_ = State::Data;
        break;
      case State::Data: {
        // A chunk may span many feeds. size_ counts down what is still missing and is zero again
        // by the next Size state, so it needs no reset there.
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size_, bytes.size()));
        body_.append(bytes.data(), take);
        bytes.remove_prefix(take);
        size_ -= take;
        if (size_ == 0) state_ = State::DataCr;
        break;
      }
      case State::DataCr:
        if (c != '\r') return fail(kMalformed);
        state_ = State::DataLf;
        bytes.remove_prefix(1);
        break;
      case State::DataLf:
        if (c != '\n') return fail(kMalformed);
        state_ = State::Size;
        digits_ = 0;
        line_length_ = 0;
        bytes.remove_prefix(1);
        break;
      case State::Trailer:
        // Trailer fields up to an empty line; their content is not used.
        if (c == '\r') {
          state_ = State::TrailerLf;
        } else if (c == '\n' || ++line_length_ > kMaxLineLength) {
          return fail(kMalformed);
        } else {
          line_empty_ = false;
        }
        bytes.remove_prefix(1);
        break;
      case State::TrailerLf:
        if (c != '\n') return fail(kMalformed);
        bytes.remove_prefix(1);
        // '0\r\n\r\n' reaches here with an empty line and ends the body.
        if (line_empty_) {
          state_ = State::Done;
        } else {
          state_ = State::Trailer;
          line_length_ = 0;
          line_empty_ = true;
        }
        break;
      case State::Done:
        return {};
      case State::Failed:
        return Error::message(kMalformed);
    }
  }
  return {};
}

Result<std::string> decode_chunked(std::string_view bytes, std::size_t max_body) {
  ChunkedDecoder decoder(max_body);
  ZELAN_RETURN_IF_ERROR(decoder.feed(bytes));
  // Input that stops before the empty line after the last chunk is refused here.
  if (!decoder.complete()) return Error::message("malformed chunked body");
  return std::move(decoder.body());
}

}  // namespace zelan::transport
