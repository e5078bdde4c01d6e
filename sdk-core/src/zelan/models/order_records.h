// Stock order results: the wire record `OrderResultHidden` (with its change
// steps `OrderDetailHidden` inside a one-key `Wrapper`), the public
// `OrderResult` (with its `OrderDetail` steps), the conversion between them
// and the readers of a method reply.
//
// Thread rules: plain values and pure functions (the market-type conversion
// may write an INFO log line); any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zelan/models/enums.h"
#include "zelan/models/order_steps.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/wire_reader.h"

namespace zelan {

// One change step of a stock order as the gateway sends it.
struct OrderDetailHidden {
  std::optional<std::int32_t> tttp;
  std::string tttm;
  std::optional<std::int64_t> ttov;
  std::optional<std::int64_t> ttva;
  std::optional<double> ttor;
  std::optional<double> ttra;
  std::optional<std::int32_t> ttst;
  std::optional<std::string> ttec;
  bool operator==(const OrderDetailHidden&) const = default;
};

// A stock order as the gateway sends it; 34 fields in this order (the
// array form holds exactly 34 values).
struct OrderResultHidden {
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
  std::optional<BSAction> losh;
  std::optional<PriceType> txpt;
  std::optional<double> txpr;
  std::optional<std::int64_t> txsh;
  std::optional<TimeInForce> txcn;
  std::optional<std::int32_t> txst;
  std::optional<std::int32_t> ttst;
  std::optional<OrderType> txtr;
  std::optional<PriceType> ttpt;
  std::optional<double> txvp;
  std::optional<std::int32_t> txun;
  std::optional<std::int32_t> txvs;
  std::optional<std::int32_t> txex;
  std::optional<std::int64_t> txem;  // any number, rounded and saturated
  std::optional<std::int32_t> ttov;
  std::optional<double> ttor;
  std::optional<std::string> clor;
  std::optional<std::string> tttm;
  std::optional<std::string> txtm;
  std::optional<std::string> ttec;
  std::optional<std::string> txec;
  std::optional<std::vector<OrderDetailHidden>> details;  // "XBFTXSTTS", read leniently
  bool operator==(const OrderResultHidden&) const = default;
};

// One change step of a stock order.
struct OrderDetail {
  std::optional<std::int32_t> function_type;
  std::string modified_time;
  std::optional<std::int64_t> before_qty;
  std::optional<std::int64_t> after_qty;
  std::optional<double> before_price;
  std::optional<double> after_price;
  std::optional<double> filled_money;
  std::optional<std::int32_t> status;
  std::optional<std::string> err_msg;
  bool operator==(const OrderDetail&) const = default;
};

// A stock order as JavaScript sees it.
struct OrderResult {
  std::optional<std::int32_t> function_type;
  std::string date;
  std::string seq_no;
  std::string branch_no;
  std::string account;
  std::optional<std::string> order_no;
  std::optional<std::int32_t> asset_type;
  std::optional<std::string> market;
  MarketType market_type = MarketType::UnDefined;
  std::optional<std::string> stock_no;
  std::optional<BSAction> buy_sell;
  std::optional<PriceType> price_type;
  std::optional<double> price;
  std::optional<std::int64_t> quantity;
  std::optional<TimeInForce> time_in_force;
  std::optional<OrderType> order_type;
  bool is_pre_order = false;
  std::optional<std::int32_t> status;
  std::optional<PriceType> after_price_type;
  std::optional<double> after_price;
  std::optional<std::int32_t> unit;
  std::optional<std::int32_t> after_qty;
  std::optional<std::int32_t> filled_qty;
  std::optional<std::int64_t> filled_money;
  std::optional<std::int32_t> before_qty;
  std::optional<double> before_price;
  std::optional<std::string> user_def;
  std::string last_time;
  std::optional<std::vector<OrderDetail>> details;
  std::optional<std::string> error_message;
  bool operator==(const OrderResult&) const = default;
};

// The fields the stock and the futures and options order results share, in
// the same place of both descriptions.
template <class R>
constexpr auto order_result_head() {
  using namespace req;
  return std::make_tuple(shown("function_type", &R::function_type), shown("date", &R::date),
                         shown("seq_no", &R::seq_no), shown("branch_no", &R::branch_no),
                         shown("account", &R::account), shown("order_no", &R::order_no),
                         shown("asset_type", &R::asset_type), shown("market", &R::market),
                         shown("market_type", &R::market_type));
}
template <class R>
constexpr auto order_result_tail() {
  using namespace req;
  return std::make_tuple(shown("before_price", &R::before_price), shown("user_def", &R::user_def),
                         shown("last_time", &R::last_time), shown("details", &R::details),
                         shown("error_message", &R::error_message));
}
template <class R>
constexpr auto order_step_prices() {
  using namespace req;
  return std::make_tuple(shown("before_price", &R::before_price),
                         shown("after_price", &R::after_price),
                         shown("filled_money", &R::filled_money));
}

constexpr auto describe(std::type_identity<OrderDetail>) {
  using R = OrderDetail;
  using namespace req;
  return record_of<R>(
      "OrderDetail",
      std::tuple_cat(std::make_tuple(shown("function_type", &R::function_type),
                                     shown("modified_time", &R::modified_time),
                                     shown("before_qty", &R::before_qty),
                                     shown("after_qty", &R::after_qty)),
                     order_step_prices<R>(),
                     std::make_tuple(shown("status", &R::status), shown("err_msg", &R::err_msg))));
}

constexpr auto describe(std::type_identity<OrderResult>) {
  using R = OrderResult;
  using namespace req;
  return record_of<R>(
      "OrderResult",
      std::tuple_cat(
          order_result_head<R>(),
          std::make_tuple(
              shown("stock_no", &R::stock_no), shown("buy_sell", &R::buy_sell),
              shown("price_type", &R::price_type), shown("price", &R::price),
              shown("quantity", &R::quantity), shown("time_in_force", &R::time_in_force),
              shown("order_type", &R::order_type), shown("is_pre_order", &R::is_pre_order),
              shown("status", &R::status), shown("after_price_type", &R::after_price_type),
              shown("after_price", &R::after_price), shown("unit", &R::unit),
              shown("after_qty", &R::after_qty), shown("filled_qty", &R::filled_qty),
              shown("filled_money", &R::filled_money), shown("before_qty", &R::before_qty)),
          order_result_tail<R>()));
}

namespace wire {
template <>
struct WireRecord<OrderDetailHidden> {
  static const RecordSpec<OrderDetailHidden> spec;
};
template <>
struct WireRecord<OrderResultHidden> {
  static const RecordSpec<OrderResultHidden> spec;
};
}  // namespace wire

// The market type of a stock order from domn, lino, sess and mark.
MarketType stock_market_type(std::int32_t domn, std::optional<std::int32_t> lino,
                             std::optional<std::int32_t> sess,
                             const std::optional<std::string>& mark);

OrderDetail to_order_detail(OrderDetailHidden step);
OrderResult to_order_result(OrderResultHidden wire);

// Reads one `OrderResultHidden` and converts it; the reader's error unchanged.
Result<OrderResult> stock_order_result_from_value(const Json& value);
// The same from a flat object (base/flat_json.h): the same record or error.
Result<OrderResult> stock_order_result_from_flat(const FlatObject& value);
// The order at "/XBFTXORD" of a reply: EmptyTargetResponseError when it is
// missing, ResponseParseError with the reader's text when it does not read.
Result<OrderResult> stock_order_result_from_reply(const Json& reply);
// The orders at "/XBFTXORDS/XBFTXORDS" of a batch reply, in order.
Result<std::vector<OrderResult>> stock_order_results_from_batch_reply(const Json& reply);
// Every element of a JSON array value, in order; the reader's error of the
// first element that fails, unchanged.
Result<std::vector<OrderResult>> read_stock_order_results(const Json& array);

}  // namespace zelan
