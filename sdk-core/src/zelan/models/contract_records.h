// The conditional-order reply records: what the web-API tunnel answers under
// "RESPONSE" (a missing member is read as JSON null) after placing,
// cancelling and querying conditional orders.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

namespace wire {
template <>
struct WireRecord<Reply> {
  static const RecordSpec<Reply> spec;
};
template <>
struct WireRecord<ConditionOrderResult> {
  static const RecordSpec<ConditionOrderResult> spec;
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
  static const RecordSpec<ParentChildRecord> spec;
};
template <>
struct WireRecord<ConditionDetail> {
  static const RecordSpec<ConditionDetail> spec;
};
template <>
struct WireRecord<ConditionDetailResult> {
  static const RecordSpec<ConditionDetailResult> spec;
};
}  // namespace wire

}  // namespace zelan
