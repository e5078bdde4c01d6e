/*
 * Sends a JSON POST over TLS and follows redirects. https_post_json loops over URLs, calling
 * exchange for one connection per request (each asks for Connection: close), and uses the status
 * to decide whether to follow Location, fail or return the body. exchange connects, runs the TLS
 * handshake, writes the request and reads and parses the head. read_body then picks chunked,
 * Content-Length or read-to-close framing. One IoDeadline made before the loop is passed to every
 * exchange, so redirects share its time.
 */
#include "transport/https_post.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/ascii.h"
#include "transport/chunked_body.h"
#include "transport/http_head.h"
#include "transport/socket_platform.h"
#include "transport/stream_io.h"
#include "transport/tls_stream.h"
#include "transport/url.h"

namespace zelan::transport {
namespace {

constexpr std::size_t kMaxAnswer = 4 * 1024 * 1024;
constexpr int kMaxRedirects = 5;

// The next URL of a redirect: an absolute https URL, or an absolute path on
// the same server.
std::string resolve_location(const std::string& current, const std::string& location) {
  if (location.rfind("/", 0) == 0 && location.rfind("//", 0) != 0) {
    const auto scheme_end = current.find("://");
    // When there is no path, query or fragment, substr takes the whole URL.
    const auto path_start = current.find_first_of("/?#", scheme_end + 3);
    return current.substr(0, path_start) + location;
  }
  return location;
}

struct Answer {
  int status = 0;
  std::string location;
  std::string body;
};

// A Content-Length value: digits only, at most the answer limit.
Result<std::size_t> content_length(std::string_view text) {
  // Nine digits at most keeps the value below 10^9, so it cannot overflow size_t before the limit
  // check.
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return Error::message("invalid Content-Length");
  }
  std::size_t n = 0;
  for (char c : text) n = n * 10 + static_cast<std::size_t>(c - '0');
  if (n > kMaxAnswer) return Error::message("answer too large");
  return n;
}

// Reads the body that follows `head`: chunked, of a Content-Length, or up to
// the end of the stream (the request asked for "Connection: close").
Result<std::string> read_body(Stream& stream, const HttpHead& head, std::string rest, const IoDeadline& deadline) {
  const auto encoding = head.header("Transfer-Encoding");
  // Any Transfer-Encoding that names chunked, in any letter case, takes precedence.
  if (encoding && ascii_lower(*encoding).find("chunked") != std::string::npos) {
    ChunkedDecoder decoder(kMaxAnswer);
    ZELAN_RETURN_IF_ERROR(decoder.feed(rest));
    while (!decoder.complete()) {
      std::string more;
      ZELAN_ASSIGN_OR_RETURN(std::size_t got, read_some(stream, more, deadline));
      if (got == 0) return Error::message("malformed chunked body");
      ZELAN_RETURN_IF_ERROR(decoder.feed(more));
    }
    return std::move(decoder.body());
  }
  std::optional<std::size_t> expected;
  // Content-Length counts only when no Transfer-Encoding is present; otherwise the body runs to
  // the end of the stream.
  if (const auto length = head.header("Content-Length"); length && !encoding) {
    ZELAN_ASSIGN_OR_RETURN(expected, content_length(*length));
  }
  std::string body = std::move(rest);
  while (!expected || body.size() < *expected) {
    // Checked before each read, so a read-to-close body fails once it has passed 4 MiB.
    if (body.size() > kMaxAnswer) return Error::message("answer too large");
    ZELAN_ASSIGN_OR_RETURN(std::size_t got, read_some(stream, body, deadline));
    if (got == 0) {
      if (expected) return Error::message("connection closed before the end of the answer");
      return body;
    }
  }
  // The bytes read may run past the length; the excess is dropped.
  body.resize(*expected);
  return body;
}

Result<Answer> exchange(const Url& url, const std::string& method, const std::string& body,
                        const HttpsLimits& limits, const IoDeadline& whole) {
  // The connect wait is the step limit or the time left of the whole exchange, whichever is
  // shorter.
  const auto connect_limit = std::min(limits.steps.tcp_connect, whole.wait_time().value_or(limits.steps.tcp_connect));
  ZELAN_ASSIGN_OR_RETURN(Socket socket, connect_tcp(url.host, url.port, connect_limit));
  const auto tls_deadline = whole.within(
      limits.steps.tls_handshake,
      "TLS error: the TLS handshake timed out after " + limit_text(limits.steps.tls_handshake));
  ZELAN_ASSIGN_OR_RETURN(Stream stream, Stream::tls(std::move(socket), url.host, tls_deadline));
  std::string request = fmt::format("{} {} HTTP/1.1\r\nHost: {}\r\nAccept: */*\r\nConnection: close\r\n",
                                    method, url.resource, url.host_header);
  // Only a POST carries the type, the length and the body; a GET after a redirect sends none.
  if (method == "POST")
    request += fmt::format("Content-Type: application/json\r\nContent-Length: {}\r\n", body.size());
  request += "\r\n";
  if (method == "POST") request += body;
  ZELAN_RETURN_IF_ERROR(write_all(stream, request, whole));
  ZELAN_ASSIGN_OR_RETURN(HeadAndRest raw, read_http_head(stream, whole, "connection closed before the answer"));
  ZELAN_ASSIGN_OR_RETURN(HttpHead head, parse_http_head(raw.head));
  Answer answer;
  answer.status = head.status;
  answer.location = head.header("Location").value_or("");
  ZELAN_ASSIGN_OR_RETURN(answer.body, read_body(stream, head, std::move(raw.rest), whole));
  stream.close();
  return answer;
}

}  // namespace

Result<std::string> https_post_json(const std::string& url, const std::string& json_body,
                                    const HttpsLimits& limits) {
  const auto whole = IoDeadline::after(limits.whole, "the HTTPS exchange timed out after " + limit_text(limits.whole));
  std::string current = url;
  std::string method = "POST";
  for (int redirects = 0;; ++redirects) {
    auto parsed = parse_https_url(current);
    if (!parsed.ok()) return Error::message(fmt::format("{}: {}", current, parsed.error().display()));
    auto answer = exchange(parsed.value(), method, json_body, limits, whole);
    if (!answer.ok()) return Error::message(fmt::format("{}: {}", current, answer.error().display()));
    const int status = answer.value().status;
    const bool is_redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    // A redirect without a Location is not followed. Its status is below 400, so its body is
    // returned.
    if (is_redirect && !answer.value().location.empty()) {
      // redirects counts the redirects already followed. Answers at counts 0 to 4 are followed,
      // and the sixth redirect answer fails.
      if (redirects == kMaxRedirects) return Error::message(fmt::format("{}: too many redirects", current));
      current = resolve_location(current, answer.value().location);
      // Once a 301, 302 or 303 has switched to GET, a later 307 or 308 repeats the GET.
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

}  // namespace zelan::transport
