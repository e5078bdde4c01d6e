#include "transport/ws_handshake.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>

#include "base/base64.h"

namespace zelan::transport {
namespace {

constexpr std::string_view kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

bool equals_no_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// True when the comma-separated list `value` holds `token` (without case).
bool has_token(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    auto comma = value.find(',');
    if (equals_no_case(trim(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

Result<std::string> make_handshake_key() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return Error::message("random generator failed");
  return base64::encode(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

std::string accept_value_for(std::string_view key) {
  std::string input(key);
  input += kAcceptGuid;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(input.data(), input.size(), digest, &size, EVP_sha1(), nullptr);
  return base64::encode(std::string_view(reinterpret_cast<const char*>(digest), size));
}

std::string build_handshake_request(std::string_view resource, std::string_view host_header,
                                    std::string_view key) {
  std::string request;
  request += "GET ";
  request += resource;
  request += " HTTP/1.1\r\nHost: ";
  request += host_header;
  request += "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: ";
  request += key;
  request += "\r\n\r\n";
  return request;
}

std::optional<std::string> HandshakeAnswer::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equals_no_case(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<std::size_t> find_head_end(std::string_view bytes) {
  auto end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  return end + 4;
}

Result<HandshakeAnswer> parse_handshake_answer(std::string_view head) {
  auto line_end = head.find("\r\n");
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
  HandshakeAnswer answer;
  answer.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
  std::string_view rest = line_end == std::string_view::npos ? std::string_view{} : head.substr(line_end + 2);
  while (!rest.empty()) {
    auto end = rest.find("\r\n");
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
    if (line.empty()) break;
    auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return Error::message("HTTP error: invalid header line");
    answer.headers.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  }
  return answer;
}

Status check_upgrade(const HandshakeAnswer& answer, std::string_view key) {
  if (answer.status != 101) return Error::message("HTTP error: " + std::to_string(answer.status));
  auto upgrade = answer.header("Upgrade");
  if (!upgrade || !equals_no_case(*upgrade, "websocket")) {
    return Error::message("WebSocket protocol error: No \"Upgrade: websocket\" in server reply");
  }
  auto connection = answer.header("Connection");
  if (!connection || !has_token(*connection, "Upgrade")) {
    return Error::message("WebSocket protocol error: No \"Connection: upgrade\" in server reply");
  }
  auto accept = answer.header("Sec-WebSocket-Accept");
  if (!accept || *accept != accept_value_for(key)) {
    return Error::message("WebSocket protocol error: Key mismatch in \"Sec-WebSocket-Accept\" header");
  }
  if (answer.header("Sec-WebSocket-Extensions")) {
    return Error::message("WebSocket protocol error: Server sent an extension that was not requested");
  }
  if (answer.header("Sec-WebSocket-Protocol")) {
    return Error::message("WebSocket protocol error: Server sent a subprotocol that was not requested");
  }
  return {};
}

}  // namespace zelan::transport
