// JavaScript class `FutOpt`: its properties in prototype order (byte order
// of their names), each bound to its futures and options operation.
#include <optional>
#include <string>

#include "lib/class_registry.h"
#include "lib/js_account.h"
#include "lib/js_orders.h"
#include "lib/method_binder.h"
#include "lib/order_result_js.h"
#include "lib/record_codec.h"
#include "lib/service_objects.h"
#include "zelan/zelan_sdk/condition/futopt_queries.h"
#include "zelan/zelan_sdk/condition/futopt_time_slice.h"
#include "zelan/zelan_sdk/condition/futopt_trailing.h"
#include "zelan/zelan_sdk/condition/placing.h"
#include "zelan/zelan_sdk/futopt/batch.h"
#include "zelan/zelan_sdk/futopt/margin.h"
#include "zelan/zelan_sdk/futopt/order.h"
#include "zelan/zelan_sdk/futopt/order_queries.h"
#include "zelan/zelan_sdk/futopt/symbols.h"

namespace zelan::js {
namespace {

using F = JsFutOpt;

// convertSymbol: the strike is a number that is finite and within the
// 64-bit range (NaN, an infinity or a value beyond is refused before the
// call, with the RangeError of the binding); the symbol's own rules then
// refuse a negative strike, or one beyond 64 bits once scaled, as a bad part.
Result<std::string> convert_finite_strike(SdkClient& client, const std::string& symbol,
                                          const std::string& expiry, std::optional<Finite64> strike,
                                          std::optional<CallPut> call_put) {
  // The strike is unwrapped from its `Finite64`; an absent strike stays empty and goes to
  // `convert_symbol` as no strike at all. For example, a strike of 18000 arrives as
  // `Finite64{18000.0}` and is passed on as 18000.0.
  const std::optional<double> number = strike ? std::optional<double>(strike->value) : std::nullopt;
  // Both the failures and the symbol text come back unchanged from `futopt::convert_symbol`; this
  // wrapper adds only the conversion of the strike type.
  return futopt::convert_symbol(client, symbol, expiry, number, call_put);
}

// The result is kept in a namespace-scope constant, so `define_class` runs during the dynamic
// initialisation of this file's statics. The entries are sorted by the byte order of their names,
// and the constructor entry sits where "constructor" sorts, between "cancelOrder" and
// "convertSymbol". Uppercase letters sort before lowercase ones, and a name that is a prefix of
// another sorts first, as with "getConditionOrder" before "getConditionOrderById". A new method
// must be inserted at its own position in that order. Only convertSymbol, makeModifyLotObj and
// makeModifyPriceObj pass `Returns::ValueOrThrow`; every other entry uses `bound`'s default return
// handling.
const bool registered = define_class(F::kNativeType, F::kClassName,
                                     {
                                         method("batchCancelOrder", bound<F, &futopt::batch_cancel_order>,
                                                {"account", "orders"}),
                                         method("batchModifyLot", bound<F, &futopt::batch_modify_lot>,
                                                {"account", "changes"}),
                                         method("batchModifyPrice", bound<F, &futopt::batch_modify_price>,
                                                {"account", "changes"}),
                                         method("batchOrderDetail", bound<F, &futopt::batch_order_detail>,
                                                {"account", "batch"}),
                                         method("batchOrderLists", bound<F, &futopt::batch_order_list>,
                                                {"account"}),
                                         method("batchPlaceOrder", bound<F, &futopt::batch_place_order>,
                                                {"account", "orders"}),
                                         method("cancelConditionOrders",
                                                bound<F, &condition::futopt_cancel_condition_order>,
                                                {"account", "guid", "marketType"}),
                                         method("cancelOrder", bound<F, &futopt::cancel_order>,
                                                {"account", "order", "unblock"}),
                                         constructor(construct_service_object<F>),
                                         method("convertSymbol",
                                                bound<F, &convert_finite_strike, Returns::ValueOrThrow>,
                                                {"symbol", "date", "strike", "callPut"}),
                                         method("filledHistory", bound<F, &futopt::filled_history>,
                                                {"account", "marketType", "startDate", "endDate"}),
                                         method("getConditionHistory",
                                                bound<F, &condition::futopt_condition_history>,
                                                {"account", "startDate", "endDate", "marketType",
                                                 "status"}),
                                         method("getConditionOrder",
                                                bound<F, &condition::futopt_condition_orders>,
                                                {"account", "marketType", "status"}),
                                         method("getConditionOrderById",
                                                bound<F, &condition::futopt_condition_order_by_id>,
                                                {"account", "guid", "marketType"}),
                                         method("getOrderResults", bound<F, &futopt::get_order_results>,
                                                {"account", "marketType"}),
                                         method("getOrderResultsDetail",
                                                bound<F, &futopt::get_order_results_detail>,
                                                {"account", "marketType"}),
                                         method("getTimeSliceOrder",
                                                bound<F, &condition::futopt_time_slice_orders>,
                                                {"account", "batchNo", "marketType"}),
                                         method("getTrailHistory",
                                                bound<F, &condition::futopt_trail_history>,
                                                {"account", "startDate", "endDate", "marketType"}),
                                         method("getTrailOrder",
                                                bound<F, &condition::futopt_trail_orders>,
                                                {"account", "marketType"}),
                                         method("makeModifyLotObj",
                                                bound<F, &futopt::make_modify_lot, Returns::ValueOrThrow>,
                                                {"order", "lot"}),
                                         method("makeModifyPriceObj",
                                                bound<F, &futopt::make_modify_price, Returns::ValueOrThrow>,
                                                {"order", "price", "priceType"}),
                                         method("modifyLot", bound<F, &futopt::modify_lot>,
                                                {"account", "change", "unblock"}),
                                         method("modifyPrice", bound<F, &futopt::modify_price>,
                                                {"account", "change", "unblock"}),
                                         method("multiCondition",
                                                bound<F, &condition::futopt_multi_condition>,
                                                {"account", "startDate", "endDate", "stopSign",
                                                 "conditions", "order", "tpsl"}),
                                         method("orderHistory", bound<F, &futopt::order_history>,
                                                {"account", "startDate", "endDate", "marketType"}),
                                         method("placeOrder", bound<F, &futopt::place_order>,
                                                {"account", "order", "unblock"}),
                                         method("queryEstimateMargin", bound<F, &futopt::query_estimate_margin>,
                                                {"account", "order"}),
                                         method("singleCondition",
                                                bound<F, &condition::futopt_single_condition>,
                                                {"account", "startDate", "endDate", "stopSign",
                                                 "condition", "order", "tpsl"}),
                                         method("timeSliceOrder",
                                                bound<F, &condition::futopt_time_slice_order>,
                                                {"account", "startDate", "endDate", "stopSign",
                                                 "split", "order"}),
                                         method("trailProfit",
                                                bound<F, &condition::futopt_trail_profit>,
                                                {"account", "startDate", "endDate", "stopSign",
                                                 "order"}),
                                     });

}  // namespace
}  // namespace zelan::js
