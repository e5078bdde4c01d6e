// The envelope of a query reply that is read for one member only: the reply
// read as a record of one optional field holding any JSON value (an object
// by key, or an array of exactly one element), null counting as absent.
//
//   struct InventoryResponse {
//     static constexpr std::string_view name = "InventoryResponse";  // for error texts
//     static constexpr std::string_view key = "XBFTXACC";
//   };
//   Result<std::optional<Json>> part = read_reply_member<InventoryResponse>(reply);
//
// Thread rules: pure functions; any thread.
#pragma once

#include <optional>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/wire_reader.h"

namespace zelan::wire {

template <class Envelope>
struct ReplyMember {
  std::optional<Json> value;
};

// The member, none, or the reader's error for a reply of another shape.
template <class Envelope>
Result<std::optional<Json>> read_reply_member(const Json& reply) {
  using M = ReplyMember<Envelope>;
  static constexpr Field<M> kFields[] = {field<&M::value, read_opt_raw>(Envelope::key)};
  static constexpr RecordSpec<M> kSpec{Envelope::name, kFields};
  Result<M> read = read_record(reply, kSpec);
  if (!read.ok()) return std::move(read).error();
  return std::move(read).value().value;
}

}  // namespace zelan::wire
