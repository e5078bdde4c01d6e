/*
 * Builds the client's opening handshake and checks the server's answer to it. The caller makes one
 * key with make_handshake_key, sends it in build_handshake_request, then passes the same key to
 * check_upgrade, which recomputes the expected accept value through accept_value_for and compares.
 */
#include "transport/ws_handshake.h"

#include <openssl/evp.h>
#include <openssl/rand.h>


#include "base/ascii.h"
#include "base/base64.h"

namespace zelan::transport {
namespace {

// The fixed string appended to the client's key before hashing, as RFC 6455 defines it.
constexpr std::string_view kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// True when the comma-separated list `value` holds `token` (without case).
bool has_token(std::string_view value, std::string_view token) {
  // Each comma-separated item is trimmed of optional whitespace and compared; e.g. "keep-alive,
  // Upgrade" matches "upgrade" on its second item.
  while (!value.empty()) {
    auto comma = value.find(',');
    if (ascii_equal_no_case(trim_ows(value.substr(0, comma)), token)) return true;
    // The last item has no comma after it, so substr above already took the rest and the loop ends
    // here.
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

Result<std::string> make_handshake_key() {
  unsigned char bytes[16];
  // RAND_bytes reports success only with 1; anything else yields no key.
  if (RAND_bytes(bytes, sizeof bytes) != 1) return Error::message("random generator failed");
  return base64::encode(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

std::string accept_value_for(std::string_view key) {
  std::string input(key);
  input += kAcceptGuid;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // SHA-1 sets size to 20, so the base64 text below is 28 characters.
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

Status check_upgrade(const HandshakeAnswer& answer, std::string_view key) {
  if (answer.status != 101) return Error::message("HTTP error: " + std::to_string(answer.status));
  auto upgrade = answer.header("Upgrade");
  if (!upgrade || !ascii_equal_no_case(*upgrade, "websocket")) {
    return Error::message("WebSocket protocol error: No \"Upgrade: websocket\" in server reply");
  }
  auto connection = answer.header("Connection");
  if (!connection || !has_token(*connection, "Upgrade")) {
    return Error::message("WebSocket protocol error: No \"Connection: upgrade\" in server reply");
  }
  auto accept = answer.header("Sec-WebSocket-Accept");
  // An exact comparison: base64 text is case-sensitive.
  if (!accept || *accept != accept_value_for(key)) {
    return Error::message("WebSocket protocol error: Key mismatch in \"Sec-WebSocket-Accept\" header");
  }
  // The request offered no extension or subprotocol, so the mere presence of either header fails
  // the upgrade.
  if (answer.header("Sec-WebSocket-Extensions")) {
    return Error::message("WebSocket protocol error: Server sent an extension that was not requested");
  }
  if (answer.header("Sec-WebSocket-Protocol")) {
    return Error::message("WebSocket protocol error: Server sent a subprotocol that was not requested");
  }
  return {};
}

}  // namespace zelan::transport
