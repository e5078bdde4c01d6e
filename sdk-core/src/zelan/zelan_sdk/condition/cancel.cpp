/*
 * Cancels a conditional order through the tunnel. run_tunnel_request runs the operation built for
 * the market's side and calls the request-building lambda with the client it holds. The reply is
 * then read as a CancelResult and judged by judge_reply, and its advisory text is returned.
 */
#include "zelan/zelan_sdk/condition/cancel.h"

#include <utility>

#include "base/json.h"
#include "zelan/methods.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/market_side.h"
#include "zelan/zelan_sdk/condition/tunnel.h"

namespace zelan::condition {

Result<std::string> cancel_condition_order(SdkClient& client, const Account& account,
                                           const std::string& guid, MarketKind market) {
  const Operation<Json> op =
      tunnel_operation("cancel_condition_order", methods::kConditionSet, side_of(market), true);
  ZELAN_ASSIGN_OR_RETURN(
      Json reply,
      run_tunnel_request(client, op, account, [&](SdkClient& held) -> Result<TunnelRequest> {
        Json request = Json::object();
        request["cancelCH"] = std::string(kSubscribeChannel);
        // The personal identifier is read from the client handed to the lambda, so it comes from
        // the session as it stands while the request is built.
        request["cancelUser"] = held.personal_info->ptid;
        request["guid"] = guid;
        return TunnelRequest{"CancelSubScribe", std::move(request), market};
      }));
  ZELAN_ASSIGN_OR_RETURN(CancelResult answer, read_response<CancelResult>(reply));
  ZELAN_RETURN_IF_ERROR(judge_reply(answer.reply));
  return std::move(answer.reply.advisory);
}

}  // namespace zelan::condition
