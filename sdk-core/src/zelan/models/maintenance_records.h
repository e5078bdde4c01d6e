// Margin maintenance records: the summary and detail lines of the gateway's
// maintenance part ("XPXFIAST"), each at once the wire record and the
// record JavaScript sees, and the query's result.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/lenient.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/wire_described.h"

namespace zelan {

// The account's totals, read from the maintenance part itself.
struct MaintenanceSummary {
  std::int64_t margin_value = 0;                 // "dbor"
  std::int64_t shortsell_value = 0;              // "cror"
  std::optional<std::int64_t> shortsell_margin;  // "dbpr"
  std::optional<std::int64_t> collateral;        // "dbba" (an integer here)
  std::int64_t margin_loan_amt = 0;              // "crpr"
  double maintenance_ratio = 0;                  // "scrn"
  bool operator==(const MaintenanceSummary&) const = default;
};

constexpr auto describe(std::type_identity<MaintenanceSummary>) {
  using R = MaintenanceSummary;
  using namespace req;
  return record<R>("MaintenanceSummary", field("margin_value", "dbor", &R::margin_value),
                   field("shortsell_value", "cror", &R::shortsell_value),
                   field("shortsell_margin", "dbpr", &R::shortsell_margin),
                   field("collateral", "dbba", &R::collateral),
                   field("margin_loan_amt", "crpr", &R::margin_loan_amt),
                   field("maintenance_ratio", "scrn", &R::maintenance_ratio));
}

// One position of the account ("/XPXFSINSS/XPXFSINSS" of the part). The key
// "txtr" must be there; its value may be null (no order type).
struct MaintenanceDetail {
  std::string stock_no;                          // "symb"
  std::string order_no;                          // "cixx"
  std::optional<OrderType> order_type;           // "txtr"
  std::optional<std::int64_t> quantity;          // "txsh"
  std::optional<double> price;                   // "m2mp"
  std::optional<double> cost_price;              // "txpr"
  std::optional<std::int64_t> shortsell_margin;  // "dbpr"
  std::optional<double> collateral;              // "dbba" (a decimal here)
  std::optional<std::int64_t> margin_loan_amt;   // "crpr"
  std::optional<double> maintenance_ratio;       // "m2tp"
  std::optional<double> collateral_interest;     // "dbtx"
  std::optional<double> margin_interest;         // "crif"
  std::optional<double> shortsell_interest;      // "dbif"
  bool operator==(const MaintenanceDetail&) const = default;
};

constexpr auto describe(std::type_identity<MaintenanceDetail>) {
  using R = MaintenanceDetail;
  using namespace req;
  return record<R>(
      "MaintenanceDetail", field("stock_no", "symb", &R::stock_no),
      field("order_no", "cixx", &R::order_no),
      field("order_type", "txtr", &R::order_type).read_with(wire::parse_order_type_opt),
      field("quantity", "txsh", &R::quantity), field("price", "m2mp", &R::price),
      field("cost_price", "txpr", &R::cost_price),
      field("shortsell_margin", "dbpr", &R::shortsell_margin),
      field("collateral", "dbba", &R::collateral),
      field("margin_loan_amt", "crpr", &R::margin_loan_amt),
      field("maintenance_ratio", "m2tp", &R::maintenance_ratio),
      field("collateral_interest", "dbtx", &R::collateral_interest),
      field("margin_interest", "crif", &R::margin_interest),
      field("shortsell_interest", "dbif", &R::shortsell_interest));
}

// The maintenance state of one account.
struct MaintenanceResult {
  std::string date;
  std::string branch_no;
  std::string account;
  MaintenanceSummary maintenance_summary;
  std::vector<MaintenanceDetail> maintenance_detail;
  bool operator==(const MaintenanceResult&) const = default;
};

constexpr auto describe(std::type_identity<MaintenanceResult>) {
  using R = MaintenanceResult;
  using namespace req;
  return record<R>("MaintenanceResult", shown("date", &R::date), shown("branch_no", &R::branch_no),
                   shown("account", &R::account),
                   shown("maintenance_summary", &R::maintenance_summary),
                   shown("maintenance_detail", &R::maintenance_detail));
}

// Reads one detail line; a line without the key "txtr" fails with
// "missing field `txtr`".
Result<MaintenanceDetail> read_maintenance_detail(const Json& value);

// The maintenance result of a status-checked reply, for the queried
// account's number and branch:
//  - a reply that is not an object (or one-element array): "Empty response";
//  - no "XPXFIAST", or null: EmptyTargetResponseError;
//  - "scvd" (else `today`), "ptid" (else `account`), "comp" (an integer,
//    else `branch`): present but of another kind, MaintenanceDataFormatError;
//  - the detail list (absent: none) must read: ResponseParseError;
//  - the summary: with none of its six keys in the part, the zero summary;
//    otherwise it must read: ResponseParseError.
Result<MaintenanceResult> maintenance_from_reply(const Json& reply, const std::string& account,
                                                 const std::string& branch,
                                                 const std::string& today);

}  // namespace zelan
