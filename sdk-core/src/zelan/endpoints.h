// The fixed service endpoints of the system: the trading gateway's WebSocket
// address and the market-data service's REST base and its two streaming
// addresses. Each is scheme "://" host path, without port, query or trailing
// slash. These are the only copies: the CoreSdk constructor (default gateway),
// the market-data token exchange (REST base), CoreSdk.realtimeWsUrl (streaming
// defaults) and the TovikRealtime getters all read them from here.
//
// Thread rules: compile-time constants.
#pragma once

#include <string>
#include <string_view>

namespace zelan::endpoints {

// Hosts. The three market-data hosts lie in the market-data service's own
// domain, which is also the domain that the token exchange accepts streaming
// endpoints from.
inline constexpr std::string_view kMarketDataDomain = "tovik.example";
inline constexpr std::string_view kGatewayHost = "trade.zelan.example";
inline constexpr std::string_view kMarketDataRestHost = "api.tovik.example";
inline constexpr std::string_view kMarketDataNormalHost = "stream.tovik.example";
inline constexpr std::string_view kMarketDataSpeedHost = "speed.tovik.example";

constexpr bool in_market_data_domain(std::string_view host) {
  return host.size() > kMarketDataDomain.size() + 1 && host.ends_with(kMarketDataDomain) &&
         host[host.size() - kMarketDataDomain.size() - 1] == '.';
}
static_assert(in_market_data_domain(kMarketDataRestHost) &&
              in_market_data_domain(kMarketDataNormalHost) &&
              in_market_data_domain(kMarketDataSpeedHost));

// Paths.
inline constexpr std::string_view kGatewayPath = "/TASP/XCPXWS";
inline constexpr std::string_view kMarketDataPath = "/marketdata";
// Appended to the REST base by the token exchange.
inline constexpr std::string_view kSdkTokenPath = "/v1.0/zelan/auth/sdk-token";

inline std::string make_url(std::string_view scheme, std::string_view host,
                            std::string_view path) {
  std::string url;
  url.reserve(scheme.size() + 3 + host.size() + path.size());
  url.append(scheme).append("://").append(host).append(path);
  return url;
}

// "wss://trade.zelan.example/TASP/XCPXWS": the default gateway URL.
inline std::string zelan_ws_url() { return make_url("wss", kGatewayHost, kGatewayPath); }
// "https://api.tovik.example/marketdata".
inline std::string realtime_rest_url() {
  return make_url("https", kMarketDataRestHost, kMarketDataPath);
}
// "wss://stream.tovik.example/marketdata".
inline std::string realtime_ws_normal_url() {
  return make_url("wss", kMarketDataNormalHost, kMarketDataPath);
}
// "wss://speed.tovik.example/marketdata".
inline std::string realtime_ws_speed_url() {
  return make_url("wss", kMarketDataSpeedHost, kMarketDataPath);
}

}  // namespace zelan::endpoints
