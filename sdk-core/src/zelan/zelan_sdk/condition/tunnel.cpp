#include "zelan/zelan_sdk/condition/tunnel.h"

#include <chrono>

#include "base/duration_text.h"
#include "base/logger.h"
#include "zelan/models/request_envelope.h"

namespace zelan::condition {

StockCommon tunnel_common(Side side) {
  return side == Side::Stock ? StockCommon::stock_default() : StockCommon::futopt_default();
}

Result<Json> call_tunnel(SdkClient& client, const GatewayMethod& method, Side side,
                         ConditionSet data) {
  if (!client.connector) return ConnectionClosed{};
  return client.connector->call_method(
      method, method_request(make_command<ConditionSet>(std::nullopt, tunnel_common(side),
                                                        std::move(data))));
}

Result<Json> send_tunnel(SdkClient& client, const TunnelCall& call, const Json& request,
                         std::optional<FutOptConditionMarketType> market) {
  ConditionSet data = new_condition_set(std::string(call.webapi), write_json(request), market);
  const auto started = std::chrono::steady_clock::now();
  Result<Json> reply = call_tunnel(client, call.method, call.side, std::move(data));
  ZELAN_INFO("client", "[{}]: {}", call.tag,
             duration_text(std::chrono::steady_clock::now() - started));
  return reply;
}

const Json& tunnel_response(const Json& reply) {
  static const Json null_value;
  if (!reply.is_object()) return null_value;
  auto it = reply.find("RESPONSE");
  return it == reply.end() ? null_value : *it;
}

Status judge_reply(const Reply& reply) {
  if (reply.reply_code == "0") return ok_status();
  return SdkError::with_text(SdkError::Kind::OtherError, reply.advisory);
}

Result<std::vector<ConditionDetail>> convert_condition_results(ConditionDetailResult result) {
  ZELAN_RETURN_IF_ERROR(judge_reply(result.reply));
  return std::move(result.responses).value_or(std::vector<ConditionDetail>{});
}

Result<ConditionOrderResult> placing_result(const Json& reply) {
  ZELAN_ASSIGN_OR_RETURN(ConditionResult answer, read_response<ConditionResult>(reply));
  ZELAN_RETURN_IF_ERROR(judge_reply(answer.reply));
  return std::move(answer.order);
}

Result<ConditionOrderResult> place_through_tunnel(SdkClient& client, const TunnelCall& call,
                                                  const Json& request,
                                                  std::optional<FutOptConditionMarketType> market) {
  ZELAN_ASSIGN_OR_RETURN(Json reply, send_tunnel(client, call, request, market));
  return placing_result(reply);
}

}  // namespace zelan::condition
