#include "zelan/zelan_sdk/condition/cancel.h"

#include <mutex>
#include <utility>

#include "base/json.h"
#include "zelan/methods.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/market_side.h"
#include "zelan/zelan_sdk/condition/tunnel.h"

namespace zelan::condition {

Result<std::string> cancel_condition_order(SdkClient& client, const Account& account,
                                           const std::string& guid, MarketKind market) {
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_side(client, account, market));
  if (!client.personal_info) return SdkError::of(SdkError::Kind::NotLoginError);
  Json request = Json::object();
  request["cancelCH"] = std::string(kSubscribeChannel);
  request["cancelUser"] = client.personal_info->ptid;
  request["guid"] = guid;
  const TunnelCall call{.tag = "cancel_condition_order",
                        .method = methods::kConditionSet,
                        .side = side_of(market),
                        .webapi = "CancelSubScribe"};
  ZELAN_ASSIGN_OR_RETURN(Json reply, send_tunnel(client, call, request, market));
  ZELAN_ASSIGN_OR_RETURN(CancelResult answer, read_response<CancelResult>(reply));
  ZELAN_RETURN_IF_ERROR(judge_reply(answer.reply));
  return std::move(answer.reply.advisory);
}

}  // namespace zelan::condition
