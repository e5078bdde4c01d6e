// Futures and options batches ("BatXBFTXOrd" on "ICPXBF"): the two reads of
// batches, today's batch list ("_oxtp" "120") and the orders of one batch
// ("_oxtp" "100"). Both are waiting requests with the futures and options
// common part, never signed.
//
// Results: the list at "/XBFTXORDS/XBFTXORDS" (ResponseParseError when it
// does not read); a reply without it is an empty list unless the batch's own
// status block ("/XBFTXORDS/TAStatus") reports a failure, which is then the
// call's ResponseError.
//
// Thread rules: the operations take the SdkClient mutex themselves (the
// caller holds no lock of the system).
#pragma once

#include <vector>

#include "base/result.h"
#include "zelan/models/batch_records.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::futopt {

// Today's batches of the account (the host's local date, dates::now()).
Result<std::vector<BatchResult>> batch_order_list(SdkClient& client, const Account& account);

// The orders of one batch, named by its date and batch sequence number
// (sent unchanged; its function type, branch and account are not sent).
Result<std::vector<FutOptOrderResult>> batch_order_detail(SdkClient& client,
                                                          const Account& account,
                                                          const BatchResult& batch);

// The answer of a batch detail reply, as described above.
Result<std::vector<FutOptOrderResult>> batch_detail_from_reply(const Json& reply);

}  // namespace zelan::futopt
