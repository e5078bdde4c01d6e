// Realized gains and losses: one realized trade as JavaScript sees it, read
// from the gateway's element layout (amounts in a nested "XBBOPAST" list),
// and the summary row that groups the trades of one stock, side and order
// type.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_fields.h"

namespace zelan {

struct RealizedRecord {
  std::string date;                             // "date"
  std::string branch_no;                        // "comp", a JSON number on the wire
  std::string account;                          // "sett"
  std::string stock_no;                         // "symb"
  BSAction buy_sell = BSAction::UnDefined;      // "losh"
  std::int32_t filled_qty = 0;                  // "opsh"
  double filled_price = 0;                      // "oppr"
  OrderType order_type = OrderType::UnDefined;  // "astr"
  std::int32_t realized_profit = 0;  // "jodo10060" of the first "XBBOPAST" entry, 0 when none
  std::int32_t realized_loss = 0;    // "joco10060" of the first "XBBOPAST" entry, 0 when none
  bool operator==(const RealizedRecord&) const = default;
};

constexpr auto describe(std::type_identity<RealizedRecord>) {
  using R = RealizedRecord;
  using namespace req;
  return record<R>("RealizedRecord", shown("date", &R::date), shown("branch_no", &R::branch_no),
                   shown("account", &R::account), shown("stock_no", &R::stock_no),
                   shown("buy_sell", &R::buy_sell), shown("filled_qty", &R::filled_qty),
                   shown("filled_price", &R::filled_price), shown("order_type", &R::order_type),
                   shown("realized_profit", &R::realized_profit),
                   shown("realized_loss", &R::realized_loss));
}

// One group of the summary: the trades of one (stock, side, order type).
struct RealizedSummary {
  std::string start_date;
  std::string end_date;
  std::string branch_no;  // of the group's first trade
  std::string account;    // of the group's first trade
  std::string stock_no;
  BSAction buy_sell = BSAction::UnDefined;
  OrderType order_type = OrderType::UnDefined;
  std::int64_t filled_qty = 0;  // the sum of the quantities
  double filled_avg_price = 0;  // sum of quantity x price over the sum; 0 for a zero sum
  std::int64_t realized_profit_and_loss = 0;  // sum of profit - loss
  bool operator==(const RealizedSummary&) const = default;
};

constexpr auto describe(std::type_identity<RealizedSummary>) {
  using R = RealizedSummary;
  using namespace req;
  return record<R>("RealizedSummary", shown("start_date", &R::start_date),
                   shown("end_date", &R::end_date), shown("branch_no", &R::branch_no),
                   shown("account", &R::account), shown("stock_no", &R::stock_no),
                   shown("buy_sell", &R::buy_sell), shown("order_type", &R::order_type),
                   shown("filled_qty", &R::filled_qty),
                   shown("filled_avg_price", &R::filled_avg_price),
                   shown("realized_profit_and_loss", &R::realized_profit_and_loss));
}

// Reads one element of the realized list (a reader error on failure). An
// empty "XBBOPAST" list gives profit and loss 0.
Result<RealizedRecord> realized_record_from_value(const Json& element);

// The trades of a status-checked realized reply: "XBBOPACCS" absent or
// null, or nothing at "/XBBOPACCS/0/XBBOPRNSS/XBBOPRNSS" inside it, is an
// empty list; a reply that is not an object (or one-element array) fails
// with the reader's own error; a list that is not an array or an element
// that does not read is ResponseParseError with the reader's text.
Result<std::vector<RealizedRecord>> realized_records_from_reply(const Json& reply);

// The groups of `records` by (stock, side, order type), in the order their
// first trade comes; every group dated `start_date` to `end_date`. Sums that
// leave the signed 64-bit range are ResponseParseError naming the field.
Result<std::vector<RealizedSummary>> summarize_realized(const std::vector<RealizedRecord>& records,
                                                        const std::string& start_date,
                                                        const std::string& end_date);

}  // namespace zelan
