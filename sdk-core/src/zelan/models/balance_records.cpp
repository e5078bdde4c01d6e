/*
 * Reads the gateway's bank balance and unrealized replies into records. For the bank balance, it
 * walks a fixed JSON path to a list and reads each entry whose currency is exactly "TWD" through
 * the record's description. It keeps the first such entry and turns each failure into a plain text
 * error. For the unrealized list, it first takes the reply's "XBBASLDRS" member, then collects
 * records from a path inside it; a missing member or path gives an empty list.
 */
#include "zelan/models/balance_records.h"

#include <optional>
#include <utility>

#include "zelan/models/reply_member.h"

namespace zelan {
namespace {

constexpr std::string_view kBankList = "/XBBASLDRS/XBBASLDRS/0/XBBASLDRS/XBBASLDRS";
constexpr std::string_view kUnrealizedList = "/XBBASLDRS/0/XBBASSETS/XBBASSETS";

// Only an object with a string "curr" equal to "TWD" byte for byte matches; "twd" or a numeric
// "curr" is skipped.
bool is_twd_entry(const Json& element) {
  if (!element.is_object()) return false;
  auto curr = element.find("curr");
  return curr != element.end() && curr->is_string() && curr->get<std::string>() == "TWD";
}

Error plain(SdkError error) { return std::move(error).into_text_error(); }

// The reply of the unrealized query: only "XBBASLDRS" is read.
struct UnrealizedResponse {
  static constexpr std::string_view name = "UnrealizedResponse";
  static constexpr std::string_view key = "XBBASLDRS";
};

}  // namespace

Result<BankBalance> bank_balance_from_reply(const Json& reply) {
  const Json* list = json_at(reply, kBankList);
  if (list == nullptr || !list->is_array()) {
    return plain(SdkError::of(SdkError::Kind::EmptyTargetResponseError));
  }
  std::optional<BankBalance> first;
  for (const Json& element : *list) {
    if (!is_twd_entry(element)) continue;
    Result<BankBalance> read = wire::read_described<BankBalance>(element);
    if (!read.ok()) {
      return plain(SdkError::with_text(SdkError::Kind::OtherError, wire::error_text(read.error())));
    }
    // Later TWD entries are still read, so a bad one fails the whole call, but only the first is
    // kept.
    if (!first) first = std::move(read).value();
  }
  if (!first) return plain(SdkError::of(SdkError::Kind::SettlementBankNotSupportedError));
  return std::move(*first);
}

Result<std::vector<Unrealized>> unrealized_from_reply(const Json& reply) {
  auto part = wire::read_reply_member<UnrealizedResponse>(reply);
  if (!part.ok()) return std::move(part).error();
  if (!part.value()) return std::vector<Unrealized>{};
  const Json* list = json_at(*part.value(), kUnrealizedList);
  if (list == nullptr) return std::vector<Unrealized>{};
  return wire::collect_records<&wire::read_described<Unrealized>>(*list);
}

}  // namespace zelan
