// The bank balance and the unrealized gains and losses of a stock account:
// each record is at once the gateway's wire record and the record
// JavaScript sees.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/lenient.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/wire_described.h"

namespace zelan {

// The balance of the settlement bank account in one currency.
struct BankBalance {
  std::string branch_no;               // "comp", a JSON number on the wire
  std::string account;                 // "sett"
  std::string currency;                // "curr"
  std::int64_t balance = 0;            // "dbor"
  std::int64_t available_balance = 0;  // "dbpr"
  bool operator==(const BankBalance&) const = default;
};

constexpr auto describe(std::type_identity<BankBalance>) {
  using R = BankBalance;
  using namespace req;
  return record<R>(
      "BankBalance",
      field("branch_no", "comp", &R::branch_no).read_with(wire::json_number_to_f64_string),
      field("account", "sett", &R::account), field("currency", "curr", &R::currency),
      field("balance", "dbor", &R::balance),
      field("available_balance", "dbpr", &R::available_balance));
}

// The New Taiwan dollar entry of a status-checked bank balance reply: the
// first element of "/XBBASLDRS/XBBASLDRS/0/XBBASLDRS/XBBASLDRS" that is an
// object whose "curr" is exactly "TWD". Every "TWD" entry must read
// (OtherError with the reader's text); no list there (or not an array):
// EmptyTargetResponseError; no "TWD" entry: SettlementBankNotSupportedError.
// Each failure is returned as a plain message of the error's display text.
Result<BankBalance> bank_balance_from_reply(const Json& reply);

// One position with its unrealized gain and loss.
struct Unrealized {
  std::string date;                             // "date"
  std::string account;                          // "sett"
  std::string branch_no;                        // "comp", a JSON number on the wire
  std::string stock_no;                         // "symb"
  BSAction buy_sell = BSAction::UnDefined;      // "losh"
  OrderType order_type = OrderType::UnDefined;  // "astr"
  double cost_price = 0;                        // "aspr"
  std::int64_t tradable_qty = 0;                // "asvs"
  std::int64_t today_qty = 0;                   // "assh"
  std::int32_t unrealized_profit = 0;           // "jodo30060"
  std::int32_t unrealized_loss = 0;             // "joco30060"
  bool operator==(const Unrealized&) const = default;
};

constexpr auto describe(std::type_identity<Unrealized>) {
  using R = Unrealized;
  using namespace req;
  using namespace wire;
  return record<R>(
      "Unrealized", field("date", "date", &R::date), field("account", "sett", &R::account),
      field("branch_no", "comp", &R::branch_no).read_with(json_number_to_f64_string),
      field("stock_no", "symb", &R::stock_no),
      field("buy_sell", "losh", &R::buy_sell).read_with(parse_bs_action),
      field("order_type", "astr", &R::order_type).read_with(parse_order_type),
      field("cost_price", "aspr", &R::cost_price), field("tradable_qty", "asvs", &R::tradable_qty),
      field("today_qty", "assh", &R::today_qty),
      field("unrealized_profit", "jodo30060", &R::unrealized_profit),
      field("unrealized_loss", "joco30060", &R::unrealized_loss));
}

// The positions of a status-checked unrealized reply: "XBBASLDRS" absent or
// null, or nothing at "/XBBASLDRS/0/XBBASSETS/XBBASSETS" inside it, is an
// empty list; a reply that is not an object (or one-element array) fails
// with the reader's own error; a list that is not an array or an element
// that does not read is ResponseParseError with the reader's text.
Result<std::vector<Unrealized>> unrealized_from_reply(const Json& reply);

}  // namespace zelan
