// Stock order and fill queries: today's orders ("GetXBFTXOrd" on "ICPXBF"),
// with or without their details, the orders of a date range, and the fills
// of a date range ("GetXBFTXFIL"). All are waiting requests, never signed.
//
// Date texts may be written "%Y%m%d" or "%Y/%m/%d" and go out as "%Y%m%d";
// a text that is no date refuses the call (DateFormatError), and so does an
// end date 31 or more days after the start (DateRangeError); an end before
// the start is accepted. The dates are judged after the account and
// permission checks and before anything is sent.
//
// Thread rules: the operations take the SdkClient mutex themselves (the
// caller holds no lock of the system) and hold it, and the connector's,
// while they wait for the reply.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "zelan/models/fill_records.h"
#include "zelan/models/order_records.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::stock {

// Today's orders of the account (the host's local date);
// EmptyTargetResponseError ("查無資料") without the list at
// "/XBFTXORDS/XBFTXORDS", ResponseParseError when it does not read. The
// detail form sends "_verb": "1".
Result<std::vector<OrderResult>> get_order_results(SdkClient& client, const Account& account);
Result<std::vector<OrderResult>> get_order_results_detail(SdkClient& client,
                                                          const Account& account);

// The orders from `start` to `end` (absent: no end date sent); read as
// get_order_results reads.
Result<std::vector<OrderResult>> order_history(SdkClient& client, const Account& account,
                                               const std::string& start,
                                               const std::optional<std::string>& end);

// The fills from `start` (absent: today, the host's local date; no range
// rule then) to `end`.
Result<std::vector<FilledData>> filled_history(SdkClient& client, const Account& account,
                                               const std::optional<std::string>& start,
                                               const std::optional<std::string>& end);

// The fills of a fill-history reply: a reply that is neither an object nor
// an array of one element (that element standing for "XBFTXFILS") has no
// fills; without "XBFTXFILS", or without the list inside it
// ("/XBFTXFILS/XBFTXFILS"), EmptyTargetResponseError; a list that is not an
// array, or an element that does not read as a fill, ResponseParseError
// with the reader's text.
Result<std::vector<FilledData>> filled_history_from_reply(const Json& reply);

}  // namespace zelan::stock
