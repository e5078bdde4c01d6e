// The gateway's web-API tunnel: the one road of every conditional-order
// operation. A tunnel request names a web API ("Subscribe", "QCT01", ...)
// and carries that API's request as a compact JSON text; the reply carries
// the API's answer under "RESPONSE".
//
// Body of a tunnel request: the fresh common part of its side ("domn",
// "sbdm"; never the session's clerk, never an account), "webapi",
// "request" (the JSON text as a JSON string), "lino" for the futures and
// options night markets ("31", "32") and "_json" 1. Changes ("AtxXBFTXORD")
// are signed on a certificate session; queries ("GetXBFTXOrd") never are.
//
// Answers are judged alike: "replyCode" exactly "0" passes, any other code
// fails with OtherError carrying the "advisory" text; a "RESPONSE" that does
// not read (missing counts as null) fails with the JSON reader's own text.
//
// Thread rules: JavaScript thread. `call_tunnel` and `send_tunnel` need the
// SdkClient mutex held by the caller; they take the connector's mutex for
// the send and the whole wait (the threads that deliver replies take
// neither).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/methods.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/contract_request.h"
#include "zelan/models/enums.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::condition {

// Which side's common part a tunnel body carries: stock ("domn" "1") or
// futures and options ("domn" "2"), both with "sbdm" "0".
enum class Side : std::uint8_t { Stock, FutOpt };

// One tunnel exchange as its operation describes it.
struct TunnelCall {
  std::string_view tag;    // the elapsed-time line's "[tag]: "
  GatewayMethod method;    // methods::kConditionSet or methods::kConditionGet
  Side side = Side::Stock;
  std::string_view webapi;  // the web-API identifier
};

// The common part of a tunnel body: StockCommon::stock_default() or
// futopt_default(), made afresh.
StockCommon tunnel_common(Side side);

// Sends one tunnel request and waits for its reply, which has passed the
// reply status check. ConnectionClosed without a connector or connection.
Result<Json> call_tunnel(SdkClient& client, const GatewayMethod& method, Side side,
                         ConditionSet data);

// The exchange of `call`: renders `request` as compact JSON (keys in byte
// order), adds "lino" for a night `market`, sends, waits, and logs
// "[tag]: {elapsed}" at INFO under "client" whatever the outcome.
Result<Json> send_tunnel(SdkClient& client, const TunnelCall& call, const Json& request,
                         std::optional<FutOptConditionMarketType> market = std::nullopt);

// The web API's answer: the reply's "RESPONSE" member; null when the reply is
// not an object or has no such member.
const Json& tunnel_response(const Json& reply);

// The answer read as `R` by its wire record; a reading failure is the JSON
// reader's error unchanged.
template <class R>
Result<R> read_response(const Json& reply) {
  return wire::read_wire<R>(tunnel_response(reply));
}

// The verdict of a web API: passes when "replyCode" is exactly "0", else
// OtherError with the "advisory" text.
Status judge_reply(const Reply& reply);

// The conditional orders of a query's answer, judged by its reply (a list
// that is absent passes as empty).
Result<std::vector<ConditionDetail>> convert_condition_results(ConditionDetailResult result);

// The identifier of a new conditional order, from a placing's reply: the
// ConditionResult under "RESPONSE", judged; the GUID may be absent.
Result<ConditionOrderResult> placing_result(const Json& reply);

// The whole placing road after the checks: send `request` as `call` says and
// read the placing's result.
Result<ConditionOrderResult> place_through_tunnel(
    SdkClient& client, const TunnelCall& call, const Json& request,
    std::optional<FutOptConditionMarketType> market = std::nullopt);

}  // namespace zelan::condition
