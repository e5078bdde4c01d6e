// The floor of the order round trip for `npm run bench`: a minimal WebSocket
// client over TLS, or plain TCP when the config's "tls" is false (OpenSSL and
// blocking POSIX sockets, nothing of the SDK)
// that sends the gateway's stock order request and waits for its reply, as
// Stock.placeOrder does, without the SDK's layers: no request records, no
// signing per order (the body comes signed once), no reply registry, no
// threads. What placeOrder costs above this is the SDK's own cost.
//
//   zelan_bench_floor <config.json>
//
// The config (written by bench/floor.js) names the host, port, path, CA file,
// the login frames to send first, and the order request's header as a prefix
// and a suffix, between which the request identifier goes. After the logins
// it writes "ready <branch> <account>" (the first stock account of the last
// login reply) or "error <text>". The request's body comes as it is to be
// sent (a signed one with its signature). Commands on standard input, one per line:
//   body <text>  the order request's body (signed already)
//   run <n>      send n orders one after another; answers "samples <µs> ..."
//   runstaged <n>  the same, and then a second line "stages <w>:<r> ..." with,
//                for each order, the µs from its start to the frame written
//                (<w>) and to its reply read whole (<r>); the sample itself is
//                the time to the reply parsed
//   runsigned <n>  the same as run, each order first paying one RSA SHA-1 signature
//                of the config's "signText" with its "signKey" (PEM), as a
//                raw client that signs its own requests would (the signature
//                is the body's own: PKCS#1 v1.5 is deterministic)
//   paced <n> <gap µs> <lead>  <lead> orders not counted, then n counted, each
//                followed by a sleep of <gap µs> (0: back to back), as a
//                trader's program sends them; answers "samples <µs> ..." and
//                then "cpu <µs> <wall µs>": this process's user and system
//                CPU time (getrusage) and the wall time over the counted
//                orders and the sleeps after them
//   fills <n>    read n pushed fills of the sandbox's series; answers
//                "fills <number>:<ns> ..." with the monotonic time (ns) at
//                which each was read whole (the floor of the fill latency)
//   quit         close and exit
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../native_handles.h"

namespace {

using Json = nlohmann::json;

using namespace zelan_bench;  // NOLINT: the bench programs' shared helpers

// ---------------------------------------------------------------- connection


int connect_tcp(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
    throw Failure("cannot resolve " + host);
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return fd;
    }
    ::close(fd);
  }
  throw Failure("cannot connect to " + host + ":" + port);
}

// A connection to the gateway: TLS when `tls`, else the plain socket.
class TlsLink {
 public:
  TlsLink(const std::string& host, const std::string& port, const std::string& ca_file, bool tls)
      : fd_(connect_tcp(host, port)) {
    if (!tls) return;
    ctx_.reset(SSL_CTX_new(TLS_client_method()));
    if (!ctx_) throw Failure(openssl_error("SSL_CTX_new"));
    if (SSL_CTX_load_verify_locations(ctx_.get(), ca_file.c_str(), nullptr) != 1) {
      throw Failure(openssl_error("loading the CA file"));
    }
    SSL_CTX_set_verify(ctx_.get(), SSL_VERIFY_PEER, nullptr);
    ssl_.reset(SSL_new(ctx_.get()));
    if (!ssl_) throw Failure(openssl_error("SSL_new"));
    SSL_set_tlsext_host_name(ssl_.get(), host.c_str());
    SSL_set1_host(ssl_.get(), host.c_str());
    SSL_set_fd(ssl_.get(), fd_.get());
    if (SSL_connect(ssl_.get()) != 1) throw Failure(openssl_error("TLS handshake"));
  }

  void write_all(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      if (!ssl_) {
        const ssize_t n = ::send(fd_.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) throw Failure("write: the connection closed");
        done += static_cast<size_t>(n);
        continue;
      }
      int n = SSL_write(ssl_.get(), bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (n <= 0) throw Failure(openssl_error("write"));
      done += static_cast<size_t>(n);
    }
  }

  // Reads give up after `seconds` without data (0: wait for ever).
  void set_read_timeout(int seconds) {
    timeval tv{};
    tv.tv_sec = seconds;
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }

  // Appends what one read brings to `buffer`.
  void read_some(std::string& buffer) {
    char chunk[16384];
    const long n = ssl_ ? SSL_read(ssl_.get(), chunk, sizeof chunk) : ::recv(fd_.get(), chunk, sizeof chunk, 0);
    if (n <= 0) throw Failure("the connection closed");
    buffer.append(chunk, static_cast<size_t>(n));
  }

 private:
  Fd fd_;
  std::unique_ptr<SSL_CTX, SslCtxFree> ctx_;
  std::unique_ptr<SSL, SslFree> ssl_;
};

// ---------------------------------------------------------------- WebSocket

class WsClient {
 public:
  WsClient(TlsLink& link, const std::string& host, const std::string& port, const std::string& path)
      : link_(link) {
    unsigned char key[16];
    RAND_bytes(key, sizeof key);
    link_.write_all("GET " + path + " HTTP/1.1\r\nHost: " + host + ":" + port +
                    "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " +
                    base64(key, sizeof key) + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
    size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) link_.read_some(buffer_);
    if (buffer_.compare(0, 12, "HTTP/1.1 101") != 0) {
      throw Failure("handshake refused: " + buffer_.substr(0, buffer_.find("\r\n")));
    }
    buffer_.erase(0, end + 4);
  }

  // One masked client frame.
  void send(std::uint8_t opcode, const std::string& payload) {
    std::string frame;
    frame += static_cast<char>(0x80 | opcode);
    const size_t n = payload.size();
    if (n < 126) {
      frame += static_cast<char>(0x80 | n);
    } else if (n <= 0xFFFF) {
      frame += static_cast<char>(0x80 | 126);
      frame += static_cast<char>(n >> 8);
      frame += static_cast<char>(n & 0xFF);
    } else {
      frame += static_cast<char>(0x80 | 127);
      for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((n >> shift) & 0xFF);
    }
    unsigned char mask[4];
    RAND_bytes(mask, sizeof mask);
    frame.append(reinterpret_cast<const char*>(mask), 4);
    const size_t start = frame.size();
    frame += payload;
    for (size_t i = 0; i < n; ++i) frame[start + i] = static_cast<char>(frame[start + i] ^ mask[i & 3]);
    link_.write_all(frame);
  }

  // The next complete text message; answers Pings on the way.
  std::string receive_text() {
    std::string message;
    for (;;) {
      std::uint8_t opcode = 0;
      bool fin = false;
      std::string payload = next_frame(opcode, fin);
      if (opcode == 0x9) {
        send(0xA, payload);
        continue;
      }
      if (opcode == 0xA) continue;
      if (opcode == 0x8) throw Failure("the gateway closed the connection");
      message += payload;
      if (fin) return message;
    }
  }

 private:
  std::string next_frame(std::uint8_t& opcode, bool& fin) {
    for (;;) {
      if (buffer_.size() >= 2) {
        const auto b0 = static_cast<std::uint8_t>(buffer_[0]);
        const auto b1 = static_cast<std::uint8_t>(buffer_[1]);
        size_t header = 2;
        std::uint64_t length = b1 & 0x7F;
        if (length == 126) header = 4;
        if (length == 127) header = 10;
        if (buffer_.size() >= header) {
          if (length >= 126) {
            length = 0;
            for (size_t i = 2; i < header; ++i) length = (length << 8) | static_cast<std::uint8_t>(buffer_[i]);
          }
          if (buffer_.size() >= header + length) {
            opcode = b0 & 0x0F;
            fin = (b0 & 0x80) != 0;
            std::string payload = buffer_.substr(header, length);
            buffer_.erase(0, header + length);
            return payload;
          }
        }
      }
      link_.read_some(buffer_);
    }
  }

  TlsLink& link_;
  std::string buffer_;
};

// ---------------------------------------------------------------- requests

struct Reply {
  Json header;
  Json body;
};

// A gateway text is its header object directly followed by its body object;
// the header holds no nested object.
Reply parse_reply(const std::string& text) {
  const size_t end = text.find('}');
  if (end == std::string::npos) throw Failure("not a gateway message: " + text.substr(0, 80));
  return Reply{Json::parse(text.substr(0, end + 1)), Json::parse(text.substr(end + 1))};
}

// The failure text of a reply whose status block reports an error, else "".
std::string failure_of(const Reply& reply) {
  const auto status = reply.body.find("TAStatus");
  if (status == reply.body.end()) return "";
  const bool bad_code = status->value("code", 0) != 0;
  const bool bad_erro = status->contains("erro") && (*status)["erro"] != "0";
  return bad_code || bad_erro ? status->value("cause", std::string("failure")) : "";
}

// The number of a fill of the sandbox's series ("fxse" "B00000012" -> "12"),
// or "0".
std::string fill_number(const std::string& text) {
  const std::string key = "\"fxse\":\"B";
  const size_t at = text.find(key);
  if (at == std::string::npos) return "0";
  size_t i = at + key.size();
  while (i < text.size() && text[i] == '0') ++i;
  size_t end = i;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end > i ? text.substr(i, end - i) : "0";
}

// One RSA SHA-1 PKCS#1 v1.5 signature of `text`, made from scratch as a raw
// client would; its length (the signature itself is not needed).
std::size_t sign_once(EVP_PKEY* key, const std::string& text) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_PKEY_CTX* pctx = nullptr;
  unsigned char signature[1024];
  std::size_t length = sizeof signature;
  if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, EVP_sha1(), nullptr, key) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(text.data()),
                     text.size()) != 1) {
    throw Failure(openssl_error("sign"));
  }
  return length;
}

// The private key of a PEM text.
std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> read_key(const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
  if (!key) throw Failure(openssl_error("signKey"));
  return key;
}

// This process's user and system CPU time so far, in µs.
double cpu_micros() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  const auto micros = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
  return micros(u.ru_utime) + micros(u.ru_stime);
}

// When an order's frame was written and its reply read whole.
struct Marks {
  std::chrono::steady_clock::time_point written;
  std::chrono::steady_clock::time_point read;
};

// Sends a text and returns the reply that carries its request identifier;
// notes its marks in `marks` when given.
Reply call(WsClient& ws, const std::string& text, const std::string& id, Marks* marks = nullptr) {
  ws.send(0x1, text);
  if (marks) marks->written = std::chrono::steady_clock::now();
  for (;;) {
    const std::string received = ws.receive_text();
    if (marks) marks->read = std::chrono::steady_clock::now();
    Reply reply = parse_reply(received);
    const auto found = reply.header.find("_requestID");
    if (found != reply.header.end() && found->is_string() && *found == id) return reply;
  }
}

int run(const Json& config) {
  const std::string host = config.at("host");
  const std::string port = config.at("port");
  TlsLink link(host, port, config.value("caFile", std::string()), config.value("tls", true));
  WsClient ws(link, host, port, config.at("path"));
  Reply last;
  for (const Json& login : config.at("logins")) {
    last = call(ws, login.at("text"), login.at("id"));
    const std::string failed = failure_of(last);
    if (!failed.empty()) throw Failure("login: " + failed);
  }
  std::string account = "none";
  for (const Json& a : last.body.value("XPPPARTYS", Json::object()).value("XPPPARTYS", Json::array())) {
    if (a.value("domn", 0) == 1) {
      account = a.at("comp").dump() + " " + a.at("ptid").get<std::string>();
      break;
    }
  }
  std::cout << "ready " << account << std::endl;

  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> sign_key(nullptr, &EVP_PKEY_free);
  const std::string sign_text = config.value("signText", std::string());
  if (config.contains("signKey")) sign_key = read_key(config.at("signKey").get<std::string>());

  const std::string prefix = config.at("headerPrefix");
  const std::string suffix = config.at("headerSuffix");
  std::string body;
  std::uint64_t next_id = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.rfind("body ", 0) == 0) {
      body = line.substr(5);
      continue;
    }
    std::istringstream command(line);
    std::string verb;
    long count = 0;
    command >> verb >> count;
    if (verb == "quit") break;
    if (verb == "fills" && count > 0) {
      link.set_read_timeout(10);
      std::string out = "fills";
      for (long i = 0; i < count; ++i) {
        const std::string text = ws.receive_text();
        const auto read_at = std::chrono::steady_clock::now().time_since_epoch();
        out += ' ';
        out += fill_number(text);
        out += ':';
        out += std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(read_at).count());
      }
      link.set_read_timeout(0);
      std::cout << out << std::endl;
      continue;
    }
    const bool signing = verb == "runsigned";
    const bool staged = verb == "runstaged";
    const bool paced = verb == "paced";
    long gap_us = 0;
    long lead = 0;
    if (paced) command >> gap_us >> lead;
    if ((verb != "run" && !signing && !staged && !paced) || count <= 0 || body.empty() || (signing && !sign_key) ||
        gap_us < 0 || lead < 0) {
      throw Failure("unexpected command: " + line);
    }
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(count));
    std::vector<std::pair<double, double>> stages;
    if (staged) stages.reserve(static_cast<size_t>(count));
    Marks marks;
    double cpu_at_start = 0;
    std::chrono::steady_clock::time_point wall_at_start;
    for (long i = -lead; i < count; ++i) {
      if (i == 0) {
        cpu_at_start = cpu_micros();
        wall_at_start = std::chrono::steady_clock::now();
      }
      const auto started = std::chrono::steady_clock::now();
      if (signing) (void)sign_once(sign_key.get(), sign_text);
      std::string id = "F";
      id += std::to_string(next_id++);
      std::string text = prefix;
      text += id;
      text += suffix;
      text += body;
      Reply reply = call(ws, text, id, staged ? &marks : nullptr);
      const std::string failed = failure_of(reply);
      if (!failed.empty() || !reply.body.contains("XBFTXORD")) {
        throw Failure("order: " + (failed.empty() ? std::string("no order record") : failed));
      }
      const auto elapsed = std::chrono::steady_clock::now() - started;
      if (gap_us > 0) std::this_thread::sleep_for(std::chrono::microseconds(gap_us));
      if (i < 0) continue;
      samples.push_back(std::chrono::duration<double, std::micro>(elapsed).count());
      if (staged) {
        stages.emplace_back(std::chrono::duration<double, std::micro>(marks.written - started).count(),
                            std::chrono::duration<double, std::micro>(marks.read - started).count());
      }
    }
    std::string out = "samples";
    char number[32];
    for (double s : samples) {
      std::snprintf(number, sizeof number, " %.3f", s);
      out += number;
    }
    std::cout << out << std::endl;
    if (paced) {
      const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wall_at_start).count();
      std::snprintf(number, sizeof number, "cpu %.0f", cpu_micros() - cpu_at_start);
      std::cout << number << " " << static_cast<long long>(wall) << std::endl;
    }
    if (staged) {
      out = "stages";
      for (const auto& [written, read] : stages) {
        std::snprintf(number, sizeof number, " %.3f:%.3f", written, read);
        out += number;
      }
      std::cout << out << std::endl;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return zelan_bench::main_with_config(argc, argv, "zelan_bench_floor", run); }
