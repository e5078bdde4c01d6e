// Which optional members of a time-slice split each slicing method needs.
//
// Thread rules: pure function; any thread.
#pragma once

#include "base/result.h"
#include "zelan/models/contract_request.h"

namespace zelan {

// The end time and the total quantity by slicing method, the end time tested
// first: Type1 takes no end time; Type2 to Type7 need one; Type4 and Type6
// take no total quantity, Type5 and Type7 need one. Only presence counts (an
// empty end time and a total of 0 are present). Before them, an interval
// outside the 32-bit range it travels in is refused. A failure is
// OrderCheckError ParamError naming "interval", "end_time" or
// "total_quantity".
Status check_required(const SplitDescription& split);

}  // namespace zelan
