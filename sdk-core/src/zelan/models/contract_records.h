// The conditional-order reply records: what the web-API tunnel answers under
// "RESPONSE" (a missing member is read as JSON null) after placing,
// cancelling and querying conditional orders.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "zelan/models/request_fields.h"
#include "zelan/models/wire_described.h"
#include "zelan/models/wire_reader.h"

namespace zelan {

// The web API's verdict.
struct Reply {
  std::string reply_code;  // "replyCode"
  std::string advisory;    // "advisory"
  bool operator==(const Reply&) const = default;
};

// The identifier of a placed conditional order.
struct ConditionOrderResult {
  std::optional<std::string> guid;  // "GUID"
  bool operator==(const ConditionOrderResult&) const = default;
};

// The answer to placing: field 1 under "SmartOrderResponse" or one of its
// alternative keys "SmartOrder2Response", "SmartOrderDTResponse",
// "SmartOrderAPIResponse" (two of them in one object: "duplicate field").
struct ConditionResult {
  ConditionOrderResult order;
  Reply reply;
  bool operator==(const ConditionResult&) const = default;
};

// The answer to cancelling.
struct CancelResult {
  Reply reply;
  bool operator==(const CancelResult&) const = default;
};

// One parent or child order of a conditional order.
struct ParentChildRecord {
  std::optional<std::string> guid;   // "guid"
  std::string account;                // "acno"
  std::string condition_content;      // "contentConvert"
  std::string action;                 // "notifyConvert"
  std::string condition_buy_sell;     // "buySellConvert"
  std::string condition_symbol;       // "productConvert"
  std::string condition_price;        // "priceConvert"
  std::string condition_volume;       // "stockNosConvert"
  std::string condition_filled_volume;  // "matchNosConvert"
  std::string start_date;             // "stDate"
  std::string status;                 // "statusCodeConvert"
  std::string error_message;          // "statusErrorConvert"
  bool operator==(const ParentChildRecord&) const = default;
};

// One conditional order as its queries return it; every value as received.
struct ConditionDetail {
  std::string guid;                             // "guid"
  std::string batch_no;                         // "batchNo"
  std::string order_level;                      // "sOrderLevel"
  std::string last_time;                        // "statusTime"
  std::optional<std::string> condition_type;    // "orderkindNoName"
  std::optional<std::string> parent_guid;       // "parentGUID"
  std::string symbol;                           // "ticketID"
  std::string order_amount;                     // "amount"
  std::string child_batch_no;                   // "childBatchNo"
  std::string account;                          // "acno"
  std::string condition_content;                // "contentConvert"
  std::string action;                           // "notifyConvert"
  std::string condition_buy_sell;               // "buySellConvert"
  std::string condition_symbol;                 // "productConvert"
  std::string condition_price;                  // "priceConvert"
  std::string condition_volume;                 // "stockNosConvert"
  std::string condition_filled_volume;          // "matchNosConvert"
  std::string create_time;                      // "subscribeTime"
  std::string start_date;                       // "stDate"
  std::string status;                           // "statusCodeConvert"
  std::optional<std::string> error_message;     // "statusErrorConvert"
  std::string detail_records_count;             // "detailRecordsCount"
  std::vector<ParentChildRecord> detail_records;  // "detailRecords"
  std::string tpsl_count;                       // "parentChildRecordsCount"
  std::vector<ParentChildRecord> tpsl_record;   // "parentChildRecords"
  bool operator==(const ConditionDetail&) const = default;
};

// The answer to a query of conditional orders.
struct ConditionDetailResult {
  std::optional<std::vector<ConditionDetail>> responses;  // "responses"
  Reply reply;                                            // "reply"
  bool operator==(const ConditionDetailResult&) const = default;
};

constexpr auto describe(std::type_identity<ConditionOrderResult>) {
  using R = ConditionOrderResult;
  return req::record<R>("ConditionOrderResult", req::field("guid", "GUID", &R::guid));
}

// The condition fields that a detail and its parent/child records share.
template <class R>
constexpr auto condition_fields() {
  using namespace req;
  return std::make_tuple(field("account", "acno", &R::account),
                         field("condition_content", "contentConvert", &R::condition_content),
                         field("action", "notifyConvert", &R::action),
                         field("condition_buy_sell", "buySellConvert", &R::condition_buy_sell),
                         field("condition_symbol", "productConvert", &R::condition_symbol),
                         field("condition_price", "priceConvert", &R::condition_price),
                         field("condition_volume", "stockNosConvert", &R::condition_volume),
                         field("condition_filled_volume", "matchNosConvert",
                               &R::condition_filled_volume));
}

constexpr auto describe(std::type_identity<ParentChildRecord>) {
  using R = ParentChildRecord;
  using namespace req;
  return record_of<R>(
      "ParentChildRecord",
      std::tuple_cat(std::make_tuple(field("guid", "guid", &R::guid)), condition_fields<R>(),
                     std::make_tuple(field("start_date", "stDate", &R::start_date),
                                     field("status", "statusCodeConvert", &R::status),
                                     field("error_message", "statusErrorConvert",
                                           &R::error_message))));
}

constexpr auto describe(std::type_identity<ConditionDetail>) {
  using R = ConditionDetail;
  using namespace req;
  return record_of<R>(
      "ConditionDetail",
      std::tuple_cat(
          std::make_tuple(field("guid", "guid", &R::guid), field("batch_no", "batchNo", &R::batch_no),
                          field("order_level", "sOrderLevel", &R::order_level),
                          field("last_time", "statusTime", &R::last_time),
                          field("condition_type", "orderkindNoName", &R::condition_type),
                          field("parent_guid", "parentGUID", &R::parent_guid),
                          field("symbol", "ticketID", &R::symbol),
                          field("order_amount", "amount", &R::order_amount),
                          field("child_batch_no", "childBatchNo", &R::child_batch_no)),
          condition_fields<R>(),
          std::make_tuple(
              field("create_time", "subscribeTime", &R::create_time),
              field("start_date", "stDate", &R::start_date),
              field("status", "statusCodeConvert", &R::status),
              field("error_message", "statusErrorConvert", &R::error_message),
              field("detail_records_count", "detailRecordsCount", &R::detail_records_count),
              field("detail_records", "detailRecords", &R::detail_records),
              field("tpsl_count", "parentChildRecordsCount", &R::tpsl_count),
              field("tpsl_record", "parentChildRecords", &R::tpsl_record))));
}

namespace wire {
template <>
struct WireRecord<Reply> {
  static const RecordSpec<Reply> spec;
};
template <>
struct WireRecord<ConditionOrderResult> {
  static inline const RecordSpec<ConditionOrderResult>& spec =
      described_spec<ConditionOrderResult>();
};
template <>
struct WireRecord<ConditionResult> {
  static const RecordSpec<ConditionResult> spec;
};
template <>
struct WireRecord<CancelResult> {
  static const RecordSpec<CancelResult> spec;
};
template <>
struct WireRecord<ParentChildRecord> {
  static inline const RecordSpec<ParentChildRecord>& spec = described_spec<ParentChildRecord>();
};
template <>
struct WireRecord<ConditionDetail> {
  static inline const RecordSpec<ConditionDetail>& spec = described_spec<ConditionDetail>();
};
template <>
struct WireRecord<ConditionDetailResult> {
  static const RecordSpec<ConditionDetailResult> spec;
};
}  // namespace wire

}  // namespace zelan
