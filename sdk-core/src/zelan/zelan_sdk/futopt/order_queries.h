// Futures and options order and fill queries: today's orders ("GetXBFTXOrd"
// on "ICPXBF"), with or without their change steps, the orders of a date
// range, and the fills of one market from a date ("GetXBFTXFIL"). All are
// waiting requests with the futures and options common part ("domn" "2",
// "sbdm" "0"), never signed.
//
// The orders of one market go with "lino" its code as a text ("1", "2",
// "31", "32"); without a market, "lino" is the array of the numbers
// [1, 2, 31, 32]. "_zero" is the number 0, "_verb" the text "1" (details and
// history).
//
// Date texts may be written "%Y%m%d" or "%Y/%m/%d" and go out as "%Y%m%d";
// a text that is no date refuses the call (DateFormatError "日期格式錯誤"),
// and so does an end date 31 or more days after the start (DateRangeError);
// an end before the start is accepted. The dates are judged after the
// account and permission checks and before anything is sent.
//
// Thread rules: the operations take the SdkClient mutex themselves (the
// caller holds no lock of the system) and hold it, and the connector's,
// while they wait for the reply.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/dates.h"
#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/fill_records.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::futopt {

// The log target of the order and fill queries' own lines.
inline constexpr std::string_view kResultLogTarget =
    "sdk_core::zelan::zelan_sdk::futopt::futopt_result";

// The trading date at `now`, "%Y%m%d": the date at UTC+8, except for the
// night markets (FutureNight, OptionNight) before 05:00 at UTC+8, whose
// trading date is the day before. Without a market type, no shift.
std::string futopt_trading_date(std::optional<FutOptMarketType> market_type, dates::Instant now);

// The orders of the trading day (dates::now()) of one market, or of all
// four; EmptyTargetResponseError ("查無資料") without the list at
// "/XBFTXORDS/XBFTXORDS", ResponseParseError when it does not read. The
// detail form sends "_verb": "1" and gets each order's change steps.
Result<std::vector<FutOptOrderResult>> get_order_results(
    SdkClient& client, const Account& account, const std::optional<FutOptMarketType>& market_type);
Result<std::vector<FutOptOrderResult>> get_order_results_detail(
    SdkClient& client, const Account& account, const std::optional<FutOptMarketType>& market_type);

// The orders from `start` to `end` (both required), read as
// get_order_results reads.
Result<std::vector<FutOptOrderResult>> order_history(
    SdkClient& client, const Account& account, const std::string& start, const std::string& end,
    const std::optional<FutOptMarketType>& market_type);

// The fills of one market from `start` to `end` (absent: no "date1", and no
// range rule).
Result<std::vector<FutOptFilledData>> filled_history(SdkClient& client, const Account& account,
                                                     FutOptMarketType market_type,
                                                     const std::string& start,
                                                     const std::optional<std::string>& end);

// The fills of a status-checked fill reply: a reply that is not an object
// has none; without "/XBFTXFILS/XBFTXFILS", EmptyTargetResponseError; a list
// that is not an array, or the first element that does not read as a fill,
// ResponseParseError with the reader's text (nothing read before it kept).
Result<std::vector<FutOptFilledData>> fills_from_reply(const Json& reply);

}  // namespace zelan::futopt
