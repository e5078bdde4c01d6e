// Blocking transfers over a non-blocking Stream, each bounded by an
// IoDeadline: the write loop of handshakes, requests and frames, and the
// reading of an HTTP answer head.
//
// Thread rules: one thread at a time per stream (the caller's lock).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
#include "transport/io_deadline.h"
#include "transport/tls_stream.h"

namespace zelan::transport {

// Writes all of `data`, waiting out a full socket within `deadline`. Fails
// with "Trying to work with closed connection" when the peer has ended the
// stream, with the deadline's text when it passes, or with the I/O error.
Status write_all(Stream& stream, std::string_view data, const IoDeadline& deadline);

// Reads more bytes onto `bytes`, waiting within `deadline`. Returns the
// number appended; 0 means the peer ended the stream.
Result<std::size_t> read_some(Stream& stream, std::string& bytes, const IoDeadline& deadline);

struct HeadAndRest {
  std::string head;  // up to and including the blank line
  std::string rest;  // the bytes read after it
};

// Reads until the blank line that ends an HTTP head. A head larger than
// kMaxHttpHead, a stream that ends first ("{closed_text}") and the deadline
// fail.
Result<HeadAndRest> read_http_head(Stream& stream, const IoDeadline& deadline,
                                   std::string_view closed_text);

}  // namespace zelan::transport
