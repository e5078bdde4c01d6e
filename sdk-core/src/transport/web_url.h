// Absolute URLs parsed by the rules of the WHATWG URL Standard (the rules
// browsers and Node's `URL` follow), without a base URL.
//
// What the parser does, as the standard says: leading and trailing C0
// controls and spaces are stripped and tabs and line breaks removed
// anywhere; the scheme is lowercased; for the special schemes (http, https,
// ws, wss, ftp, file) backslashes count as slashes, any number of slashes
// may follow the colon, hosts are percent-decoded, lowercased and checked
// for forbidden characters, hosts that end in a number are read as IPv4
// addresses (decimal, octal and hexadecimal parts), IPv6 literals are
// normalised, a port equal to the scheme's default is dropped, dot segments
// ("." and "..", also percent-encoded) are resolved and the other bytes of
// path, query, fragment and user information are percent-encoded by their
// sets. A serialised URL therefore never holds a control character or a
// byte above 0x7E, nor a space when its scheme is special.
//
// Where this parser is stricter than the standard: text that is not
// well-formed UTF-8 is refused, and so is a domain that needs IDNA (a byte
// above 0x7E after percent-decoding, or a label starting "xn--"): such hosts
// fail with "international domain names are not supported" instead of being
// mapped.
//
// Thread rules: plain values and pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace zelan::transport {

struct WebUrl {
  std::string scheme;                 // lowercased, without the colon
  std::string username;               // percent-encoded
  std::string password;               // percent-encoded
  std::optional<std::string> host;    // serialised: a domain, dotted IPv4, "[v6]" or an opaque host
  std::optional<std::uint16_t> port;  // absent when not given or equal to the scheme's default
  bool has_opaque_path = false;       // "mailto:x": `path` holds one element, the whole path
  std::vector<std::string> path;      // the segments, percent-encoded, dot segments resolved
  std::optional<std::string> query;   // without the "?"
  std::optional<std::string> fragment;  // without the "#"

  bool is_special() const;
  // The port to connect to: the URL's, else the scheme's default (0 when the
  // scheme has none).
  std::uint16_t port_or_default() const;
  // The host as a resolver takes it: an IPv6 literal without its brackets.
  std::string host_name() const;
  // "host" or "host:port" as the URL shows it (no user information).
  std::string host_and_port() const;
  // The path as the URL shows it ("/a/b", or the opaque path).
  std::string pathname() const;
  // The whole URL serialised.
  std::string href() const;
};

// Parses `text` as an absolute URL; the error names the fault ("relative URL
// without a base", "empty host", "invalid port number", ...).
Result<WebUrl> parse_web_url(std::string_view text);

// `text` with every "%" followed by two hexadecimal digits turned into the
// byte they name; every other byte unchanged.
std::string percent_decode(std::string_view text);

// The default port of a special scheme (80, 443, 21), else nothing.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace zelan::transport
