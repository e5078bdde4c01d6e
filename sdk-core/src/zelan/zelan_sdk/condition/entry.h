// The one preamble of every conditional placing (conditions, stop, day
// trade, time slice, trailing profit; stock and futures and options): a
// tunnel operation on the order entry's runner (tunnel.h, operation.h), the
// same runner a stock order takes.
//
// In this order, the first failure decides and nothing is sent before all
// have passed:
//  1. under the SdkClient mutex, the operation's checks: the account (one
//     of the session's, of the type stored at login, which the caller's
//     object must name; admitted by the login kind that matches the
//     certificate state: AccountTypeError "帳號類別錯誤"), the session logged
//     in and its login record held (NotLoginError), the permission of the
//     side (StockTrading, FutoptTrading);
//  2. the placing's own checks of its order (`check`);
//  3. with a validity: the start date's form (DateFormatError) and the end
//     date's window from today's UTC date (DateOutOfRangeError naming the
//     window), today read from the one clock (dates::now());
//  4. the placing's request (`build`), which may still refuse.
// Then the request goes through the tunnel and "[tag]: {elapsed}" is
// logged; the answer is the new order's GUID, which the gateway may leave
// out.
//
// Thread rules: JavaScript thread; the runner takes the SdkClient mutex.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/dates.h"
#include "base/result.h"
#include "zelan/models/auth_records.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/contracts.h"
#include "zelan/zelan_sdk/condition/tunnel.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::condition {

// The operation of a placing on `side`, logged under `tag`.
constexpr Operation<Json> placing_operation(std::string_view tag, Side side) {
  return tunnel_operation(tag, methods::kConditionSet, side, true);
}

// The validity dates of a placing and the window its end date must lie in.
struct Validity {
  std::string_view start_date;
  std::string_view end_date;
  int days = kConditionWindowDays;
  std::string_view name = kConditionWindowName;
};

// What a placing builds its request from, once the preamble has passed.
struct EntryContext {
  const Account& account;        // the caller's account; its type is the stored one
  const PersonalInfo& personal;  // the session's login record
  dates::Instant now;            // the moment the dates were judged at
  std::string start_date;        // "%Y/%m/%d"; empty without a validity
  std::string end_date;          // "%Y/%m/%d"; empty without a validity

  ContractBasics basics(StopSign stop_sign) const {
    return ContractBasics{start_date, end_date, stop_sign, account, personal};
  }
};

// Runs a placing as above. `check()` gives a Status; `build(context)` a
// Result<TunnelRequest>.
template <class Check, class Build>
Result<ConditionOrderResult> run_placing(SdkClient& client, const Operation<Json>& op,
                                         const Account& account, std::optional<Validity> validity,
                                         Check&& check, Build&& build) {
  return run_tunnel_entry(client, op, account, [&](SdkClient& held) -> Result<TunnelRequest> {
    ZELAN_RETURN_IF_ERROR(check());
    EntryContext context{account, *held.personal_info, dates::now(), {}, {}};
    if (validity) {
      ZELAN_ASSIGN_OR_RETURN(context.start_date, normalize_date_text(validity->start_date));
      ZELAN_ASSIGN_OR_RETURN(context.end_date,
                             check_end_date_window(validity->end_date, validity->days,
                                                   validity->name, context.now));
    }
    return build(static_cast<const EntryContext&>(context));
  });
}

}  // namespace zelan::condition
