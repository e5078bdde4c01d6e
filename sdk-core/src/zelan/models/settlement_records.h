// Settlement records: what the settlement reply holds for one day and the
// record JavaScript sees of it, with the account block and the result.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/request_fields.h"

namespace zelan {

// The settlement amounts of one day. When the day has settlement values
// every field but `date` comes from the first of them (the four totals are
// then always present, an absent operand counting 0); otherwise only `date`
// is present.
struct SettlementDetail {
  std::string date;                                     // "date"
  std::optional<std::string> settlement_date;           // "setd"
  std::optional<std::int64_t> buy_value;                // "cror1"
  std::optional<std::int64_t> buy_fee;                  // "crtx10"
  std::optional<std::int64_t> buy_settlement;           // 0 - "cror1000"
  std::optional<std::int64_t> buy_tax;                  // "crtx20"
  std::optional<std::int64_t> sell_value;               // "dbor1"
  std::optional<std::int64_t> sell_fee;                 // "crmx10"
  std::optional<std::int64_t> sell_settlement;          // "dbor1000"
  std::optional<std::int64_t> sell_tax;                 // "crmx20"
  std::optional<std::int64_t> total_bs_value;           // "cror1" + "dbor1"
  std::optional<std::int64_t> total_fee;                // "crtx10" + "crmx10"
  std::optional<std::int64_t> total_tax;                // "crtx20" + "crmx20"
  std::optional<std::int64_t> total_settlement_amount;  // "dbor1000" - "cror1000"
  std::optional<std::string> currency;                  // "curr"
  bool operator==(const SettlementDetail&) const = default;
};

constexpr auto describe(std::type_identity<SettlementDetail>) {
  using R = SettlementDetail;
  using namespace req;
  return record<R>("SettlementDetail", shown("date", &R::date),
                   shown("settlement_date", &R::settlement_date), shown("buy_value", &R::buy_value),
                   shown("buy_fee", &R::buy_fee), shown("buy_settlement", &R::buy_settlement),
                   shown("buy_tax", &R::buy_tax), shown("sell_value", &R::sell_value),
                   shown("sell_fee", &R::sell_fee), shown("sell_settlement", &R::sell_settlement),
                   shown("sell_tax", &R::sell_tax), shown("total_bs_value", &R::total_bs_value),
                   shown("total_fee", &R::total_fee), shown("total_tax", &R::total_tax),
                   shown("total_settlement_amount", &R::total_settlement_amount),
                   shown("currency", &R::currency));
}

// The account the gateway reports the settlements of.
struct SettlementAccount {
  std::string branch_no;  // "comp" in decimal
  std::string account;    // "ptid"
  bool operator==(const SettlementAccount&) const = default;
};

constexpr auto describe(std::type_identity<SettlementAccount>) {
  using R = SettlementAccount;
  using namespace req;
  return record<R>("SettlementAccount", shown("branch_no", &R::branch_no),
                   shown("account", &R::account));
}

struct SettlementResult {
  SettlementAccount account;
  std::vector<SettlementDetail> details;  // in the reply's order
  bool operator==(const SettlementResult&) const = default;
};

constexpr auto describe(std::type_identity<SettlementResult>) {
  using R = SettlementResult;
  using namespace req;
  return record<R>("SettlementResult", shown("account", &R::account),
                   shown("details", &R::details));
}

// One day of the settlement list ({"date", "XBBOPLDRS"} or its array
// form). The day's values ("XBBOPLDRS": {"XBBOPLDRS": [...]} or [[...]])
// absent, null or an empty list give a date-only detail; present but
// unreadable, or a total that leaves the 64-bit range, is a reader error
// ("integer overflow in `totalFee`").
Result<SettlementDetail> settlement_detail_from_value(const Json& day);

// The settlements of a status-checked reply:
//  - a reply that is not an object (or one-element array): a plain message
//    error with the reader's text;
//  - "XBBOPACCS" absent or null, or "ptid", "comp" or the list inside it
//    absent: EmptyTargetResponseError;
//  - "ptid" not a text, "comp" not a 64-bit integer, the list not an
//    array, a day that does not read: ResponseParseError.
Result<SettlementResult> settlements_from_reply(const Json& reply);

}  // namespace zelan
