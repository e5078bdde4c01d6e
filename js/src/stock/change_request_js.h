// The JavaScript forms of the stock change requests that makeModifyPriceObj
// and makeModifyQuantityObj return and the modify methods take back:
//
//   ModifyPrice:    txse, orderNo, date, asty, priceType, stockNo,
//                   newPrice?, newPriceType?, marketType
//   ModifyQuantity: txse, orderNo, date, asty, marketType, stockNo,
//                   newQuantity
//
// Texts are strings, enumerations their variant names, newQuantity a number.
// Read and written in this order; an empty newPrice or newPriceType is left
// out of the object. Reading follows the record rules ("Missing field
// `txse`", "... on ModifyPrice.newPriceType").
//
// Thread rules: JavaScript thread only.
#pragma once

#include <tuple>

#include "lib/record_codec.h"
#include "zelan/models/request_order.h"

namespace zelan::js {

template <>
struct RecordTable<ModifyPrice> {
  static constexpr std::string_view name = "ModifyPrice";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::make_tuple(
      field("txse", &ModifyPrice::txse), field("orderNo", &ModifyPrice::order_no),
      field("date", &ModifyPrice::date), field("asty", &ModifyPrice::asty),
      field("priceType", &ModifyPrice::price_type), field("stockNo", &ModifyPrice::stock_no),
      field("newPrice", &ModifyPrice::new_price),
      field("newPriceType", &ModifyPrice::new_price_type),
      field("marketType", &ModifyPrice::market_type));
};

template <>
struct RecordTable<ModifyQuantity> {
  static constexpr std::string_view name = "ModifyQuantity";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::make_tuple(
      field("txse", &ModifyQuantity::txse), field("orderNo", &ModifyQuantity::order_no),
      field("date", &ModifyQuantity::date), field("asty", &ModifyQuantity::asty),
      field("marketType", &ModifyQuantity::market_type),
      field("stockNo", &ModifyQuantity::stock_no),
      field("newQuantity", &ModifyQuantity::new_quantity));
};

}  // namespace zelan::js
