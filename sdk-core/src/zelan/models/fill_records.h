// Fill records: a stock fill and a futures and options fill. Each is at once
// the gateway's wire record (an element of a fill query's list, or the body
// of a pushed fill report) and the record JavaScript sees.
//
// Thread rules: plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zelan/models/enums.h"
#include "zelan/models/wire_reader.h"

namespace zelan {

// A stock fill; 14 fields in this order (also the array form's order).
struct FilledData {
  std::string date;                     // "date"
  std::string branch_no;                // "comp" (a number on the wire)
  std::string account;                  // "sett"
  std::string order_no;                 // "comm"
  std::string stock_no;                 // "symb"
  BSAction buy_sell = BSAction::UnDefined;   // "losh"
  OrderType order_type = OrderType::UnDefined;  // "txtr"
  std::optional<std::string> seq_no;    // "txse"
  std::string filled_no;                // "fxse"
  double filled_avg_price = 0;          // "agpr"
  std::int32_t filled_qty = 0;          // "agsh"
  double filled_price = 0;              // "fxpr"
  std::string filled_time;              // "fxtm"
  std::optional<std::string> user_def;  // "clor"
  bool operator==(const FilledData&) const = default;
};

// A futures and options fill; 22 fields in this order. The fields from
// `expiry_date` on, except `symbol_leg2`, default to absent (also when the
// array form ends before them).
struct FutOptFilledData {
  std::string date;                     // "date"
  std::string branch_no;                // "comp"
  std::string account;                  // "sett"
  std::string order_no;                 // "comm"
  std::string symbol;                   // "symb"
  BSAction buy_sell = BSAction::UnDefined;  // "losh"
  FutOptOrderType order_type = FutOptOrderType::UnDefined;  // "txtr"
  std::optional<std::string> seq_no;    // "txse"
  std::optional<std::string> user_def;  // "clor"
  std::string filled_no;                // "fxse"
  double filled_avg_price = 0;          // "agpr"
  std::int32_t filled_lot = 0;          // "agsh"
  double filled_price = 0;              // "fxpr"
  std::string filled_time;              // "fxtm"
  std::optional<std::string> expiry_date;       // "exdt" (integer as text)
  std::optional<double> strike_price;           // "stpr" (tenths)
  std::optional<CallPut> call_put;              // "capu"
  std::optional<std::string> symbol_leg2;       // "sesy"
  std::optional<std::string> expiry_date_leg2;  // "seed"
  std::optional<double> strike_price_leg2;      // "sesp"
  std::optional<CallPut> call_put_leg2;         // "secp"
  std::optional<BSAction> buy_sell_leg2;        // "sels"
  bool operator==(const FutOptFilledData&) const = default;
};

namespace wire {
template <>
struct WireRecord<FilledData> {
  static const RecordSpec<FilledData> spec;
};
template <>
struct WireRecord<FutOptFilledData> {
  static const RecordSpec<FutOptFilledData> spec;
};
}  // namespace wire

}  // namespace zelan
