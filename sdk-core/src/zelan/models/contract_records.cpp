#include "zelan/models/contract_records.h"

namespace zelan::wire {
namespace {

constexpr Field<Reply> kReply[] = {
    field<&Reply::reply_code, read_text>("replyCode"),
    field<&Reply::advisory, read_text>("advisory"),
};

constexpr Field<ConditionOrderResult> kConditionOrderResult[] = {
    field<&ConditionOrderResult::guid, read_opt_text>("GUID"),
};

constexpr std::string_view kSmartOrderAliases[] = {"SmartOrder2Response", "SmartOrderDTResponse",
                                                   "SmartOrderAPIResponse"};

constexpr Field<ConditionResult> kConditionResult[] = {
    field<&ConditionResult::order, read_wire<ConditionOrderResult>>("SmartOrderResponse",
                                                                     kSmartOrderAliases),
    field<&ConditionResult::reply, read_wire<Reply>>("reply"),
};

constexpr Field<CancelResult> kCancelResult[] = {
    field<&CancelResult::reply, read_wire<Reply>>("reply"),
};

constexpr Field<ParentChildRecord> kParentChildRecord[] = {
    field<&ParentChildRecord::guid, read_opt_text>("guid"),
    field<&ParentChildRecord::account, read_text>("acno"),
    field<&ParentChildRecord::condition_content, read_text>("contentConvert"),
    field<&ParentChildRecord::action, read_text>("notifyConvert"),
    field<&ParentChildRecord::condition_buy_sell, read_text>("buySellConvert"),
    field<&ParentChildRecord::condition_symbol, read_text>("productConvert"),
    field<&ParentChildRecord::condition_price, read_text>("priceConvert"),
    field<&ParentChildRecord::condition_volume, read_text>("stockNosConvert"),
    field<&ParentChildRecord::condition_filled_volume, read_text>("matchNosConvert"),
    field<&ParentChildRecord::start_date, read_text>("stDate"),
    field<&ParentChildRecord::status, read_text>("statusCodeConvert"),
    field<&ParentChildRecord::error_message, read_text>("statusErrorConvert"),
};

constexpr Field<ConditionDetail> kConditionDetail[] = {
    field<&ConditionDetail::guid, read_text>("guid"),
    field<&ConditionDetail::batch_no, read_text>("batchNo"),
    field<&ConditionDetail::order_level, read_text>("sOrderLevel"),
    field<&ConditionDetail::last_time, read_text>("statusTime"),
    field<&ConditionDetail::condition_type, read_opt_text>("orderkindNoName"),
    field<&ConditionDetail::parent_guid, read_opt_text>("parentGUID"),
    field<&ConditionDetail::symbol, read_text>("ticketID"),
    field<&ConditionDetail::order_amount, read_text>("amount"),
    field<&ConditionDetail::child_batch_no, read_text>("childBatchNo"),
    field<&ConditionDetail::account, read_text>("acno"),
    field<&ConditionDetail::condition_content, read_text>("contentConvert"),
    field<&ConditionDetail::action, read_text>("notifyConvert"),
    field<&ConditionDetail::condition_buy_sell, read_text>("buySellConvert"),
    field<&ConditionDetail::condition_symbol, read_text>("productConvert"),
    field<&ConditionDetail::condition_price, read_text>("priceConvert"),
    field<&ConditionDetail::condition_volume, read_text>("stockNosConvert"),
    field<&ConditionDetail::condition_filled_volume, read_text>("matchNosConvert"),
    field<&ConditionDetail::create_time, read_text>("subscribeTime"),
    field<&ConditionDetail::start_date, read_text>("stDate"),
    field<&ConditionDetail::status, read_text>("statusCodeConvert"),
    field<&ConditionDetail::error_message, read_opt_text>("statusErrorConvert"),
    field<&ConditionDetail::detail_records_count, read_text>("detailRecordsCount"),
    field<&ConditionDetail::detail_records, read_list<ParentChildRecord>>("detailRecords"),
    field<&ConditionDetail::tpsl_count, read_text>("parentChildRecordsCount"),
    field<&ConditionDetail::tpsl_record, read_list<ParentChildRecord>>("parentChildRecords"),
};

constexpr Field<ConditionDetailResult> kConditionDetailResult[] = {
    field<&ConditionDetailResult::responses, read_opt_list<ConditionDetail>>("responses"),
    field<&ConditionDetailResult::reply, read_wire<Reply>>("reply"),
};

}  // namespace

const RecordSpec<Reply> WireRecord<Reply>::spec{"Reply", kReply};
const RecordSpec<ConditionOrderResult> WireRecord<ConditionOrderResult>::spec{
    "ConditionOrderResult", kConditionOrderResult};
const RecordSpec<ConditionResult> WireRecord<ConditionResult>::spec{"ConditionResult",
                                                                    kConditionResult};
const RecordSpec<CancelResult> WireRecord<CancelResult>::spec{"CancelResult", kCancelResult};
const RecordSpec<ParentChildRecord> WireRecord<ParentChildRecord>::spec{"ParentChildRecord",
                                                                        kParentChildRecord};
const RecordSpec<ConditionDetail> WireRecord<ConditionDetail>::spec{"ConditionDetail",
                                                                    kConditionDetail};
const RecordSpec<ConditionDetailResult> WireRecord<ConditionDetailResult>::spec{
    "ConditionDetailResult", kConditionDetailResult};

}  // namespace zelan::wire
