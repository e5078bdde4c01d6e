// A TCP stream, plain or wrapped in TLS (OpenSSL), driven over a non-blocking
// socket.
//
// TLS always verifies the server: its chain against the default trust store
// (OpenSSL's default verify paths) and its certificate against the host name
// of the URL (a DNS name or an IP address literal); the host name is sent as
// SNI unless it is an IP literal. There is no way to turn verification off.
//
// Thread rules: one thread at a time (the connection's socket mutex).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "transport/io_deadline.h"
#include "transport/socket_platform.h"

namespace zelan::transport {

// The outcome of one non-blocking transfer.
struct StreamIo {
  enum class Kind : std::uint8_t {
    Done,       // `bytes` moved (> 0)
    WantRead,   // nothing possible until the socket is readable
    WantWrite,  // nothing possible until the socket is writable
    Closed,     // the peer ended the stream (TCP end of stream or TLS close_notify)
    Failed,     // `error` tells why
  };
  Kind kind = Kind::Failed;
  std::size_t bytes = 0;
  std::string error;
};

// A seam for the tests that fail each I/O step in turn: when a stream has
// one, every transfer goes through `transfer`, which may run the real one
// (`real`) and report its outcome, or report an outcome of its own instead;
// `waiting` hears of each wait for the stream's socket (see
// `Stream::note_wait`). Called under the stream's lock (`waiting`: on the
// waiting thread, without it); may be shared by several streams.
class StreamFaults {
 public:
  virtual ~StreamFaults() = default;
  virtual StreamIo transfer(bool writing, const std::function<StreamIo()>& real) = 0;
  virtual void waiting(bool sleeping) { (void)sleeping; }
};

class Stream {
 public:
  // A plain stream over a connected socket (switched to non-blocking mode).
  static Result<Stream> plain(Socket socket);
  // Runs the TLS client handshake with `host` as the name to verify (and as
  // SNI for DNS names). A handshake still unfinished at `deadline` fails
  // with the deadline's text.
  static Result<Stream> tls(Socket socket, const std::string& host, const IoDeadline& deadline);

  Stream(Stream&&) noexcept;
  Stream& operator=(Stream&&) noexcept;
  ~Stream();

  StreamIo read(char* data, std::size_t size);
  StreamIo write(const char* data, std::size_t size);

  // True when bytes received from the socket still wait inside the TLS
  // layer (a whole record not yet read, or the start of one): a reader that
  // got "not now" from a read that did not run for real must read again
  // before it waits for the socket. Always false for a plain stream.
  bool has_buffered_input() const;

  // True when the last read ran for real, got less from the socket than it
  // asked for, and left nothing inside the TLS layer: it took all the socket
  // held at that moment, so a reader may wait for the socket instead of
  // reading again to hear "not now".
  bool read_drained() const;

  // Tells the test seam, if any, that the caller is about to wait for the
  // socket: `sleeping` for a wait that may block, false for a look that
  // returns at once.
  void note_wait(bool sleeping) const {
    if (faults_) faults_->waiting(sleeping);
  }

  // Best-effort close_notify (TLS), then ends both directions of the TCP
  // connection. Later transfers report Closed or Failed.
  void close();

  const Socket& socket() const { return *socket_; }

  // Routes every later transfer through `faults` (nullptr: none).
  void set_faults(std::shared_ptr<StreamFaults> faults) { faults_ = std::move(faults); }

 private:
  struct Tls;
  Stream(std::unique_ptr<Socket> socket, std::unique_ptr<Tls> tls);
  std::unique_ptr<Socket> socket_;  // heap-held: the TLS session refers to it
  std::unique_ptr<Tls> tls_;        // destroyed before the socket
  std::shared_ptr<StreamFaults> faults_;
  bool plain_drained_ = false;  // read_drained() of a plain stream
  StreamIo raw_read(char* data, std::size_t size);
  StreamIo raw_write(const char* data, std::size_t size);
};

// Sets OpenSSL (linked into this library) up for the process without the
// exit handler it would otherwise register: OPENSSL_cleanup at exit would
// free what the connection threads, still running while the process exits,
// use (the rule of base/no_destructor.h). It decides only when it comes
// before any other use of OpenSSL: the addon calls it as it loads, and
// `Stream::tls` before each handshake. Any thread; later calls do nothing.
void init_tls_library();

}  // namespace zelan::transport
