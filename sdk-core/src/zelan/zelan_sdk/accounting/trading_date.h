// The trading date that the realized queries ask for: the information date
// of the day-trade and stock information of one symbol ("RepXBIFSINS" on
// "ICPXBI").
//
// Thread rules: JavaScript thread, with the SdkClient mutex held by the
// caller.
#pragma once

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::accounting {

// Checks the account (no permission is asked), sends the information
// request for `symbol` and gives the date ("ggdd") of the first information
// element of the reply.
Result<std::string> trading_date(SdkClient& client, const Account& account,
                                 const std::string& symbol);

// The date of a status-checked information reply: the list at
// "/XBIFSINSS/XBIFSINSS/0/XPIGAUGES/XPIGAUGES" (none:
// EmptyTargetResponseError), elements whose "ggno" is 3 passed over, the
// first other element's "ggdd" text (no such element: EmptyDataError). A
// list that is not an array, an element that is not an object with an
// integer "ggno", or a "ggdd" that is missing or not a text is OtherError
// with the reader's text.
Result<std::string> information_date_from_reply(const Json& reply);

}  // namespace zelan::accounting
