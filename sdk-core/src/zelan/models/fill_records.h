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
#include "zelan/models/lenient.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/wire_described.h"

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

constexpr auto describe(std::type_identity<FilledData>) {
  using R = FilledData;
  using namespace req;
  using namespace wire;
  return record<R>(
      "FilledData", field("date", "date", &R::date),
      field("branch_no", "comp", &R::branch_no).read_with(json_number_to_f64_string),
      field("account", "sett", &R::account), field("order_no", "comm", &R::order_no),
      field("stock_no", "symb", &R::stock_no),
      field("buy_sell", "losh", &R::buy_sell).read_with(parse_bs_action),
      field("order_type", "txtr", &R::order_type).read_with(parse_order_type),
      field("seq_no", "txse", &R::seq_no), field("filled_no", "fxse", &R::filled_no),
      field("filled_avg_price", "agpr", &R::filled_avg_price),
      field("filled_qty", "agsh", &R::filled_qty), field("filled_price", "fxpr", &R::filled_price),
      field("filled_time", "fxtm", &R::filled_time), field("user_def", "clor", &R::user_def));
}

constexpr auto describe(std::type_identity<FutOptFilledData>) {
  using R = FutOptFilledData;
  using namespace req;
  using namespace wire;
  return record<R>(
      "FutOptFilledData", field("date", "date", &R::date),
      field("branch_no", "comp", &R::branch_no).read_with(json_number_to_f64_string),
      field("account", "sett", &R::account), field("order_no", "comm", &R::order_no),
      field("symbol", "symb", &R::symbol),
      field("buy_sell", "losh", &R::buy_sell).read_with(parse_bs_action),
      field("order_type", "txtr", &R::order_type).read_with(parse_futopt_order_type),
      field("seq_no", "txse", &R::seq_no), field("user_def", "clor", &R::user_def),
      field("filled_no", "fxse", &R::filled_no),
      field("filled_avg_price", "agpr", &R::filled_avg_price),
      field("filled_lot", "agsh", &R::filled_lot), field("filled_price", "fxpr", &R::filled_price),
      field("filled_time", "fxtm", &R::filled_time),
      field("expiry_date", "exdt", &R::expiry_date).read_with(lenient_text_from_value).may_be_missing(),
      field("strike_price", "stpr", &R::strike_price).read_with(parse_price_tenths).may_be_missing(),
      field("call_put", "capu", &R::call_put).read_with(parse_call_put).may_be_missing(),
      field("symbol_leg2", "sesy", &R::symbol_leg2),
      field("expiry_date_leg2", "seed", &R::expiry_date_leg2)
          .read_with(lenient_text_from_value)
          .may_be_missing(),
      field("strike_price_leg2", "sesp", &R::strike_price_leg2)
          .read_with(parse_price_tenths)
          .may_be_missing(),
      field("call_put_leg2", "secp", &R::call_put_leg2).read_with(parse_call_put).may_be_missing(),
      field("buy_sell_leg2", "sels", &R::buy_sell_leg2)
          .read_with(parse_bs_action_opt)
          .may_be_missing());
}

namespace wire {
template <>
struct WireRecord<FilledData> {
  static inline const RecordSpec<FilledData>& spec = described_spec<FilledData>();
};
template <>
struct WireRecord<FutOptFilledData> {
  static inline const RecordSpec<FutOptFilledData>& spec = described_spec<FutOptFilledData>();
};
}  // namespace wire

}  // namespace zelan
