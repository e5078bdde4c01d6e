// The one road of a new futures or options order to its gateway form, shared
// by the single placement, the placement batch and the estimated margin:
// the user-defined-text rules (where the caller has them), check_futopt_order,
// the symbols taken apart (decode_futopt_order_symbols) and completed from
// the session's symbol maps (scale_futopt_price: gateway product codes,
// strike texts). The first failure is the result; nothing is sent by it.
//
// Thread rules: JavaScript thread, the SdkClient mutex held (the symbol maps'
// mutexes are taken one at a time after it).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "zelan/models/request_order.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::futopt {

// Where the user-defined-text rules stand on the road.
enum class UserDefRules : std::uint8_t {
  // Neither rule (the estimated margin: the text is neither checked nor sent).
  Skipped,
  // Both rules before the order check (a single placement): a refused order
  // has still posted its events.
  BeforeCheck,
  // The invalid-character rule before the check, the length rule after it (a
  // placement batch): an order refused by its check is never cut and posts
  // no UserDefTooLong.
  AroundCheck,
};

// The gateway form of `order`, the rules' WARN line and events under `tag`.
Result<FutOptWireOrder> prepare_wire_order(SdkClient& client, FutOptOrder order,
                                           UserDefRules rules, std::string_view tag);

}  // namespace zelan::futopt
