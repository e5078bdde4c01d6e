#include "transport/tls_stream.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace zelan::transport {
namespace {

// OpenSSL's read buffer when it reads ahead: several full records.
constexpr std::size_t kTlsReadBuffer = 64 * 1024;

// What a TLS session's BIO transfers over, and whether the BIO's last
// receive got less than it asked for (it then took all the socket held).
struct SocketLink {
  Socket* socket = nullptr;
  bool drained = false;
};

struct SslCtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using SslCtxPtr = std::unique_ptr<SSL_CTX, SslCtxFree>;
using SslPtr = std::unique_ptr<SSL, SslFree>;

// The calling thread's OpenSSL error queue as one text (and cleared).
std::string take_ssl_errors(std::string_view fallback) {
  std::string text;
  while (unsigned long code = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text.empty() ? std::string(fallback) : text;
}

bool is_ip_literal(const std::string& host) {
  // An IPv4 dotted quad or anything with ':' (IPv6); X509_VERIFY_PARAM_set1_ip_asc
  // refuses what is neither, so this only picks the kind of check.
  if (host.find(':') != std::string::npos) return true;
  return !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
}

// A BIO over the platform layer's socket transfers, so that TLS traffic
// takes the same road as plain traffic: no SIGPIPE on a closed peer, and
// Winsock handles are never narrowed to int.
int bio_write(BIO* bio, const char* data, int size) {
  auto* link = static_cast<SocketLink*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  SocketIo io = socket_send(*link->socket, data, static_cast<std::size_t>(size));
  if (io.kind == SocketIo::Kind::Done) return static_cast<int>(io.bytes);
  if (io.kind == SocketIo::Kind::WouldBlock) BIO_set_retry_write(bio);
  return -1;
}

int bio_read(BIO* bio, char* data, int size) {
  auto* link = static_cast<SocketLink*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  SocketIo io = socket_recv(*link->socket, data, static_cast<std::size_t>(size));
  link->drained = io.kind == SocketIo::Kind::Done && io.bytes < static_cast<std::size_t>(size);
  if (io.kind == SocketIo::Kind::Done) return static_cast<int>(io.bytes);
  if (io.kind == SocketIo::Kind::Closed) return 0;
  if (io.kind == SocketIo::Kind::WouldBlock) BIO_set_retry_read(bio);
  return -1;
}

long bio_ctrl(BIO*, int cmd, long, void*) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }

int bio_create(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

const BIO_METHOD* socket_bio_method() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zelan socket");
    if (m != nullptr) {
      BIO_meth_set_write(m, bio_write);
      BIO_meth_set_read(m, bio_read);
      BIO_meth_set_ctrl(m, bio_ctrl);
      BIO_meth_set_create(m, bio_create);
    }
    return m;
  }();
  return method;
}

}  // namespace

void init_tls_library() { OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr); }

struct Stream::Tls {
  SslCtxPtr ctx;
  SslPtr ssl;
  SocketLink link;  // the BIO's data: held here, it keeps its address
};

Stream::Stream(std::unique_ptr<Socket> socket, std::unique_ptr<Tls> tls)
    : socket_(std::move(socket)), tls_(std::move(tls)) {}
Stream::Stream(Stream&&) noexcept = default;
Stream& Stream::operator=(Stream&&) noexcept = default;
Stream::~Stream() = default;

Result<Stream> Stream::plain(Socket socket) {
  ZELAN_RETURN_IF_ERROR(set_nonblocking(socket));
  return Stream(std::make_unique<Socket>(std::move(socket)), nullptr);
}

Result<Stream> Stream::tls(Socket socket, const std::string& host, const IoDeadline& deadline) {
  ZELAN_RETURN_IF_ERROR(set_nonblocking(socket));
  init_tls_library();
  ERR_clear_error();
  auto tls = std::make_unique<Tls>();
  tls->ctx.reset(SSL_CTX_new(TLS_client_method()));
  if (!tls->ctx) return Error::message("TLS error: " + take_ssl_errors("cannot create a TLS context"));
  SSL_CTX* ctx = tls->ctx.get();
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  if (SSL_CTX_set_default_verify_paths(ctx) != 1) {
    return Error::message("TLS error: " + take_ssl_errors("cannot load the trust store"));
  }
  // A peer that ends the TCP connection without close_notify ends the stream
  // like one that sends it; WebSocket framing tells a cut message anyway.
  SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  // Non-blocking writes: a retried write may pass the same bytes again from
  // another buffer address, and a write may complete part of the data.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // Read what the socket holds in one go (up to kTlsReadBuffer) rather than a
  // record header and then its body: a reply costs one receive, not two.
  // What is read beyond the current record stays buffered inside OpenSSL
  // (see has_buffered_input).
  SSL_CTX_set_read_ahead(ctx, 1);
  SSL_CTX_set_default_read_buffer_len(ctx, kTlsReadBuffer);

  tls->ssl.reset(SSL_new(ctx));
  if (!tls->ssl) return Error::message("TLS error: " + take_ssl_errors("cannot create a TLS session"));
  SSL* ssl = tls->ssl.get();
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  if (is_ip_literal(host)) {
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
      return Error::message("TLS error: invalid IP address " + host);
    }
  } else {
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) != 1 ||
        SSL_set_tlsext_host_name(ssl, host.c_str()) != 1) {
      return Error::message("TLS error: invalid host name " + host);
    }
  }
  // The BIO refers to the heap-held Socket, which keeps its address when the
  // Stream moves.
  auto owned = std::make_unique<Socket>(std::move(socket));
  const BIO_METHOD* method = socket_bio_method();
  BIO* bio = method != nullptr ? BIO_new(method) : nullptr;
  if (bio == nullptr) return Error::message("TLS error: " + take_ssl_errors("cannot attach the socket"));
  tls->link.socket = owned.get();
  BIO_set_data(bio, &tls->link);
  SSL_set_bio(ssl, bio, bio);  // the session owns the BIO from here on

  for (;;) {
    int rc = SSL_connect(ssl);
    if (rc == 1) break;
    int code = SSL_get_error(ssl, rc);
    if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) {
      ZELAN_RETURN_IF_ERROR(
          wait_within(*owned, code == SSL_ERROR_WANT_READ ? WaitFor::Read : WaitFor::Write, deadline));
      continue;
    }
    std::string detail = take_ssl_errors(code == SSL_ERROR_SYSCALL ? last_socket_error_text()
                                                                    : "handshake failed");
    long verify = SSL_get_verify_result(ssl);
    if (verify != X509_V_OK) {
      detail += " (certificate verify failed: ";
      detail += X509_verify_cert_error_string(verify);
      detail += ")";
    }
    return Error::message("TLS error: " + detail);
  }
  return Stream(std::move(owned), std::move(tls));
}

namespace {

StreamIo from_socket(SocketIo io, StreamIo::Kind would_block) {
  switch (io.kind) {
    case SocketIo::Kind::Done: return {StreamIo::Kind::Done, io.bytes, {}};
    case SocketIo::Kind::WouldBlock: return {would_block, 0, {}};
    case SocketIo::Kind::Closed: return {StreamIo::Kind::Closed, 0, {}};
    case SocketIo::Kind::Failed: break;
  }
  return {StreamIo::Kind::Failed, 0, std::move(io.error)};
}

// The outcome of SSL_read or SSL_write that returned `rc`.
StreamIo from_ssl(SSL* ssl, int rc, std::string_view what) {
  if (rc > 0) return {StreamIo::Kind::Done, static_cast<std::size_t>(rc), {}};
  switch (SSL_get_error(ssl, rc)) {
    case SSL_ERROR_WANT_READ: return {StreamIo::Kind::WantRead, 0, {}};
    case SSL_ERROR_WANT_WRITE: return {StreamIo::Kind::WantWrite, 0, {}};
    case SSL_ERROR_ZERO_RETURN: return {StreamIo::Kind::Closed, 0, {}};
    case SSL_ERROR_SYSCALL:
      return {StreamIo::Kind::Failed, 0, "TLS error: " + take_ssl_errors(last_socket_error_text())};
    default:
      return {StreamIo::Kind::Failed, 0, "TLS error: " + take_ssl_errors(what)};
  }
}

int clamp_size(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT_MAX)); }

}  // namespace

StreamIo Stream::read(char* data, std::size_t size) {
  // Only a receive of this read may tell that the socket is drained.
  plain_drained_ = false;
  if (tls_) tls_->link.drained = false;
  if (faults_) return faults_->transfer(false, [&] { return raw_read(data, size); });
  return raw_read(data, size);
}

StreamIo Stream::write(const char* data, std::size_t size) {
  if (faults_) return faults_->transfer(true, [&] { return raw_write(data, size); });
  return raw_write(data, size);
}

StreamIo Stream::raw_read(char* data, std::size_t size) {
  if (!tls_) {
    SocketIo io = socket_recv(*socket_, data, size);
    plain_drained_ = io.kind == SocketIo::Kind::Done && io.bytes < size;
    return from_socket(std::move(io), StreamIo::Kind::WantRead);
  }
  ERR_clear_error();
  return from_ssl(tls_->ssl.get(), SSL_read(tls_->ssl.get(), data, clamp_size(size)), "read failed");
}

StreamIo Stream::raw_write(const char* data, std::size_t size) {
  if (!tls_) return from_socket(socket_send(*socket_, data, size), StreamIo::Kind::WantWrite);
  ERR_clear_error();
  return from_ssl(tls_->ssl.get(), SSL_write(tls_->ssl.get(), data, clamp_size(size)), "write failed");
}

bool Stream::has_buffered_input() const {
  return tls_ && SSL_has_pending(tls_->ssl.get()) == 1;
}

bool Stream::read_drained() const {
  if (!tls_) return plain_drained_;
  return tls_->link.drained && SSL_has_pending(tls_->ssl.get()) != 1;
}

void Stream::close() {
  if (tls_) {
    ERR_clear_error();
    (void)SSL_shutdown(tls_->ssl.get());  // one non-blocking attempt at close_notify
    ERR_clear_error();
  }
  shutdown_socket(*socket_);
}

}  // namespace zelan::transport
