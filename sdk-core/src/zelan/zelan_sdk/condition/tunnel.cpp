/*
 * Turns tunnel requests into ConditionSet records, pulls the web API's answer out of a reply, and
 * judges the reply code.
 */
#include "zelan/zelan_sdk/condition/tunnel.h"

#include "base/no_destructor.h"

namespace zelan::condition {

ConditionSet tunnel_body(const TunnelRequest& request) {
  return new_condition_set(std::string(request.webapi), write_json(request.request),
                           request.market);
}

const Json& tunnel_response(const Json& reply) {
  // A shared null is returned by reference, so a missing RESPONSE needs no copy; NoDestructor
  // keeps it alive through exit.
  static const NoDestructor<Json> null_value;
  if (!reply.is_object()) return null_value.get();
  auto it = reply.find("RESPONSE");
  return it == reply.end() ? null_value.get() : *it;
}

Status judge_reply(const Reply& reply) {
  // The code must be exactly "0"; "00", for example, fails.
  if (reply.reply_code == "0") return ok_status();
  return SdkError::with_text(SdkError::Kind::OtherError, reply.advisory);
}

Result<ConditionOrderResult> placing_result(const Json& reply) {
  // A reading failure comes first, then the reply code is judged, and only then is the order
  // returned.
  ZELAN_ASSIGN_OR_RETURN(ConditionResult answer, read_response<ConditionResult>(reply));
  ZELAN_RETURN_IF_ERROR(judge_reply(answer.reply));
  return std::move(answer.order);
}

}  // namespace zelan::condition
