// Take-profit and stop-loss: the checks of the legs, the content the
// contract builders work from, and the two edits of a contract that place
// a second leg.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "zelan/models/condition_inputs.h"
#include "zelan/models/contract_request.h"

namespace zelan::condition {

// A wrapper's legs with its end date as "%Y/%m/%d".
template <class Leg>
struct TpslContentOf {
  std::optional<Leg> tp;
  std::optional<Leg> sl;
  std::optional<std::string> end_date;
  StopSign stop_sign = StopSign::Full;
  std::optional<bool> intraday;
};
using TpslContent = TpslContentOf<TPSLOrder>;
using FutOptTpslContent = TpslContentOf<FutOptTPSLOrder>;

// A stock leg, in this order: a price text (when given) with digits and at
// most one point and two decimals (PriceFormatError with the text); a price
// for a Limit leg (WrongTPSLPrice); a price trigger or none (else
// WrongTPSLTrigger); a target price that is a decimal text, digits with at
// most one point and no sign (PriceFormatError with the text).
Status check_tpsl_order(const TPSLOrder& leg);

// A futures and options leg: a price for a Limit leg (WrongTPSLPrice), a
// price trigger or none (WrongTPSLTrigger), a target price as above; the
// price text is judged when the content is built (no sign either).
Status check_futopt_tpsl_order(const FutOptTPSLOrder& leg);

// At least one leg (TPSLBothNullError), then each present leg, the
// take-profit first.
Status check_tpsl_wrapper(const TPSLWrapper& wrapper);
Status check_futopt_tpsl_wrapper(const FutOptTPSLWrapper& wrapper);

// The legs copied with the end date normalised (DateFormatError).
Result<TpslContent> tpsl_wrapper_to_content(const TPSLWrapper& wrapper);
Result<FutOptTpslContent> tpsl_wrapper_to_content(const FutOptTPSLWrapper& wrapper);

// Replaces the "notify" of the contract's first content, when it has one.
void set_first_content_notify(ConditionContent& contract, std::string notify);

// Replaces the contract's second content and second condition text.
void set_second_content(ConditionContent& contract, OrderContent content,
                        std::optional<std::string> condition_text);

}  // namespace zelan::condition
