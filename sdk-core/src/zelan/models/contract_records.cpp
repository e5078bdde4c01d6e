/*
 * Builds the field tables that map reply and conditional-order result records to their wire keys.
 * It binds each table, with its record name, into the WireRecord spec the readers use.
 */
#include "zelan/models/contract_records.h"

namespace zelan::wire {
namespace {

constexpr Field<Reply> kReply[] = {
    field<&Reply::reply_code, read_text>("replyCode"),
    field<&Reply::advisory, read_text>("advisory"),
};

// Other reply keys under which the conditional order result is also read, besides
// "SmartOrderResponse".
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

// The "responses" member is read with read_opt_list rather than as a required list.
constexpr Field<ConditionDetailResult> kConditionDetailResult[] = {
    field<&ConditionDetailResult::responses, read_opt_list<ConditionDetail>>("responses"),
    field<&ConditionDetailResult::reply, read_wire<Reply>>("reply"),
};

}  // namespace

// Each spec pairs a record's name with its field table above.
const RecordSpec<Reply> WireRecord<Reply>::spec{"Reply", kReply};
const RecordSpec<ConditionResult> WireRecord<ConditionResult>::spec{"ConditionResult",
                                                                    kConditionResult};
const RecordSpec<CancelResult> WireRecord<CancelResult>::spec{"CancelResult", kCancelResult};
const RecordSpec<ConditionDetailResult> WireRecord<ConditionDetailResult>::spec{
    "ConditionDetailResult", kConditionDetailResult};

}  // namespace zelan::wire
