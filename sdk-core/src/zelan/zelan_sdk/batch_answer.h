// The answer of a batch list or batch detail reply ("BatXBFTXOrd" with
// "_oxtp" "120" or "100"), for stock and futures and options batches alike.
//
// The status check passes a batch reply that holds "/XBFTXORDS" whatever its
// top-level status says; the batch's own status block then decides.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/wire_reader.h"
#include "zelan/types.h"

namespace zelan {

// The list at "/XBFTXORDS/XBFTXORDS" read by `read` (ResponseParseError with
// the reader's text when it does not read); without it, the failure of the
// batch's status block "/XBFTXORDS/TAStatus" (ResponseError with its cause),
// or else an empty list.
template <class T>
Result<std::vector<T>> batch_query_answer(const Json& reply,
                                          Result<std::vector<T>> (*read)(const Json&)) {
  if (const Json* list = json_at(reply, "/XBFTXORDS/XBFTXORDS")) {
    auto records = read(*list);
    if (!records.ok()) return wire::reading_failure(records.error());
    return records;
  }
  if (const Json* batch = json_at(reply, "/XBFTXORDS")) {
    auto checked = check_response_status(*batch);
    if (!checked.ok()) return std::move(checked).error();
  }
  return std::vector<T>{};
}

}  // namespace zelan
