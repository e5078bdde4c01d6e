// JavaScript forms of the conditional-order answers: the placement result
// ({guid} when present, else an empty object) and the order details with
// their parent/child records. Properties in table order; absent optional
// fields are left out.
//
// Thread rules: JavaScript thread only.
#pragma once

#include <tuple>

#include "lib/record_codec.h"
#include "zelan/models/contract_records.h"

namespace zelan::js {

template <>
struct RecordTable<ConditionOrderResult> {
  static constexpr std::string_view name = "ConditionOrderResult";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::make_tuple(field("guid", &ConditionOrderResult::guid));
};

// The condition fields that a detail and its parent/child records share.
template <class R>
constexpr auto condition_fields() {
  return std::make_tuple(
      field("account", &R::account), field("conditionContent", &R::condition_content),
      field("action", &R::action), field("conditionBuySell", &R::condition_buy_sell),
      field("conditionSymbol", &R::condition_symbol),
      field("conditionPrice", &R::condition_price),
      field("conditionVolume", &R::condition_volume),
      field("conditionFilledVolume", &R::condition_filled_volume));
}

template <>
struct RecordTable<ParentChildRecord> {
  using R = ParentChildRecord;
  static constexpr std::string_view name = "ParentChildRecord";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields =
      std::tuple_cat(std::make_tuple(field("guid", &R::guid)), condition_fields<R>(),
                     std::make_tuple(field("startDate", &R::start_date),
                                     field("status", &R::status),
                                     field("errorMessage", &R::error_message)));
};

template <>
struct RecordTable<ConditionDetail> {
  using R = ConditionDetail;
  static constexpr std::string_view name = "ConditionDetail";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::tuple_cat(
      std::make_tuple(field("guid", &R::guid), field("batchNo", &R::batch_no),
                      field("orderLevel", &R::order_level), field("lastTime", &R::last_time),
                      field("conditionType", &R::condition_type),
                      field("parentGuid", &R::parent_guid), field("symbol", &R::symbol),
                      field("orderAmount", &R::order_amount),
                      field("childBatchNo", &R::child_batch_no)),
      condition_fields<R>(),
      std::make_tuple(
      field("createTime", &R::create_time), field("startDate", &R::start_date),
      field("status", &R::status), field("errorMessage", &R::error_message),
      field("detailRecordsCount", &R::detail_records_count),
      field("detailRecords", &R::detail_records), field("tpslCount", &R::tpsl_count),
      field("tpslRecord", &R::tpsl_record)));
};

}  // namespace zelan::js
