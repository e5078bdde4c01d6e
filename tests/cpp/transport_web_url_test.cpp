// The URL parser against the WHATWG rules: hostile texts (blanks and
// controls, user information, odd ports, backslashes, percent-encoded and
// numeric hosts, IPv6 literals, dot segments, other schemes) with the
// serialisation a browser gives them, or a refusal.
#include <gtest/gtest.h>

#include <string>

#include "transport/url.h"
#include "transport/web_url.h"

namespace zelan::transport {
namespace {

TEST(WebUrl, ParsesAndSerialisesAsTheStandardSays) {
  const struct {
    const char* text;
    const char* href;  // nullptr: refused
  } cases[] = {
      {"wss://gw.example.com/TASP/XCPXWS", "wss://gw.example.com/TASP/XCPXWS"},
      {"  wss://gw.example.com/a  ", "wss://gw.example.com/a"},
      {"\x09""\x0a""wss://gw.exa\x09""mple.com/a\x0d""\x0a""", "wss://gw.example.com/a"},
      {"\x01""wss://h/\x1f""", "wss://h/"},
      {"WSS://GW.Example.COM:443/X", "wss://gw.example.com/X"},
      {"ws://h:80/", "ws://h/"},
      {"ws://h:0080/", "ws://h/"},
      {"ws://h:/p", "ws://h/p"},
      {"wss://h:65535/", "wss://h:65535/"},
      {"wss://h:65536/", nullptr},
      {"wss://h:8a/", nullptr},
      {"wss://h:-1/", nullptr},
      {"wss://h: 1/", nullptr},
      {"wss://user:pa:ss@h/p", "wss://user:pa%3Ass@h/p"},
      {"wss://a@b@h/", "wss://a%40b@h/"},
      {"wss://user@/p", nullptr},
      {"wss://@h/", "wss://h/"},
      {"wss://evil.com@good.md.example/", "wss://evil.com@good.md.example/"},
      {"wss://good.md.example@evil.com/", "wss://good.md.example@evil.com/"},
      {"wss://good.md.example%40evil.com/", nullptr},
      {"wss:\\\\h\\a\\b", "wss://h/a/b"},
      {"wss:/h/a", "wss://h/a"},
      {"wss:h/a", "wss://h/a"},
      {"wss:///h/a", "wss://h/a"},
      {"wss://h/a/../b/./c", "wss://h/b/c"},
      {"wss://h/a/%2e%2E/b/%2e/c", "wss://h/b/c"},
      {"wss://h/../../x", "wss://h/x"},
      {"wss://h/a/..", "wss://h/"},
      {"wss://h/a/.", "wss://h/a/"},
      {"wss://h/a b?c d#e f", "wss://h/a%20b?c%20d#e%20f"},
      {"wss://h/a\"<>`{}^?'\"<>`#\"<>`", "wss://h/a%22%3C%3E%60%7B%7D^?%27%22%3C%3E`#%22%3C%3E%60"},
      {"wss://h/\xc3""\xa9""?\xc3""\xa9""#\xc3""\xa9""", "wss://h/%C3%A9?%C3%A9#%C3%A9"},
      {"wss://h/%zz%4", "wss://h/%zz%4"},
      {"wss://%68.md.example/", "wss://h.md.example/"},
      {"wss://H%2Emd.example/", "wss://h.md.example/"},
      {"wss://h%00/", nullptr},
      {"wss://h%2f.x/", nullptr},
      {"wss://h%20x/", nullptr},
      {"wss://h x/", nullptr},
      {"wss://h<x/", nullptr},
      {"wss://h^x/", nullptr},
      {"wss://h|x/", nullptr},
      {"wss://h_x*y!/", "wss://h_x*y!/"},
      {"wss://[::1]:9000/a", "wss://[::1]:9000/a"},
      {"wss://[0:0:0:0:0:0:0:1]/", "wss://[::1]/"},
      {"wss://[1:0:0:2:0:0:0:3]/", "wss://[1:0:0:2::3]/"},
      {"wss://[::ffff:192.168.0.1]/", "wss://[::ffff:c0a8:1]/"},
      {"wss://[::1/", nullptr},
      {"wss://[::1]x/", nullptr},
      {"wss://[1:2:3:4:5:6:7:8:9]/", nullptr},
      {"wss://[g::1]/", nullptr},
      {"wss://[::1.2.3]/", nullptr},
      {"wss://[::01.2.3.4]/", nullptr},
      {"wss://[2001:DB8::A]/", "wss://[2001:db8::a]/"},
      {"wss://127.0.0.1/", "wss://127.0.0.1/"},
      {"wss://0x7f.1/", "wss://127.0.0.1/"},
      {"wss://2130706433/", "wss://127.0.0.1/"},
      {"wss://0177.0.0.1/", "wss://127.0.0.1/"},
      {"wss://1.2.3.4./", "wss://1.2.3.4/"},
      {"wss://1.2.3.256/", nullptr},
      {"wss://1.2.3.4.5/", nullptr},
      {"wss://256.0.0.1/", nullptr},
      {"wss://1.2.3.09/", nullptr},
      {"wss://a.1/", nullptr},
      {"wss://1.a/", "wss://1.a/"},
      {"wss://0x/", "wss://0.0.0.0/"},
      {"wss://4294967296/", nullptr},
      {"wss://h.example:443\\x", "wss://h.example/x"},
      {"wss://h?q#f", "wss://h/?q#f"},
      {"wss://h#f?q", "wss://h/#f?q"},
      {"wss://", nullptr},
      {"wss:", nullptr},
      {"wss://:443/", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"//h/x", nullptr},
      {"/x", nullptr},
      {"1ws://h/", nullptr},
      {"h:80/x", "h:80/x"},
      {"https://h/", "https://h/"},
      {"HTTP://h:80/", "http://h/"},
      {"ftp://h:21/", "ftp://h/"},
      {"mailto:a b@c", "mailto:a b@c"},
      {"foo://h x/", nullptr},
      {"foo://H%41/", "foo://H%41/"},
      {"foo://h:1/p\\q", "foo://h:1/p\\q"},
      {"foo:/a/../b", "foo:/b"},
      {"foo://", "foo://"},
      {"foo://:1", nullptr},
      {"file:///C:/a/../..", "file:///C:/"},
      {"file://localhost/x", "file:///x"},
      {"file:\\\\h\\x", "file://h/x"},
      {"file:C|/x", "file:///C:/x"},
      {"javascript:alert(1)", "javascript:alert(1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = parse_web_url(c.text);
    if (c.href == nullptr) {
      EXPECT_FALSE(url.ok()) << url->href();
      continue;
    }
    ASSERT_TRUE(url.ok()) << url.error().display();
    EXPECT_EQ(url->href(), c.href);
    // A serialised URL parses to itself.
    auto again = parse_web_url(url->href());
    ASSERT_TRUE(again.ok()) << again.error().display();
    EXPECT_EQ(again->href(), c.href);
  }
}

TEST(WebUrl, HostsThatNeedIdnaAreRefusedNotMapped) {
  for (const char* text : {"wss://xn--nxasmq6b.example/", "wss://a.XN--nxasmq6b.example/",
                           "wss://\xEF\xBD\x88.example/", "wss://b\xC3\xBC.example/", "wss://b%C3%BC.example/"}) {
    SCOPED_TRACE(text);
    auto url = parse_web_url(text);
    ASSERT_FALSE(url.ok());
    EXPECT_EQ(url.error().display(), "international domain names are not supported");
  }
  EXPECT_FALSE(parse_web_url("wss://h/\xC3").ok());  // not UTF-8
}

TEST(WebUrl, FaultsAreNamed) {
  const struct {
    const char* text;
    const char* fault;
  } cases[] = {
      {"", "relative URL without a base"},
      {"/TASP/XCPXWS", "relative URL without a base"},
      {"wss://", "empty host"},
      {"wss://user@/", "empty host"},
      {"wss://h:99999/", "invalid port number"},
      {"wss://h x/", "invalid domain character"},
      {"wss://1.2.3.256/", "invalid IPv4 address"},
      {"wss://[::1/", "invalid IPv6 address"},
  };
  for (const auto& c : cases) {
    auto url = parse_web_url(c.text);
    ASSERT_FALSE(url.ok()) << c.text;
    EXPECT_EQ(url.error().display(), c.fault) << c.text;
  }
}

TEST(WebUrl, PartsOfAParsedUrl) {
  auto url = parse_web_url("WSS://u:p@[2001:DB8::1]:8443/a/./b/../c?q=1#f");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->scheme, "wss");
  EXPECT_EQ(url->username, "u");
  EXPECT_EQ(url->password, "p");
  EXPECT_EQ(url->host, "[2001:db8::1]");
  EXPECT_EQ(url->host_name(), "2001:db8::1");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->host_and_port(), "[2001:db8::1]:8443");
  EXPECT_EQ(url->path, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(url->pathname(), "/a/c");
  EXPECT_EQ(url->query, "q=1");
  EXPECT_EQ(url->fragment, "f");
  EXPECT_EQ(url->port_or_default(), 8443);
  EXPECT_EQ(parse_web_url("wss://h")->port_or_default(), 443);
  EXPECT_EQ(percent_decode("%41%4a%zz%4"), "AJ%zz%4");
}

// What the connection takes from a URL: the host to resolve, the port, the
// Host header (never the user information) and the request target.
TEST(WebUrl, WebSocketAndHttpsUrlsForTheConnection) {
  const struct {
    const char* text;
    const char* host;
    int port;
    const char* host_header;
    const char* resource;
  } cases[] = {
      {"  WSS://User:Secret@GW.Example.com:443/a/../TASP/XCPXWS?x=1#f \n", "gw.example.com", 443,
       "gw.example.com", "/TASP/XCPXWS?x=1"},
      {"ws:\\\\127.0.0.1:8080\\a b", "127.0.0.1", 8080, "127.0.0.1:8080", "/a%20b"},
      {"wss://0x7f.1:0443/", "127.0.0.1", 443, "127.0.0.1", "/"},
      {"ws://[::FFFF:127.0.0.1]:81", "::ffff:7f00:1", 81, "[::ffff:7f00:1]:81", "/"},
      {"wss://h/\r\nX-Evil: 1", "h", 443, "h", "/X-Evil:%201"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = parse_ws_url(c.text);
    ASSERT_TRUE(url.ok()) << url.error().display();
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->host_header, c.host_header);
    EXPECT_EQ(url->resource, c.resource);
  }
  const struct {
    const char* text;
    const char* fault;
  } refused[] = {
      {"https://h/", "URL error: unsupported URL scheme: https"},
      {"ftp://h/", "URL error: unsupported URL scheme: ftp"},
      {"h:80/x", "URL error: unsupported URL scheme: h"},
      {"ws://h:80:80/", "invalid port number"},
  };
  for (const auto& c : refused) {
    auto url = parse_ws_url(c.text);
    ASSERT_FALSE(url.ok()) << c.text;
    EXPECT_EQ(url.error().display(), c.fault) << c.text;
  }
  // HTTPS URLs carry no credentials.
  EXPECT_FALSE(parse_https_url("https://user@h/token").ok());
  EXPECT_FALSE(parse_https_url("wss://h/").ok());
  auto https = parse_https_url("HTTPS://H:443/v1.0/zelan/auth/sdk-token");
  ASSERT_TRUE(https.ok());
  EXPECT_EQ(https->host_header, "h");
  EXPECT_EQ(https->resource, "/v1.0/zelan/auth/sdk-token");
}

}  // namespace
}  // namespace zelan::transport
