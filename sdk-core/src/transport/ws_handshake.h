// The client side of the RFC 6455 opening handshake: the request text, the
// reading of the server's answer and its check.
//
// Thread rules: pure functions (apart from the random key).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
#include "transport/http_head.h"

namespace zelan::transport {

// Base64 text of 16 random bytes.
Result<std::string> make_handshake_key();

// The expected "Sec-WebSocket-Accept" value for `key`.
std::string accept_value_for(std::string_view key);

// "GET {resource} HTTP/1.1" and exactly the headers Host, Connection,
// Upgrade, Sec-WebSocket-Version and Sec-WebSocket-Key, in this order.
std::string build_handshake_request(std::string_view resource, std::string_view host_header,
                                    std::string_view key);

// The server's answer to the opening handshake.
using HandshakeAnswer = HttpHead;

// Checks a 101 answer as RFC 6455 requires of a client that asked for no
// subprotocol and no extension.
Status check_upgrade(const HandshakeAnswer& answer, std::string_view key);

}  // namespace zelan::transport
