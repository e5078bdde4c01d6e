/*
 * Sends one JSON body by HTTPS POST over an HTTP/1.1 exchange built here and returns the answer's
 * body. https_post_json parses each URL and runs exchange on it: a TCP connect, TLS, the request
 * written, the answer read until close or Content-Length, then the head parsed and the body
 * dechunked. It then either follows a redirect or finishes on the status. One deadline, fixed at
 * the start, bounds every write and read of every hop, and each hop opens its own connection.
 */
#include "zelan/zelan_sdk/https_post.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include <fmt/format.h>

#include "base/ascii.h"
#include "transport/socket_platform.h"
#include "transport/tls_stream.h"

namespace zelan {
namespace {

using Clock = std::chrono::steady_clock;
// Cap on the raw answer, head included, as read_answer collects it; going past it fails the
// exchange.
constexpr std::size_t kMaxAnswer = 4 * 1024 * 1024;
// Redirects followed per call; the answer that would need a sixth fails with "too many redirects".
constexpr int kMaxRedirects = 5;

// A parsed URL: host is what is dialled and named to TLS (without IPv6 brackets); authority is
// host and port as written, sent in the Host header; port is 443 unless given.
struct HttpsUrl {
  std::string host;
  std::uint16_t port = 443;
  std::string authority;  // Host header
  std::string target;     // path and query
};

// Accepts only bytes from '!' to '~', so a URL with spaces, control bytes or non-ASCII text is
// refused whole.
bool is_safe_url_char(char c) {
  return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f;
}

Result<HttpsUrl> parse_https_url(const std::string& text) {
  if (!std::all_of(text.begin(), text.end(), is_safe_url_char))
    return Error::message("invalid character in URL");
  const auto scheme_end = text.find("://");
  if (scheme_end == std::string::npos || ascii_lower(text.substr(0, scheme_end)) != "https")
    return Error::message("URL scheme is not https");
  const std::size_t rest = scheme_end + 3;
  const std::size_t path_start = text.find_first_of("/?#", rest);
  std::string authority = text.substr(rest, path_start == std::string::npos ? std::string::npos : path_start - rest);
  if (authority.find('@') != std::string::npos) return Error::message("URL with user information");
  HttpsUrl url;
  url.authority = authority;
  std::string host = authority;
  // A bracketed IPv6 literal: the host is the text between the brackets, and after ']' only
  // nothing or ":port" may follow.
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string::npos) return Error::message("invalid IPv6 host in URL");
    url.host = host.substr(1, close - 1);
    host = host.substr(close + 1);
    if (!host.empty() && host.front() != ':') return Error::message("invalid host in URL");
    if (!host.empty()) host = host.substr(1);
    else host.clear();
    if (!host.empty()) {
      unsigned port = 0;
      auto [p, ec] = std::from_chars(host.data(), host.data() + host.size(), port);
      if (ec != std::errc() || p != host.data() + host.size() || port == 0 || port > 65535)
        return Error::message("invalid port in URL");
      url.port = static_cast<std::uint16_t>(port);
    }
  } else {
    const auto colon = host.rfind(':');
    if (colon != std::string::npos) {
      const std::string port_text = host.substr(colon + 1);
      unsigned port = 0;
      auto [p, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
      if (ec != std::errc() || p != port_text.data() + port_text.size() || port == 0 || port > 65535)
        return Error::message("invalid port in URL");
      url.port = static_cast<std::uint16_t>(port);
      host = host.substr(0, colon);
    }
    url.host = host;
  }
  if (url.host.empty()) return Error::message("URL has no host");
  std::string target = path_start == std::string::npos ? "/" : text.substr(path_start);
  const auto hash = target.find('#');
  if (hash != std::string::npos) target.erase(hash);
  if (target.empty() || target.front() == '?') target.insert(0, "/");
  url.target = target;
  return url;
}

// The next URL of a redirect: an absolute https URL, or an absolute path on
// the same server.
Result<std::string> resolve_location(const std::string& current, const std::string& location) {
  if (location.rfind("/", 0) == 0 && location.rfind("//", 0) != 0) {
    const auto scheme_end = current.find("://");
    const auto path_start = current.find_first_of("/?#", scheme_end + 3);
    return current.substr(0, path_start) + location;
  }
  return location;
}

// An HTTP answer: the status code, the Location header (the last one wins, empty when absent) and
// the body, already dechunked.
struct Answer {
  int status = 0;
  std::string location;
  std::string body;
};

// Loops because a TLS write may take only part of the data or ask to wait; WantRead waits for the
// socket to become readable, anything else for it to become writable, each wait capped by the time
// left.
Status write_all(transport::Stream& stream, const std::string& data, Clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    auto io = stream.write(data.data() + sent, data.size() - sent);
    using K = transport::StreamIo::Kind;
    if (io.kind == K::Done) {
      sent += io.bytes;
      continue;
    }
    if (io.kind == K::Closed) return Error::message("connection closed while sending");
    if (io.kind == K::Failed) return Error::message(io.error);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return Error::message("operation timed out");
    transport::wait_socket(stream.socket(), io.kind == K::WantRead ? transport::WaitFor::Read : transport::WaitFor::Write,
                           nullptr, left);
  }
  return ok_status();
}

// Reads until the peer closes (the request asked for "Connection: close"),
// or until a Content-Length body is complete.
Result<std::string> read_answer(transport::Stream& stream, Clock::time_point deadline) {
  std::string data;
  char buffer[16384];
  std::optional<std::size_t> expected_total;
  while (true) {
    if (expected_total && data.size() >= *expected_total) return data;
    auto io = stream.read(buffer, sizeof buffer);
    using K = transport::StreamIo::Kind;
    if (io.kind == K::Done) {
      data.append(buffer, io.bytes);
      if (data.size() > kMaxAnswer) return Error::message("answer too large");
      if (!expected_total) {
        const auto head_end = data.find("\r\n\r\n");
        if (head_end != std::string::npos) {
          const std::string head = ascii_lower(data.substr(0, head_end));
          // Content-Length is looked up in the lowercased head and used only without a
          // Transfer-Encoding header; 17 skips the line break and "content-length:". Example: a
          // head ending at 100 with length 20 gives expected_total 100 + 4 + 20 = 124.
          const auto cl = head.find("\r\ncontent-length:");
          if (cl != std::string::npos && head.find("\r\ntransfer-encoding:") == std::string::npos) {
            std::size_t n = 0;
            std::size_t i = cl + 17;
            while (i < head.size() && head[i] == ' ') ++i;
            auto [p, ec] = std::from_chars(head.data() + i, head.data() + head.size(), n);
            if (ec == std::errc()) expected_total = head_end + 4 + n;
          }
        }
      }
      continue;
    }
    if (io.kind == K::Closed) return data;
    if (io.kind == K::Failed) return Error::message(io.error);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return Error::message("operation timed out");
    transport::wait_socket(stream.socket(), io.kind == K::WantWrite ? transport::WaitFor::Write : transport::WaitFor::Read,
                           nullptr, left);
  }
}

// Decodes a chunked body: each hex size line, its bytes and the two bytes after them, until the
// zero-size chunk; anything after that chunk is ignored. Example: "5", CRLF, "hello", CRLF, "0",
// CRLF, CRLF gives "hello".
Result<std::string> dechunk(std::string_view body) {
  std::string out;
  while (true) {
    const auto line_end = body.find("\r\n");
    if (line_end == std::string_view::npos) return Error::message("malformed chunked body");
    std::size_t size = 0;
    // from_chars reads only the leading hex digits, so text after them on the size line is
    // skipped, but a line with no digit is refused.
    auto [p, ec] = std::from_chars(body.data(), body.data() + line_end, size, 16);
    if (ec != std::errc() || p == body.data()) return Error::message("malformed chunked body");
    body.remove_prefix(line_end + 2);
    if (size == 0) return out;
    if (body.size() < size + 2) return Error::message("malformed chunked body");
    out.append(body.substr(0, size));
    body.remove_prefix(size + 2);
  }
}

Result<Answer> parse_answer(const std::string& raw) {
  const auto head_end = raw.find("\r\n\r\n");
  if (head_end == std::string::npos) return Error::message("incomplete HTTP answer");
  const std::string_view head(raw.data(), head_end);
  // The status code is the three bytes after "HTTP/1.x " (offsets 9 to 11), so the head must be at
  // least 12 bytes long.
  if (head.rfind("HTTP/1.", 0) != 0 || head.size() < 12) return Error::message("not an HTTP answer");
  Answer answer;
  auto [p, ec] = std::from_chars(head.data() + 9, head.data() + 12, answer.status);
  if (ec != std::errc()) return Error::message("not an HTTP answer");
  bool chunked = false;
  std::size_t pos = head.find("\r\n");
  while (pos != std::string_view::npos && pos < head.size()) {
    const std::size_t start = pos + 2;
    const std::size_t end = std::min(head.find("\r\n", start), head.size());
    const std::string_view line = head.substr(start, end - start);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
      const std::string name = ascii_lower(std::string(line.substr(0, colon)));
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      if (name == "location") answer.location = std::string(value);
      // Header names are compared lowercased; any Transfer-Encoding value containing "chunked" in
      // any case marks the body chunked.
      if (name == "transfer-encoding" && ascii_lower(std::string(value)).find("chunked") != std::string::npos)
        chunked = true;
    }
    pos = end == head.size() ? std::string_view::npos : end;
  }
  std::string_view body(raw.data() + head_end + 4, raw.size() - head_end - 4);
  if (chunked) {
    ZELAN_ASSIGN_OR_RETURN(answer.body, dechunk(body));
  } else {
    answer.body = std::string(body);
  }
  return answer;
}

Result<Answer> exchange(const HttpsUrl& url, const std::string& method, const std::string& body,
                        Clock::time_point deadline) {
  ZELAN_ASSIGN_OR_RETURN(transport::Socket socket, transport::connect_tcp(url.host, url.port));
  ZELAN_ASSIGN_OR_RETURN(transport::Stream stream, transport::Stream::tls(std::move(socket), url.host));
  // "Connection: close" lets read_answer treat the peer's close as the end of the answer.
  std::string request = fmt::format("{} {} HTTP/1.1\r\nHost: {}\r\nAccept: */*\r\nConnection: close\r\n",
                                    method, url.target, url.authority);
  // Only POST carries the JSON body and its Content-Type and Content-Length headers; a GET after a
  // redirect sends the head alone.
  if (method == "POST")
    request += fmt::format("Content-Type: application/json\r\nContent-Length: {}\r\n", body.size());
  request += "\r\n";
  if (method == "POST") request += body;
  ZELAN_RETURN_IF_ERROR(write_all(stream, request, deadline));
  ZELAN_ASSIGN_OR_RETURN(std::string raw, read_answer(stream, deadline));
  stream.close();
  return parse_answer(raw);
}

}  // namespace

Result<std::string> https_post_json(const std::string& url, const std::string& json_body,
                                    std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  std::string current = url;
  std::string method = "POST";
  for (int redirects = 0;; ++redirects) {
    auto parsed = parse_https_url(current);
    // Each parse or transport error is prefixed with the URL being tried when it failed.
    if (!parsed.ok()) return Error::message(fmt::format("{}: {}", current, parsed.error().display()));
    auto answer = exchange(parsed.value(), method, json_body, deadline);
    if (!answer.ok()) return Error::message(fmt::format("{}: {}", current, answer.error().display()));
    const int status = answer.value().status;
    const bool is_redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    // A redirect status without Location is not followed; it falls through to the status check,
    // which returns its body because it is below 400.
    if (is_redirect && !answer.value().location.empty()) {
      if (redirects == kMaxRedirects) return Error::message(fmt::format("{}: too many redirects", current));
      ZELAN_ASSIGN_OR_RETURN(current, resolve_location(current, answer.value().location));
      // 301, 302 and 303 turn the request into a GET without a body; 307 and 308 resend the same
      // method and body.
      if (status != 307 && status != 308) method = "GET";
      continue;
    }
    if (status >= 400) {
      std::string text = fmt::format("{}: status code {}", current, status);
      if (current != url || redirects > 0) text += fmt::format(" (redirected from {})", url);
      return Error::message(std::move(text));
    }
    return std::move(answer.value().body);
  }
}

}  // namespace zelan
