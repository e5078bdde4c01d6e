// The gateway's web-API tunnel: the one road of every conditional-order
// operation. A tunnel request names a web API ("Subscribe", "QCT01", ...)
// and carries that API's request as a compact JSON text; the reply carries
// the API's answer under "RESPONSE".
//
// A tunnel exchange is an operation of the operation layer (operation.h)
// like any other: `tunnel_operation` describes it (the gateway method, the
// account type and permission of its side, the side's common part made
// afresh) and the runners check, send and wait. Placings take the order
// entry's runner (`run_order_entry`, as a stock order does); queries and
// cancellations the waiting request's (`run_request_with`).
//
// Body of a tunnel request: the fresh common part of its side ("domn",
// "sbdm"; never the session's clerk, never the account's keys: the account
// travels inside the request text), "webapi", "request" (the JSON text as a
// JSON string), "lino" for the futures and options night markets ("31",
// "32") and "_json" 1. Changes ("AtxXBFTXORD") are signed on a certificate
// session; queries ("GetXBFTXOrd") never are. "[tag]: {elapsed}" is logged
// at INFO under "client" once the call was made, whatever its outcome.
//
// Answers are judged alike: "replyCode" exactly "0" passes, any other code
// fails with OtherError carrying the "advisory" text; a "RESPONSE" that does
// not read (missing counts as null) fails with the JSON reader's own text.
//
// Thread rules: JavaScript thread. The runners take the SdkClient mutex
// themselves; the caller holds no lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/methods.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/contract_request.h"
#include "zelan/models/enums.h"
#include "zelan/zelan_sdk/operation.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::condition {

// Which side a tunnel exchange works on: stock (a "stock" account,
// StockTrading, "domn" "1") or futures and options (a "futopt" account,
// FutoptTrading, "domn" "2"), both with "sbdm" "0".
enum class Side : std::uint8_t { Stock, FutOpt };

constexpr AccountKind account_kind_of(Side side) {
  return side == Side::Stock ? AccountKind::Stock : AccountKind::FutOpt;
}
constexpr Scope scope_of(Side side) {
  return side == Side::Stock ? Scope::StockTrading : Scope::FutoptTrading;
}

// The operation of one tunnel exchange: `method` (methods::kConditionSet or
// kConditionGet) on `side`, logged under `tag`. `login_record`: the
// exchange writes the login's identity, so the session must hold it
// (NotLoginError). The answer is the whole reply, read by the caller.
constexpr Operation<Json> tunnel_operation(std::string_view tag, GatewayMethod method, Side side,
                                           bool login_record) {
  return Operation<Json>{
      .spec = {.tag = tag,
               .method = method,
               .account = account_kind_of(side),
               .scope = scope_of(side),
               .common = side == Side::Stock ? CommonPart::StockDefault : CommonPart::FutOptDefault,
               .account_keys = false,
               .login_record = login_record},
      .reply = {.pointer = "", .read = &whole_reply},
      .log = {.target = "client", .elapsed = true}};
}

// What one tunnel exchange sends: the web API, its request object and, for
// a futures and options market kind, that kind ("lino" at night).
struct TunnelRequest {
  std::string_view webapi;
  Json request;
  std::optional<FutOptConditionMarketType> market;
};

// The tunnel record of a request: the request object as compact JSON (keys
// in byte order) and the night-market session code.
ConditionSet tunnel_body(const TunnelRequest& request);

// A query or cancellation: the checks of `op`, then `make(client)` (a
// Result<TunnelRequest>, which may refuse without sending) under the
// SdkClient mutex, the send and the wait with the mutex held; the reply,
// which has passed the reply status check.
template <class Make>
Result<Json> run_tunnel_request(SdkClient& client, const Operation<Json>& op,
                                const Account& account, Make&& make) {
  return run_request_with(client, op, account, [&](SdkClient& held) -> Result<ConditionSet> {
    Result<TunnelRequest> request = make(held);
    if (!request.ok()) return std::move(request).error();
    return tunnel_body(*request);
  });
}

// The identifier of a new conditional order, from a placing's reply: the
// ConditionResult under "RESPONSE", judged; the GUID may be absent.
Result<ConditionOrderResult> placing_result(const Json& reply);

// A placing: the order entry's runner with `op` (its checks under the
// SdkClient mutex, then `make(client)`, a Result<TunnelRequest> that may
// refuse without sending, then the send; the wait without the mutex), and
// the placing's result.
template <class Make>
Result<ConditionOrderResult> run_tunnel_entry(SdkClient& client, const Operation<Json>& op,
                                              const Account& account, Make&& make) {
  Result<Json> reply =
      run_order_entry(client, op, account, [&](SdkClient& held) -> Result<PendingReply> {
        Result<TunnelRequest> request = make(held);
        if (!request.ok()) return std::move(request).error();
        return send_operation(held, op.spec, account, tunnel_body(*request));
      });
  if (!reply.ok()) return std::move(reply).error();
  return placing_result(*reply);
}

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

}  // namespace zelan::condition
