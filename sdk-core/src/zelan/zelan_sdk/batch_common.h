// What stock and futures and options batches ("BatXBFTXOrd") share: the
// count limit, the sending of a batch body with its numbered entries, and
// the answers of a batch reply: the order results of a batch entry (new
// orders, changes, cancellations) and of a batch list or batch detail
// ("_oxtp" "120", "100").
//
// The status check passes a batch reply that holds "/XBFTXORDS" whatever its
// top-level status says. A reply that holds orders carries its outcomes per
// order; one that holds none is judged by its status blocks
// (`batch_refusal`), so that a refused batch is the gateway's cause, never
// an empty success or "查無資料".
//
// Thread rules: `send_batch` needs the SdkClient mutex held and
// `run_batch_entry` takes it itself; the rest are pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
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
  MethodRequest request = method_request_tree(command);
  write_batch_entries(request.body, command.data.entries);
  return client.connector->start_method_call(spec.method, std::move(request));
}

// Where a batch reply lists its orders (or its batches).
inline constexpr std::string_view kBatchListPointer = "/XBFTXORDS/XBFTXORDS";

// The refusal of a batch reply that holds no orders: nothing at
// "/XBFTXORDS/XBFTXORDS", or null, or an empty list or record there (the
// batch member itself null or empty included). Such a reply is refused by
// the failure of the batch's own status block "/XBFTXORDS/TAStatus", else
// by that of the reply's "/TAStatus", each judged as the status check
// judges a reply's block: ResponseError with the block's cause,
// ResponseParseError for a block that does not read. A reply that holds
// orders, or whose blocks report no failure, is not refused (ok), and
// neither is one without a batch member at all (the status check judged
// it whole).
Status batch_refusal(const Json& reply);

// The order results of a batch entry's reply: its refusal (batch_refusal)
// first; then the list at "/XBFTXORDS/XBFTXORDS" read by `read`
// (ResponseParseError with the reader's text when it does not read), or
// EmptyTargetResponseError without it.
template <class T>
Result<std::vector<T>> batch_entry_answer(const Json& reply,
                                          Result<std::vector<T>> (*read)(const Json&)) {
  ZELAN_RETURN_IF_ERROR(batch_refusal(reply));
  const Json* list = json_at(reply, kBatchListPointer);
  if (list == nullptr) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  auto records = read(*list);
  if (!records.ok()) return wire::reading_failure(records.error());
  return records;
}

// The answer of a batch list or detail reply: its refusal (batch_refusal)
// first; then the list at "/XBFTXORDS/XBFTXORDS" read by `read`
// (ResponseParseError with the reader's text when it does not read), or an
// empty list without it.
template <class T>
Result<std::vector<T>> batch_query_answer(const Json& reply,
                                          Result<std::vector<T>> (*read)(const Json&)) {
  ZELAN_RETURN_IF_ERROR(batch_refusal(reply));
  const Json* list = json_at(reply, kBatchListPointer);
  if (list == nullptr) return std::vector<T>{};
  auto records = read(*list);
  if (!records.ok()) return wire::reading_failure(records.error());
  return records;
}

// A batch entry: `run_order_entry` of `op` (its checks, `enter` under the
// SdkClient mutex, the wait with no lock held, the elapsed-time line), with
// the reply answered by batch_entry_answer and `op`'s reader.
template <class T, class Enter>
Result<std::vector<T>> run_batch_entry(SdkClient& client, const Operation<std::vector<T>>& op,
                                       const Account& account, Enter&& enter) {
  const Operation<Json> whole{op.spec, {"", whole_reply}};
  Result<Json> reply = run_order_entry(client, whole, account, std::forward<Enter>(enter));
  if (!reply.ok()) return std::move(reply).error();
  return batch_entry_answer<T>(*reply, op.reply.read);
}

}  // namespace zelan
