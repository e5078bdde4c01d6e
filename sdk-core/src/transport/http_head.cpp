/*
 * Parses an answer head. The status line is checked by fixed positions, then each header line is
 * split at its first colon with the spaces and tabs around it trimmed. find_head_end tells a
 * caller where the head ends.
 */
#include "transport/http_head.h"

#include <algorithm>

#include "base/ascii.h"

namespace zelan::transport {

std::string_view trim_ows(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<std::string> HttpHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // Scans linearly in received order, so the first of several duplicates wins.
    if (ascii_equal_no_case(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<std::size_t> find_head_end(std::string_view bytes) {
  auto end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  // Points past the CRLF CRLF, so whatever follows is body.
  return end + 4;
}

Result<HttpHead> parse_http_head(std::string_view head) {
  auto line_end = head.find("\r\n");
  // The positions assume an 8-character version. 'HTTP/1.1 200' is 12 long, with the code at 9 to
  // 11, and a reason phrase may follow only after a space at 12.
  std::string_view status_line = head.substr(0, line_end);
  // "HTTP/1.1 101 Switching Protocols"
  if (status_line.substr(0, 5) != "HTTP/" || status_line.size() < 12 || status_line[8] != ' ') {
    return Error::message("HTTP error: invalid status line");
  }
  std::string_view code = status_line.substr(9, 3);
  if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      (status_line.size() > 12 && status_line[12] != ' ')) {
    return Error::message("HTTP error: invalid status code");
  }
  HttpHead answer;
  answer.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
  std::string_view rest = line_end == std::string_view::npos ? std::string_view{} : head.substr(line_end + 2);
  while (!rest.empty()) {
    auto end = rest.find("\r\n");
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
    // An empty line ends the fields, so a head parses the same with or without its blank line.
    if (line.empty()) break;
    auto colon = line.find(':');
    // A line without a colon, or starting with one (an empty name), is refused.
    if (colon == std::string_view::npos || colon == 0) return Error::message("HTTP error: invalid header line");
    answer.headers.emplace_back(std::string(trim_ows(line.substr(0, colon))), std::string(trim_ows(line.substr(colon + 1))));
  }
  return answer;
}

}  // namespace zelan::transport
