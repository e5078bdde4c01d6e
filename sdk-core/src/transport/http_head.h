// The head of an HTTP/1.x answer (status line and header fields), as the
// WebSocket handshake and the HTTPS POST read it.
//
// Thread rules: plain values and pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace zelan::transport {

// An answer head is refused when it grows past this many bytes.
inline constexpr std::size_t kMaxHttpHead = 64 * 1024;

struct HttpHead {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received

  // The first header of that name (compared without letter case).
  std::optional<std::string> header(std::string_view name) const;
};

// Position just past the blank line that ends the head in `bytes`, if any.
std::optional<std::size_t> find_head_end(std::string_view bytes);

// Parses the status line and headers of `head` (up to the blank line).
Result<HttpHead> parse_http_head(std::string_view head);

// `text` without the spaces and tabs around it.
std::string_view trim_ows(std::string_view text);

}  // namespace zelan::transport
