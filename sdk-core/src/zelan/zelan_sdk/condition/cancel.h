// Cancelling a conditional order by the identifier its placing returned,
// through the web-API tunnel ("CancelSubScribe" on "AtxXBFTXORD", signed on
// a certificate session).
//
// Thread rules: JavaScript thread; takes the SdkClient mutex, and the
// connector's from the send until the reply.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::condition {

// Checks the account against the session (of the market kind's side: a
// "stock" account when absent, "futopt" otherwise), the login and the
// permission; sends {"cancelCH": "32802", "cancelUser": the session's
// personal identifier, "guid": the identifier unaltered} and gives the
// gateway's advisory text when "replyCode" is "0" (OtherError with that
// text otherwise). A session without its login record is NotLoginError.
Result<std::string> cancel_condition_order(SdkClient& client, const Account& account,
                                           const std::string& guid,
                                           std::optional<FutOptConditionMarketType> market);

}  // namespace zelan::condition
