// The client side of the RFC 6455 opening handshake: the request text, the
// reading of the server's answer and its check.
//
// Thread rules: pure functions (apart from the random key).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace zelan::transport {

// The answer head is refused when it grows past this many bytes.
inline constexpr std::size_t kMaxHandshakeHead = 64 * 1024;

// Base64 text of 16 random bytes.
Result<std::string> make_handshake_key();

// The expected "Sec-WebSocket-Accept" value for `key`.
std::string accept_value_for(std::string_view key);

// "GET {resource} HTTP/1.1" and exactly the headers Host, Connection,
// Upgrade, Sec-WebSocket-Version and Sec-WebSocket-Key, in this order.
std::string build_handshake_request(std::string_view resource, std::string_view host_header,
                                    std::string_view key);

struct HandshakeAnswer {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received

  // The first header of that name (compared without letter case).
  std::optional<std::string> header(std::string_view name) const;
};

// Position just past the blank line that ends the head in `bytes`, if any.
std::optional<std::size_t> find_head_end(std::string_view bytes);

// Parses the status line and headers of `head` (up to the blank line).
Result<HandshakeAnswer> parse_handshake_answer(std::string_view head);

// Checks a 101 answer as RFC 6455 requires of a client that asked for no
// subprotocol and no extension.
Status check_upgrade(const HandshakeAnswer& answer, std::string_view key);

}  // namespace zelan::transport
