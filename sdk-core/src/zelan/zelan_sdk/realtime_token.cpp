// The market-data token exchange.
#include <fmt/format.h>

#include "base/logger.h"
#include "transport/https_post.h"
#include "zelan/models/optional_debug.h"
#include "zelan/models/request_login.h"
#include "zelan/zelan_sdk/auth.h"
#include "zelan/zelan_sdk/auth_common.h"
#include "zelan/zelan_sdk/realtime_endpoints.h"
#include "zelan/zelan_sdk/token_reply.h"

namespace zelan {
namespace {

// This is the same target text as the endpoint filter's, so both files log under one target.
constexpr const char* kTarget = "sdk_core::zelan::zelan_sdk::auth::auth";

}  // namespace

// The exchange has two steps. The gateway call yields a credential at /XPSAUTHN/auth, and that
// credential is then posted to the market-data REST service, whose reply carries the token and
// optional streaming endpoints. It needs the MarketData scope, and on success it overwrites both
// stored streaming URLs.
Result<std::string> exchange_realtime_token(SdkClient& client) {
  ZELAN_RETURN_IF_ERROR(check_permission(client, Scope::MarketData));
  ZELAN_INFO(kTarget, "[login] exchange_realtime_token");
  auto reply = client.connector->call_method(methods::kThirdPartyAuth, method_request(AuthEncrypt{"TOVIK", 1}));
  if (!reply.ok()) return login_error2_from(reply.error());
  const Json* credential = json_at(reply.value(), "/XPSAUTHN/auth");
  // A missing or non-string credential ends the exchange before any HTTPS request is made.
  if (credential == nullptr || !credential->is_string())
    return SdkError::with_text(SdkError::Kind::RealtimeError, "missing XPSAUTHN/auth in response");

  ZELAN_INFO(kTarget, "[realtime] url= {}", client.market_data.rest_base);
  Json payload = Json::object();
  payload["payload"] = *credential;
  auto answer = transport::https_post_json(client.market_data.rest_base + "/v1.0/zelan/auth/sdk-token",
                                           write_json(payload), client.token_exchange_limits);
  // Transport failures become RealtimeError carrying the transport's text, while an unreadable
  // reply below is returned as a plain message error instead.
  if (!answer.ok())
    return SdkError::with_text(SdkError::Kind::RealtimeError, answer.error().display());

  auto token = read_sdk_token_response(answer.value());
  if (!token.ok()) return Error::message("Failed to read JSON: " + token.error().display());

  // Without a streaming section both slots become empty. This clears URLs stored by an earlier
  // exchange, so realtime_ws_url falls back to its defaults.
  auto [speed, normal] = token.value().streaming
                             ? filter_streaming_endpoints(token.value().streaming->speed,
                                                          token.value().streaming->normal,
                                                          client.market_data.domain)
                             : std::pair<std::optional<std::string>, std::optional<std::string>>();
  client.streaming_speed_url = std::move(speed);
  client.streaming_normal_url = std::move(normal);
  ZELAN_INFO(kTarget, "[realtime] token exchanged, plan={}, streaming speed={} normal={}",
             optional_debug(token.value().plan), optional_debug(client.streaming_speed_url),
             optional_debug(client.streaming_normal_url));
  // The token goes back to the caller; only the streaming URLs are kept on the client.
  return std::move(token.value().token);
}

}  // namespace zelan
