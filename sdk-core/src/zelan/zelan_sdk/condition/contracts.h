// The contracts of conditional orders (`ConditionContent`, written as one
// JSON object into a web-API request): a validity period, up to two
// condition texts and up to two order contents, each content paired with
// one condition text.
//
// Every builder sets "stDate" and "endDate" from the dates it is given
// (already "%Y/%m/%d"), "endTime" and "autoCancelMark" empty, "subscribeCh"
// "32802", "subscribeUser" the session's personal identifier, and builds
// the order content from the caller's order with the account and login
// identity filled in (contents.h).
//
//   main contract        the order's conditions (all on one symbol), "sc1"
//                        their texts, "si1" the order, "orderLevel" "0",
//                        "orderKindNo" by the conditions (condition_text.h)
//   stop contract        the same with "orderKindNo" "1310" (stock)
//   TP/SL contract       take-profit leg in "sc1"/"si1" and stop-loss in
//                        "sc2"/"si2" (only the stop-loss: in "sc1"/"si1"),
//                        "orderLevel" "1", the wrapper's stop sign and end
//                        date (else the given one)
//   time-slice contract  the split's start-time condition, "orderLevel" "0",
//                        "orderKindNo" "1303" (IntradayOdd "1305"),
//                        futures "2303", options "3303"
//
// Thread rules: pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "zelan/models/auth_records.h"
#include "zelan/models/condition_inputs.h"
#include "zelan/models/contract_request.h"
#include "zelan/models/request_account.h"
#include "zelan/zelan_sdk/condition/tpsl.h"

namespace zelan::condition {

// The channel every contract subscribes on ("subscribeCh"), and the one a
// cancellation names ("cancelCH").
inline constexpr std::string_view kSubscribeChannel = "32802";

// What every contract of one placing shares; the account and the session's
// personal information are borrowed and must outlive it (a placing makes it
// on its own stack).
struct ContractBasics {
  std::string start_date;  // "%Y/%m/%d"
  std::string end_date;    // "%Y/%m/%d"
  StopSign stop_sign = StopSign::Full;
  const Account& account;
  const PersonalInfo& personal;
};

// A contract with the shared fields set ("stDate", "endDate", "subscribeCh",
// "subscribeUser", "stopSign", the kind and the level) and no conditions or
// contents.
ConditionContent empty_contract(const ContractBasics& basics, std::string_view kind_no,
                                std::string_view level);

// Main contracts. Conditions on different symbols: MultiConditionSymbolError;
// a Time condition on a futures/options night order:
// NightOrderNotSupportTimeConditionError.
Result<ConditionContent> build_condition_contract(const ContractBasics& basics,
                                                  const ConditionOrder& order,
                                                  const std::vector<Condition>& conditions);
Result<ConditionContent> build_futopt_condition_contract(
    const ContractBasics& basics, const FutOptConditionOrder& order,
    const std::vector<Condition>& conditions);

// The stop contract of a stock order.
Result<ConditionContent> build_stop_contract(const ContractBasics& basics,
                                             const ConditionOrder& order,
                                             const std::vector<Condition>& conditions);

// The take-profit/stop-loss contract of an order, with the given kind code.
Result<ConditionContent> build_contract_order(const ContractBasics& basics,
                                              const ConditionOrder& order,
                                              const TpslContent& tpsl,
                                              std::string_view order_kind_no);
Result<ConditionContent> build_futopt_contract_order(const ContractBasics& basics,
                                                     const FutOptConditionOrder& order,
                                                     const FutOptTpslContent& tpsl,
                                                     std::string_view order_kind_no);

// The contract of a time-slice order.
Result<ConditionContent> build_stock_time_slice_order(const ContractBasics& basics,
                                                      const ConditionOrder& order,
                                                      const SplitDescription& split);
Result<ConditionContent> build_futopt_time_slice_order(const ContractBasics& basics,
                                                       const FutOptConditionOrder& order,
                                                       const SplitDescription& split);

// The start-time condition of a time-slice order: "TIME" at the split's
// start time ("091000" for the methods Type4 to Type7).
Condition time_slice_trigger_condition(const SplitDescription& split);

}  // namespace zelan::condition
