// Closed positions of a futures and options account: `CloseRecord`, what
// JavaScript sees of one element of "/OBBINVOIS/OBBINVOIS" (the wire
// records `FutOptInventoryInner` and `FutOptInventoryCell` of
// futopt_keys.h).
//
// An element carries its journal entries under "CAFJOURNS" as
// {"CAFJOURNS": [entries]}: the entry with "jono" 10 gives the transaction
// fee, the one with "jono" 20 the tax, each as "joco" − "jodo" (a later
// entry of the same code replaces an earlier one; other codes are
// ignored). An element without "CAFJOURNS" (absent or null; such rows may
// be subtotals) gives no record and is logged at INFO; one with an empty
// list gives a record without fee and tax. The call/put code is read
// leniently (an unknown code is UnDefined, never a failure).
//
// Thread rules: plain values and pure functions (apart from the log line);
// any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/futopt_keys.h"
#include "zelan/models/request_fields.h"

namespace zelan {

inline constexpr std::string_view kCloseRecordLogTarget =
    "sdk_core::zelan::models::futopt::close_record";

struct CloseRecord {
  std::string date;
  std::string branch_no;
  std::string account;
  std::int32_t position_kind = 0;
  std::string order_no;
  FutOptOrderType order_type = FutOptOrderType::UnDefined;
  std::string market;
  std::string symbol;
  std::string expiry_date;
  std::optional<double> strike_price;
  std::optional<CallPut> call_put;
  BSAction buy_sell = BSAction::UnDefined;
  double price = 0;
  std::int32_t orig_lots = 0;
  std::optional<double> transaction_fee;  // "jono" 10: joco − jodo
  std::optional<double> tax;              // "jono" 20: joco − jodo
  bool operator==(const CloseRecord&) const = default;
};

constexpr auto describe(std::type_identity<CloseRecord>) {
  using R = CloseRecord;
  using namespace req;
  return record<R>("CloseRecord", shown("date", &R::date), shown("branch_no", &R::branch_no),
                   shown("account", &R::account), shown("position_kind", &R::position_kind),
                   shown("order_no", &R::order_no), shown("order_type", &R::order_type),
                   shown("market", &R::market), shown("symbol", &R::symbol),
                   shown("expiry_date", &R::expiry_date), shown("strike_price", &R::strike_price),
                   shown("call_put", &R::call_put), shown("buy_sell", &R::buy_sell),
                   shown("price", &R::price), shown("orig_lots", &R::orig_lots),
                   shown("transaction_fee", &R::transaction_fee), shown("tax", &R::tax));
}

// The record of one element that has its journal entries (`cafjourns`
// present); fails when they hold no "CAFJOURNS" list, when an entry does not
// read, or on an amount overflow.
Result<CloseRecord> close_record_of(const FutOptInventoryInner& wire);

// The whole "/OBBINVOIS/OBBINVOIS" list: a JSON array; elements without
// journal entries are passed over (INFO line naming the element); the first
// failure is the list's (a reader error).
Result<std::vector<CloseRecord>> close_record_list(const Json& value);

}  // namespace zelan
