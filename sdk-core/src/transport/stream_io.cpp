/*
 * Moves whole buffers over a non-blocking Stream by calling its read or write again and again.
 * Each "not now" answer becomes a bounded wait on the socket, so every loop ends when the transfer
 * is done, the stream ends or fails, or the one IoDeadline passes. read_http_head builds on
 * read_some, and each wait goes through wait_within.
 */
#include "transport/stream_io.h"

#include "transport/http_head.h"

namespace zelan::transport {
namespace {

// The stream's own answer picks the direction, so a TLS write that needs incoming records waits
// for readability.
WaitFor wait_for(StreamIo::Kind kind) {
  return kind == StreamIo::Kind::WantRead ? WaitFor::Read : WaitFor::Write;
}

}  // namespace

// An empty `data` returns success without touching the stream; a partial write only shortens
// `data` and loops.
Status write_all(Stream& stream, std::string_view data, const IoDeadline& deadline) {
  while (!data.empty()) {
    StreamIo io = stream.write(data.data(), data.size());
    switch (io.kind) {
      case StreamIo::Kind::Done:
        data.remove_prefix(io.bytes);
        break;
      case StreamIo::Kind::WantRead:
      case StreamIo::Kind::WantWrite:
        ZELAN_RETURN_IF_ERROR(wait_within(stream.socket(), wait_for(io.kind), deadline));
        break;
      case StreamIo::Kind::Closed:
        return Error::message("Trying to work with closed connection");
      case StreamIo::Kind::Failed:
        return Error::message("IO error: " + io.error);
    }
  }
  return {};
}

Result<std::size_t> read_some(Stream& stream, std::string& bytes, const IoDeadline& deadline) {
  // Returns after the first successful receive, so one call appends at most 16384 bytes.
  char buffer[16384];
  for (;;) {
    StreamIo io = stream.read(buffer, sizeof buffer);
    switch (io.kind) {
      case StreamIo::Kind::Done:
        bytes.append(buffer, io.bytes);
        return io.bytes;
      case StreamIo::Kind::WantRead:
      case StreamIo::Kind::WantWrite:
        ZELAN_RETURN_IF_ERROR(wait_within(stream.socket(), wait_for(io.kind), deadline));
        break;
      case StreamIo::Kind::Closed:
        return std::size_t{0};
      case StreamIo::Kind::Failed:
        return Error::message("IO error: " + io.error);
    }
  }
}

Result<HeadAndRest> read_http_head(Stream& stream, const IoDeadline& deadline,
                                   std::string_view closed_text) {
  std::string bytes;
  for (;;) {
    // The head's end is looked for before the size is checked, so bytes that already hold a
    // complete head are returned whatever their size.
    if (auto end = find_head_end(bytes)) return HeadAndRest{bytes.substr(0, *end), bytes.substr(*end)};
    if (bytes.size() > kMaxHttpHead) return Error::message("HTTP error: the answer's head is too large");
    // A zero-byte result means the peer ended the stream before the blank line.
    ZELAN_ASSIGN_OR_RETURN(std::size_t got, read_some(stream, bytes, deadline));
    if (got == 0) return Error::message(std::string(closed_text));
  }
}

}  // namespace zelan::transport
