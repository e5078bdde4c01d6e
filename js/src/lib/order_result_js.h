// JavaScript forms of the order results, their change steps and the fills:
// the field tables of OrderResult, OrderDetail, FutOptOrderResult,
// FutOptOrderDetail, FilledData, FutOptFilledData and BatchResult. The
// property order is the table order; absent optional fields are left out,
// never written as null; the record rules of lib/record_codec.h do the rest
// ("Missing field `date`", " on OrderResult.price", nested " on
// OrderDetail.x on OrderResult.details").
//
// Thread rules: JavaScript thread only.
#pragma once

#include <tuple>

#include "lib/record_codec.h"
#include "zelan/models/fill_records.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/order_records.h"

namespace zelan::js {

// Fields the stock and the futures and options records share, in the same
// place of both tables.
template <class R>
constexpr auto order_result_head() {
  return std::make_tuple(
      field("functionType", &R::function_type), field("date", &R::date),
      field("seqNo", &R::seq_no), field("branchNo", &R::branch_no),
      field("account", &R::account), field("orderNo", &R::order_no),
      field("assetType", &R::asset_type), field("market", &R::market),
      field("marketType", &R::market_type));
}

template <class R>
constexpr auto order_result_tail() {
  return std::make_tuple(field("beforePrice", &R::before_price), field("userDef", &R::user_def),
                         field("lastTime", &R::last_time), field("details", &R::details),
                         field("errorMessage", &R::error_message));
}

template <class R>
constexpr auto order_step_prices() {
  return std::make_tuple(field("beforePrice", &R::before_price),
                         field("afterPrice", &R::after_price),
                         field("filledMoney", &R::filled_money));
}

template <>
struct RecordTable<OrderDetail> {
  using R = OrderDetail;
  static constexpr std::string_view name = "OrderDetail";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::tuple_cat(
      std::make_tuple(field("functionType", &R::function_type),
                      field("modifiedTime", &R::modified_time),
                      field("beforeQty", &R::before_qty), field("afterQty", &R::after_qty)),
      order_step_prices<R>(),
      std::make_tuple(field("status", &R::status), field("errMsg", &R::err_msg)));
};

template <>
struct RecordTable<OrderResult> {
  using R = OrderResult;
  static constexpr std::string_view name = "OrderResult";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::tuple_cat(
      order_result_head<R>(),
      std::make_tuple(
          field("stockNo", &R::stock_no), field("buySell", &R::buy_sell),
          field("priceType", &R::price_type), field("price", &R::price),
          field("quantity", &R::quantity), field("timeInForce", &R::time_in_force),
          field("orderType", &R::order_type), field("isPreOrder", &R::is_pre_order),
          field("status", &R::status), field("afterPriceType", &R::after_price_type),
          field("afterPrice", &R::after_price), field("unit", &R::unit),
          field("afterQty", &R::after_qty), field("filledQty", &R::filled_qty),
          field("filledMoney", &R::filled_money), field("beforeQty", &R::before_qty)),
      order_result_tail<R>());
};

template <>
struct RecordTable<FutOptOrderDetail> {
  using R = FutOptOrderDetail;
  static constexpr std::string_view name = "FutOptOrderDetail";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::tuple_cat(
      std::make_tuple(field("functionType", &R::function_type),
                      field("modifiedTime", &R::modified_time),
                      field("beforeLot", &R::before_lot), field("afterLot", &R::after_lot)),
      order_step_prices<R>(),
      std::make_tuple(field("errorMessage", &R::error_message), field("status", &R::status),
                      field("errMsg", &R::err_msg)));
};

template <>
struct RecordTable<FutOptOrderResult> {
  using R = FutOptOrderResult;
  static constexpr std::string_view name = "FutOptOrderResult";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::tuple_cat(
      order_result_head<R>(),
      std::make_tuple(
      field("symbol", &R::symbol),
      field("unit", &R::unit), field("currency", &R::currency),
      field("expiryDate", &R::expiry_date), field("strikePrice", &R::strike_price),
      field("callPut", &R::call_put), field("buySell", &R::buy_sell),
      field("symbolLeg2", &R::symbol_leg2), field("expiryDateLeg2", &R::expiry_date_leg2),
      field("strikePriceLeg2", &R::strike_price_leg2), field("callPutLeg2", &R::call_put_leg2),
      field("buySellLeg2", &R::buy_sell_leg2), field("priceType", &R::price_type),
      field("price", &R::price), field("afterPrice", &R::after_price), field("lot", &R::lot),
      field("afterLot", &R::after_lot), field("timeInForce", &R::time_in_force),
      field("orderType", &R::order_type), field("status", &R::status),
      field("isPreOrder", &R::is_pre_order), field("afterPriceType", &R::after_price_type),
      field("filledLot", &R::filled_lot), field("filledMoney", &R::filled_money),
      field("beforeLot", &R::before_lot)),
      order_result_tail<R>());
};

template <>
struct RecordTable<FilledData> {
  using R = FilledData;
  static constexpr std::string_view name = "FilledData";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::make_tuple(
      field("date", &R::date), field("branchNo", &R::branch_no), field("account", &R::account),
      field("orderNo", &R::order_no), field("stockNo", &R::stock_no),
      field("buySell", &R::buy_sell), field("orderType", &R::order_type),
      field("seqNo", &R::seq_no), field("filledNo", &R::filled_no),
      field("filledAvgPrice", &R::filled_avg_price), field("filledQty", &R::filled_qty),
      field("filledPrice", &R::filled_price), field("filledTime", &R::filled_time),
      field("userDef", &R::user_def));
};

template <>
struct RecordTable<FutOptFilledData> {
  using R = FutOptFilledData;
  static constexpr std::string_view name = "FutOptFilledData";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::make_tuple(
      field("date", &R::date), field("branchNo", &R::branch_no), field("account", &R::account),
      field("orderNo", &R::order_no), field("symbol", &R::symbol),
      field("buySell", &R::buy_sell), field("orderType", &R::order_type),
      field("seqNo", &R::seq_no), field("userDef", &R::user_def),
      field("filledNo", &R::filled_no), field("filledAvgPrice", &R::filled_avg_price),
      field("filledLot", &R::filled_lot), field("filledPrice", &R::filled_price),
      field("filledTime", &R::filled_time), field("expiryDate", &R::expiry_date),
      field("strikePrice", &R::strike_price), field("callPut", &R::call_put),
      field("symbolLeg2", &R::symbol_leg2), field("expiryDateLeg2", &R::expiry_date_leg2),
      field("strikePriceLeg2", &R::strike_price_leg2), field("callPutLeg2", &R::call_put_leg2),
      field("buySellLeg2", &R::buy_sell_leg2));
};

}  // namespace zelan::js
