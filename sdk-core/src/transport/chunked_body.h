// The decoder of an HTTP/1.1 chunked body (RFC 9112 section 7.1).
//
// It is fed the bytes after the answer's head in pieces as they arrive and
// keeps only the decoded body: no chunk size is ever added to anything, a
// size has at most 16 hex digits, and a chunk that would take the body past
// its limit is refused before any of it is stored. Chunk extensions and
// trailer fields are skipped (each line at most 8 KiB).
//
// Thread rules: one thread at a time per decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace zelan::transport {

class ChunkedDecoder {
 public:
  explicit ChunkedDecoder(std::size_t max_body) : max_body_(max_body) {}

  // Decodes `bytes`. An error is final ("malformed chunked body" or
  // "answer too large"). Bytes after the end of the body are ignored.
  Status feed(std::string_view bytes);

  // True once the last chunk and the trailer section have been read.
  bool complete() const { return state_ == State::Done; }
  std::string& body() { return body_; }

 private:
  enum class State : std::uint8_t { Size, SizeLine, SizeLf, Data, DataCr, DataLf, Trailer, TrailerLf, Done, Failed };
  Status fail(const char* text);

  const std::size_t max_body_;
  State state_ = State::Size;
  std::uint64_t size_ = 0;      // of the chunk being read; then what is left of it
  unsigned digits_ = 0;         // of the size being read
  std::size_t line_length_ = 0; // of the size line or trailer line being read
  bool line_empty_ = true;      // the trailer line read so far is empty
  std::string body_;
};

// The whole of a chunked body at once: the decoded body, or an error when it
// is malformed, incomplete or larger than `max_body`.
Result<std::string> decode_chunked(std::string_view bytes, std::size_t max_body);

}  // namespace zelan::transport
