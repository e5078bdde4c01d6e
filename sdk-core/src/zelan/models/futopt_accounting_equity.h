// Margin equity of a futures and options account: the wire record
// `EquityInner` (one element of "/CAFMAFUNS/CAFMAFUNS") and the record
// `MarginEquity` that JavaScript sees, made from it by fixed differences of
// the gateway's amounts (futopt_accounting_amounts.h).
//
// The gateway names an amount by a side ("db" or "cr"), a kind ("or", "pr",
// "vl", "if") and an item number ("dbor90"). Absent or null amounts count as
// 0; "dbif500", "crif500" and "dbvl1006" are read (a value of the wrong kind
// fails the element) but used by no field.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/lenient.h"
#include "zelan/models/request_fields.h"

namespace zelan {

// One margin-equity element as the gateway sends it; 42 fields in this
// order (also the order of its array form).
struct EquityInner {
  std::string date;
  std::string comp;  // a number on the wire
  std::string sett;  // a number on the wire
  std::string curr;
  std::optional<double> dbor0, cror0, dbor1, cror1, dbor10, cror10, dbor14, cror14, dbor20, cror20,
      dbor60, cror60, dbor70, cror70, dbor90, cror90, dbor360, cror360, dbor500, cror500, dbpr500,
      crpr500, dbvl500, crvl500, dbif500, crif500, dbor900, cror900, dbor1000, cror1000, dbvl1006,
      cror1006, dbor1060, cror1060, dbor1070, cror1070, dbor60001, cror60001;
  bool operator==(const EquityInner&) const = default;
};

// One margin-equity entry as JavaScript sees it; every property always set.
struct MarginEquity {
  std::string date;
  std::string branch_no;
  std::string account;
  std::string currency;
  double yesterday_balance = 0;   // dbor0 − cror0
  double today_balance = 0;       // dbor90 − cror90
  double initial_margin = 0;      // cror500 − dbor500
  double maintenance_margin = 0;  // crpr500 − dbpr500
  double clearing_margin = 0;     // crvl500 − dbvl500
  double today_equity = 0;        // dbor900 − cror900
  double today_deposit = 0;       // dbor1
  double today_withdrawal = 0;    // cror1
  double today_trading_fee = 0;   // (cror10 − dbor10) + (cror14 − dbor14)
  double today_trading_tax = 0;   // cror20 − dbor20
  double receivable_premium = 0;  // dbor70
  double payable_premium = 0;     // cror70
  double excess_margin = 0;       // (dbor500 − cror500) + (dbor900 − cror900)
  double available_margin = 0;    // dbor1000 − cror1000
  double disgorgement = 0;        // cror1006
  double opt_pnl = 0;             // dbor1060 − cror1060
  double opt_value = 0;           // dbor1070 − cror1070
  double opt_long_value = 0;      // dbor1070
  double opt_short_value = 0;     // cror1070
  double fut_realized_pnl = 0;    // dbor60 − cror60
  double fut_unrealized_pnl = 0;  // dbor360 − cror360
  double buy_lot = 0;             // cror60001
  double sell_lot = 0;            // dbor60001
  bool operator==(const MarginEquity&) const = default;
};

// The wire keys, in the gateway's order.
constexpr auto describe(std::type_identity<EquityInner>) {
  using R = EquityInner;
  using namespace req;
  return record<R>("EquityInner", key_field("date", &R::date),
                   key_field("comp", &R::comp).read_with(wire::json_number_to_f64_string),
                   key_field("sett", &R::sett).read_with(wire::json_number_to_f64_string),
                   key_field("curr", &R::curr), key_field("dbor0", &R::dbor0),
                   key_field("cror0", &R::cror0), key_field("dbor1", &R::dbor1),
                   key_field("cror1", &R::cror1), key_field("dbor10", &R::dbor10),
                   key_field("cror10", &R::cror10), key_field("dbor14", &R::dbor14),
                   key_field("cror14", &R::cror14), key_field("dbor20", &R::dbor20),
                   key_field("cror20", &R::cror20), key_field("dbor60", &R::dbor60),
                   key_field("cror60", &R::cror60), key_field("dbor70", &R::dbor70),
                   key_field("cror70", &R::cror70), key_field("dbor90", &R::dbor90),
                   key_field("cror90", &R::cror90), key_field("dbor360", &R::dbor360),
                   key_field("cror360", &R::cror360), key_field("dbor500", &R::dbor500),
                   key_field("cror500", &R::cror500), key_field("dbpr500", &R::dbpr500),
                   key_field("crpr500", &R::crpr500), key_field("dbvl500", &R::dbvl500),
                   key_field("crvl500", &R::crvl500), key_field("dbif500", &R::dbif500),
                   key_field("crif500", &R::crif500), key_field("dbor900", &R::dbor900),
                   key_field("cror900", &R::cror900), key_field("dbor1000", &R::dbor1000),
                   key_field("cror1000", &R::cror1000), key_field("dbvl1006", &R::dbvl1006),
                   key_field("cror1006", &R::cror1006), key_field("dbor1060", &R::dbor1060),
                   key_field("cror1060", &R::cror1060), key_field("dbor1070", &R::dbor1070),
                   key_field("cror1070", &R::cror1070), key_field("dbor60001", &R::dbor60001),
                   key_field("cror60001", &R::cror60001));
}

constexpr auto describe(std::type_identity<MarginEquity>) {
  using R = MarginEquity;
  using namespace req;
  return record<R>(
      "MarginEquity", shown("date", &R::date), shown("branch_no", &R::branch_no),
      shown("account", &R::account), shown("currency", &R::currency),
      shown("yesterday_balance", &R::yesterday_balance), shown("today_balance", &R::today_balance),
      shown("initial_margin", &R::initial_margin),
      shown("maintenance_margin", &R::maintenance_margin),
      shown("clearing_margin", &R::clearing_margin), shown("today_equity", &R::today_equity),
      shown("today_deposit", &R::today_deposit), shown("today_withdrawal", &R::today_withdrawal),
      shown("today_trading_fee", &R::today_trading_fee),
      shown("today_trading_tax", &R::today_trading_tax),
      shown("receivable_premium", &R::receivable_premium),
      shown("payable_premium", &R::payable_premium), shown("excess_margin", &R::excess_margin),
      shown("available_margin", &R::available_margin), shown("disgorgement", &R::disgorgement),
      shown("opt_pnl", &R::opt_pnl), shown("opt_value", &R::opt_value),
      shown("opt_long_value", &R::opt_long_value), shown("opt_short_value", &R::opt_short_value),
      shown("fut_realized_pnl", &R::fut_realized_pnl),
      shown("fut_unrealized_pnl", &R::fut_unrealized_pnl), shown("buy_lot", &R::buy_lot),
      shown("sell_lot", &R::sell_lot));
}

// The public record of one wire element; fails only on an amount overflow.
Result<MarginEquity> margin_equity_of(const EquityInner& wire);

// One element of "/CAFMAFUNS/CAFMAFUNS" read and converted.
Result<MarginEquity> margin_equity_from_value(const Json& value);

// The whole "/CAFMAFUNS/CAFMAFUNS" list: a JSON array, read element by
// element; the first failure is the list's (a reader error).
Result<std::vector<MarginEquity>> margin_equity_list(const Json& value);

}  // namespace zelan
