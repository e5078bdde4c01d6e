// The estimated margin of a futures and options order ("WktXBFTXAcc" on
// "ICPXBF", "_oxtp" "600"): what the gateway would hold for the order,
// without placing it. A waiting request with the futures and options common
// part, never signed.
//
// The order goes the placement's road (prepare_wire_order,
// UserDefRules::Skipped): check_futopt_order, its symbols taken apart and
// completed from the session's maps; the user-defined text is neither
// checked nor sent, and the date, price, price type, time in force and
// order type stay out of the body. A night order is asked as its day market
// (margin_market_type). A refused order sends nothing.
//
// Thread rules: the operation takes the SdkClient mutex itself (the caller
// holds no lock of the system) and holds it, and the connector's, while it
// waits for the reply.
#pragma once

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/estimate_margin_records.h"
#include "zelan/models/request_account.h"
#include "zelan/models/request_order.h"
#include "zelan/zelan_sdk/futopt/order_queries.h"
#include "zelan/zelan_sdk/operation.h"

namespace zelan::futopt {

// The reply's record at "/XBFTXACC": EmptyTargetResponseError ("查無資料")
// without it; a record that does not read, OtherError with the reader's text.
inline constexpr Operation<EstimateMarginResult> kQueryEstimateMargin{
    {"[query estimate margin]", methods::kEstimateMargin, AccountKind::FutOpt,
     Scope::FutoptTrading, CommonPart::FutOpt},
    {"/XBFTXACC", estimate_margin_from_value, nullptr, SdkError::Kind::OtherError},
    {kResultLogTarget, "[query estimate margin]", true}};

// The result of a status-checked reply, as the operation reads it.
inline Result<EstimateMarginResult> estimate_margin_from_reply(const Json& reply) {
  return read_answer(reply, kQueryEstimateMargin.reply);
}

// The market type the margin is asked for: FutureNight as Future,
// OptionNight as Option, any other as itself.
FutOptMarketType margin_market_type(FutOptMarketType market_type);

// The margin `order` would need: {date, currency, estimate margin}.
Result<EstimateMarginResult> query_estimate_margin(SdkClient& client, const Account& account,
                                                   FutOptOrder order);

}  // namespace zelan::futopt
