// What stock and futures and options batches ("BatXBFTXOrd") share: the
// count limit, the sending of a batch body with its numbered entries, and
// the answer of a batch list or batch detail reply ("_oxtp" "120", "100").
//
// The status check passes a batch reply that holds "/XBFTXORDS" whatever its
// top-level status says; the batch's own status block then decides.
//
// Thread rules: `send_batch` needs the SdkClient mutex held; the rest are
// pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/batch_records.h"
#include "zelan/models/wire_reader.h"
#include "zelan/types.h"
#include "zelan/zelan_sdk/operation.h"

namespace zelan {

// BatchOrderLengthTooLong (naming `limit`) when a batch holds more than
// `limit` entries.
inline Status check_batch_limit(std::size_t size, std::size_t limit) {
  if (size <= limit) return ok_status();
  return OrderCheckError{OrderCheckError::Kind::BatchOrderLengthTooLong, {},
                         static_cast<std::int64_t>(limit)};
}

// The entries of a batch, one per item in list order.
template <class Entry, class Item>
std::vector<Entry> entries_of(const std::vector<Item>& items, Entry (*convert)(const Item&)) {
  std::vector<Entry> out;
  out.reserve(items.size());
  for (const Item& item : items) out.push_back(convert(item));
  return out;
}

// Frames and sends one batch: the head's keys, the entries numbered by
// `write_batch_entries` (found with the entry type), without waiting; the
// caller holds the SdkClient mutex. ConnectionClosed without a connector.
template <class Entry, class Head>
Result<PendingReply> send_batch(SdkClient& client, const OperationSpec& spec,
                                const Account& account, BatchBody<Entry, Head> body) {
  if (!client.connector) return ConnectionClosed{};
  const auto command =
      make_command(std::optional<Account>(account), operation_common(client, spec, false),
                   std::move(body));
  MethodRequest request = method_request(command);
  write_batch_entries(request.body, command.data.entries);
  return client.connector->start_method_call(spec.method, std::move(request));
}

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
