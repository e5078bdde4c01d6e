// Futures and options order results: the wire record
// `FutOptOrderResultHidden` (44 fields, change steps
// `FutOptOrderDetailHidden` inside a one-key `Wrapper`), the public
// `FutOptOrderResult` with its `FutOptOrderDetail` steps, the conversion and
// the readers of a method reply.
//
// The same wire record arrives at "/XBFTXORD" of single-order replies, as the
// elements of "/XBFTXORDS/XBFTXORDS" of batch replies and order queries, and
// as the body of a pushed futures and options order report.
//
// Thread rules: plain values and pure functions (the readers and the
// market-type conversion may write INFO log lines); any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zelan/models/enums.h"
#include "zelan/models/order_records.h"
#include "zelan/models/order_steps.h"
#include "zelan/models/wire_reader.h"

namespace zelan {

// One change step as the gateway sends it; 9 fields.
struct FutOptOrderDetailHidden {
  std::optional<std::int32_t> tttp;
  std::string tttm;
  std::optional<std::int64_t> ttov;
  std::optional<std::int64_t> ttva;
  std::optional<double> ttor;
  std::optional<double> ttra;
  std::optional<std::string> ttck;
  std::optional<std::int32_t> ttst;
  std::optional<std::string> ttec;
  bool operator==(const FutOptOrderDetailHidden&) const = default;
};

// A futures and options order as the gateway sends it; 44 fields in this
// order. The lenient-read fields (exdt, stpr, capu, losh, seed, sesp, secp,
// sels, txpt, txcn, txtr, ttpt) and the steps default to absent, also when
// the array form ends before them.
struct FutOptOrderResultHidden {
  std::optional<std::int32_t> oxtp;  // "_oxtp"
  std::int32_t domn = 0;
  std::string date;
  std::optional<std::int32_t> lino;
  std::optional<std::int32_t> sess;
  std::string txse;
  std::string comp;  // a number on the wire
  std::string sett;
  std::optional<std::string> comm;
  std::optional<std::int32_t> asty;
  std::optional<std::string> mark;
  std::optional<std::string> symb;
  std::optional<std::int32_t> txun;
  std::optional<std::string> curr;
  std::optional<std::string> exdt;  // integer as text
  std::optional<double> stpr;       // tenths
  std::optional<CallPut> capu;
  std::optional<BSAction> losh;
  std::optional<std::string> sesy;
  std::optional<std::string> seed;  // integer as text
  std::optional<double> sesp;       // tenths
  std::optional<CallPut> secp;
  std::optional<BSAction> sels;
  std::optional<FutOptPriceType> txpt;
  std::optional<double> txpr;
  std::optional<double> txvp;
  std::optional<std::int64_t> txsh;
  std::optional<std::int32_t> txvs;
  std::optional<TimeInForce> txcn;
  std::optional<FutOptOrderType> txtr;
  std::optional<std::int32_t> txst;
  std::optional<std::int32_t> ttst;
  std::optional<std::int32_t> txex;
  std::optional<double> txem;
  std::optional<std::string> txtm;
  std::optional<std::int32_t> ttov;
  std::optional<double> ttor;
  std::optional<FutOptPriceType> ttpt;
  std::optional<std::string> clor;
  std::optional<std::string> tttm;
  std::optional<std::string> ttec;
  std::optional<std::string> txec;
  std::optional<std::string> ttck;
  std::optional<std::vector<FutOptOrderDetailHidden>> details;  // "XBFTXSTTS", read leniently
  bool operator==(const FutOptOrderResultHidden&) const = default;
};

// One change step of a futures and options order.
struct FutOptOrderDetail {
  std::optional<std::int32_t> function_type;
  std::string modified_time;
  std::optional<std::int64_t> before_lot;
  std::optional<std::int64_t> after_lot;
  std::optional<double> before_price;
  std::optional<double> after_price;
  std::optional<double> filled_money;
  std::optional<std::string> error_message;  // the fixed text for check code "9090"
  std::optional<std::int32_t> status;
  std::optional<std::string> err_msg;
  bool operator==(const FutOptOrderDetail&) const = default;
};

// A futures and options order as JavaScript sees it.
struct FutOptOrderResult {
  std::optional<std::int32_t> function_type;
  std::string date;
  std::string seq_no;
  std::string branch_no;
  std::string account;
  std::optional<std::string> order_no;
  std::optional<std::int32_t> asset_type;
  std::optional<std::string> market;
  FutOptMarketType market_type = FutOptMarketType::UnDefined;
  std::optional<std::string> symbol;
  std::optional<std::int32_t> unit;
  std::optional<std::string> currency;
  std::optional<std::string> expiry_date;
  std::optional<double> strike_price;
  std::optional<CallPut> call_put;
  std::optional<BSAction> buy_sell;
  std::optional<std::string> symbol_leg2;
  std::optional<std::string> expiry_date_leg2;
  std::optional<double> strike_price_leg2;
  std::optional<CallPut> call_put_leg2;
  std::optional<BSAction> buy_sell_leg2;
  std::optional<FutOptPriceType> price_type;
  std::optional<double> price;
  std::optional<double> after_price;
  std::optional<std::int64_t> lot;
  std::optional<std::int32_t> after_lot;
  std::optional<TimeInForce> time_in_force;
  std::optional<FutOptOrderType> order_type;
  std::optional<std::int32_t> status;
  bool is_pre_order = false;
  std::optional<FutOptPriceType> after_price_type;
  std::optional<std::int32_t> filled_lot;
  std::optional<double> filled_money;
  std::optional<std::int32_t> before_lot;
  std::optional<double> before_price;
  std::optional<std::string> user_def;
  std::string last_time;
  std::optional<std::vector<FutOptOrderDetail>> details;
  std::optional<std::string> error_message;
  bool operator==(const FutOptOrderResult&) const = default;
};

constexpr auto describe(std::type_identity<FutOptOrderDetail>) {
  using R = FutOptOrderDetail;
  using namespace req;
  return record_of<R>(
      "FutOptOrderDetail",
      std::tuple_cat(std::make_tuple(shown("function_type", &R::function_type),
                                     shown("modified_time", &R::modified_time),
                                     shown("before_lot", &R::before_lot),
                                     shown("after_lot", &R::after_lot)),
                     order_step_prices<R>(),
                     std::make_tuple(shown("error_message", &R::error_message),
                                     shown("status", &R::status), shown("err_msg", &R::err_msg))));
}

constexpr auto describe(std::type_identity<FutOptOrderResult>) {
  using R = FutOptOrderResult;
  using namespace req;
  return record_of<R>(
      "FutOptOrderResult",
      std::tuple_cat(
          order_result_head<R>(),
          std::make_tuple(
              shown("symbol", &R::symbol), shown("unit", &R::unit),
              shown("currency", &R::currency), shown("expiry_date", &R::expiry_date),
              shown("strike_price", &R::strike_price), shown("call_put", &R::call_put),
              shown("buy_sell", &R::buy_sell), shown("symbol_leg2", &R::symbol_leg2),
              shown("expiry_date_leg2", &R::expiry_date_leg2),
              shown("strike_price_leg2", &R::strike_price_leg2),
              shown("call_put_leg2", &R::call_put_leg2),
              shown("buy_sell_leg2", &R::buy_sell_leg2), shown("price_type", &R::price_type),
              shown("price", &R::price), shown("after_price", &R::after_price),
              shown("lot", &R::lot), shown("after_lot", &R::after_lot),
              shown("time_in_force", &R::time_in_force), shown("order_type", &R::order_type),
              shown("status", &R::status), shown("is_pre_order", &R::is_pre_order),
              shown("after_price_type", &R::after_price_type),
              shown("filled_lot", &R::filled_lot), shown("filled_money", &R::filled_money),
              shown("before_lot", &R::before_lot)),
          order_result_tail<R>()));
}

namespace wire {
template <>
struct WireRecord<FutOptOrderDetailHidden> {
  static const RecordSpec<FutOptOrderDetailHidden> spec;
};
template <>
struct WireRecord<FutOptOrderResultHidden> {
  static const RecordSpec<FutOptOrderResultHidden> spec;
};
}  // namespace wire

// The market type of a futures and options order from domn, lino and sess
// (absent lino or sess count as 0).
FutOptMarketType futopt_market_type(std::int32_t domn, std::optional<std::int32_t> lino,
                                    std::optional<std::int32_t> sess);

FutOptOrderDetail to_futopt_order_detail(FutOptOrderDetailHidden step);
FutOptOrderResult to_futopt_order_result(FutOptOrderResultHidden wire);

// Reads one `FutOptOrderResultHidden` and converts it; the reader's error
// unchanged.
Result<FutOptOrderResult> futopt_order_result_from_value(const Json& value);
// The same from a flat object (base/flat_json.h): the same record or error.
Result<FutOptOrderResult> futopt_order_result_from_flat(const FlatObject& value);
// The order at "/XBFTXORD": EmptyTargetResponseError when missing,
// ResponseParseError with the reader's text when it does not read.
Result<FutOptOrderResult> futopt_order_result_from_reply(const Json& reply);
// The orders at "/XBFTXORDS/XBFTXORDS", in order.
Result<std::vector<FutOptOrderResult>> futopt_order_results_from_batch_reply(const Json& reply);
// Every element of a JSON array value, in order; the reader's error of the
// first element that fails, unchanged.
Result<std::vector<FutOptOrderResult>> read_futopt_order_results(const Json& array);

}  // namespace zelan
