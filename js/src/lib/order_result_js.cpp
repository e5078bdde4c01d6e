// Test registrations of the order-result, fill and conditional-order
// conversions.
#include "lib/order_result_js.h"

#include "lib/order_result_js.h"

#include <memory>

#include "callback/callback_messages.h"
#include "lib/testing_registry.h"

namespace zelan::js {

namespace {

// Reads the record from JavaScript and delivers it the way the callback
// thread delivers a pushed report of that slot.
template <class Record>
Conv<Delivery> report_delivery(napi_env env, CallbackSlot slot, napi_value value,
                               std::optional<std::string> text) {
  // A non-object value or a failing field ends the delivery here, with read_record's error
  // unchanged.
  auto record = read_record<Record>(env, value);
  if (!record.ok()) return std::move(record).error();
  CallbackMessage message;
  // The slot becomes the message kind by its numeric value, so each slot has to have the same
  // number as its kind.
  message.kind = static_cast<CallbackMessage::Kind>(slot);
  message.message = std::move(text);
  // The record is moved into a shared, const copy that the message carries.
  message.record = std::make_shared<const Record>(std::move(record).value());
  auto delivery = callback_delivery(std::move(message));
  // When callback_delivery gives nothing for the message, the caller gets InvalidArg.
  if (!delivery) return make_napi_error(napi_invalid_arg, "the message gives no delivery");
  return std::move(*delivery);
}

// Registers both the round trip and the pushed-report delivery under one name; when the round trip
// is refused, the delivery is not registered.
template <class Record>
bool register_record(std::string_view name) {
  return register_test_record(name, round_trip_of<Record>) &&
         register_test_delivery(name, report_delivery<Record>);
}

// This runs during static initialization of this file, and the && chain stops at the first
// registration that returns false, so the ones after it are skipped. ConditionOrderResult and
// ConditionDetail get round trips only, with no delivery. The names ending in "[]" register
// success results of lists.
const bool registered = register_record<OrderResult>("OrderResult") &&
                        register_record<FutOptOrderResult>("FutOptOrderResult") &&
                        register_record<FilledData>("FilledData") &&
                        register_record<FutOptFilledData>("FutOptFilledData") &&
                        register_test_record("ConditionOrderResult",
                                             round_trip_of<ConditionOrderResult>) &&
                        register_test_record("ConditionDetail", round_trip_of<ConditionDetail>) &&
                        register_test_result("OrderResult", success_result_of<OrderResult>) &&
                        register_test_result("OrderResult[]",
                                             success_result_of<std::vector<OrderResult>>) &&
                        register_test_result("FutOptFilledData[]",
                                             success_result_of<std::vector<FutOptFilledData>>) &&
                        register_test_result("ConditionOrderResult",
                                             success_result_of<ConditionOrderResult>) &&
                        register_test_result("ConditionDetail[]",
                                             success_result_of<std::vector<ConditionDetail>>);

}  // namespace

}  // namespace zelan::js
