/*
 * Validates take-profit/stop-loss wrappers for stock legs and for futures-and-options legs, and
 * copies them into the content that the contract builders use. Shared templates hold the per-leg
 * checks, the at-least-one-leg rule and the copy, and the public overloads instantiate them for
 * each leg type. Two small setters edit a built contract's first and second content.
 */
#include "zelan/zelan_sdk/condition/tpsl.h"

#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/decimals.h"

namespace zelan::condition {
namespace {

// The third member is always empty. The text, when given, carries the offending value.
Status contract_failure(ContractError::Kind kind, std::string text = {}) {
  return ContractError{kind, std::move(text), {}};
}

// The checks both kinds of leg share: a price for Limit, a price trigger, a
// target price that is a decimal text (no sign, no blank).
template <class Leg>
Status check_leg_price_and_trigger(const Leg& leg) {
  // Only a Limit leg needs a price; every other price type may omit it.
  if (!leg.price && leg.price_type == decltype(leg.price_type)::Limit) {
    return contract_failure(ContractError::Kind::WrongTPSLPrice);
  }
  // Quantity, value and time triggers are refused, which leaves a price trigger or no trigger.
  if (leg.trigger == TriggerContent::TotalQuantity || leg.trigger == TriggerContent::TotalValue ||
      leg.trigger == TriggerContent::Time) {
    return contract_failure(ContractError::Kind::WrongTPSLTrigger);
  }
  if (!parse_decimal(leg.target_price)) {
    return contract_failure(ContractError::Kind::PriceFormatError, leg.target_price);
  }
  return ok_status();
}

template <class Wrapper, class CheckLeg>
Status check_wrapper(const Wrapper& wrapper, CheckLeg check_leg) {
  // A wrapper with neither leg is an error. When both legs are present, the take-profit is checked
  // first and its failure decides.
  if (!wrapper.tp && !wrapper.sl) return contract_failure(ContractError::Kind::TPSLBothNullError);
  if (wrapper.tp) ZELAN_RETURN_IF_ERROR(check_leg(*wrapper.tp));
  if (wrapper.sl) ZELAN_RETURN_IF_ERROR(check_leg(*wrapper.sl));
  return ok_status();
}

template <class Leg>
Result<TpslContentOf<Leg>> to_content(const TpslWrapperOf<Leg>& wrapper) {
  // end_date starts empty and is filled only from a wrapper that has one, after normalisation; a
  // bad date fails the whole copy.
  TpslContentOf<Leg> content{wrapper.tp, wrapper.sl, std::nullopt, wrapper.stop_sign,
                             wrapper.intraday};
  if (wrapper.end_date) {
    ZELAN_ASSIGN_OR_RETURN(content.end_date, normalize_date_text(*wrapper.end_date));
  }
  return content;
}

}  // namespace

Status check_tpsl_order(const TPSLOrder& leg) {
  // The stock leg's price text is judged first. A malformed price therefore reports
  // PriceFormatError with that text before the Limit and trigger checks run.
  if (leg.price && !check_condition_price(*leg.price).ok()) {
    return contract_failure(ContractError::Kind::PriceFormatError, *leg.price);
  }
  return check_leg_price_and_trigger(leg);
}

Status check_futopt_tpsl_order(const FutOptTPSLOrder& leg) {
  return check_leg_price_and_trigger(leg);
}

Status check_tpsl_wrapper(const TPSLWrapper& wrapper) {
  return check_wrapper(wrapper, &check_tpsl_order);
}

Status check_futopt_tpsl_wrapper(const FutOptTPSLWrapper& wrapper) {
  return check_wrapper(wrapper, &check_futopt_tpsl_order);
}

Result<TpslContent> tpsl_wrapper_to_content(const TPSLWrapper& wrapper) {
  return to_content(wrapper);
}

Result<FutOptTpslContent> tpsl_wrapper_to_content(const FutOptTPSLWrapper& wrapper) {
  return to_content(wrapper);
}

void set_first_content_notify(ConditionContent& contract, std::string notify) {
  // A contract without a first content is left unchanged.
  if (contract.si1) contract.si1->notify = std::move(notify);
}

void set_second_content(ConditionContent& contract, OrderContent content,
                        std::optional<std::string> condition_text) {
  // Both fields are overwritten, so a null condition text clears any earlier sc2.
  contract.si2 = std::move(content);
  contract.sc2 = std::move(condition_text);
}

}  // namespace zelan::condition
