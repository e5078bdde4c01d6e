// JavaScript class `FutOpt`: its properties in prototype order (byte order
// of their names), each bound to its futures and options operation. Methods
// whose operations are not part of this build throw "not implemented yet".
#include "lib/class_registry.h"
#include "lib/js_account.h"
#include "lib/js_orders.h"
#include "lib/method_binder.h"
#include "lib/order_result_js.h"
#include "lib/service_objects.h"
#include "zelan/zelan_sdk/condition/futopt_queries.h"
#include "zelan/zelan_sdk/condition/futopt_time_slice.h"
#include "zelan/zelan_sdk/condition/futopt_trailing.h"
#include "zelan/zelan_sdk/condition/placing.h"
#include "zelan/zelan_sdk/futopt/order.h"

namespace zelan::js {
namespace {

using F = JsFutOpt;
constexpr auto pending = not_implemented<F>;

const bool registered = define_class(F::kNativeType, F::kClassName,
                                     {
                                         method("batchCancelOrder", pending),
                                         method("batchModifyLot", pending),
                                         method("batchModifyPrice", pending),
                                         method("batchOrderDetail", pending),
                                         method("batchOrderLists", pending),
                                         method("batchPlaceOrder", pending),
                                         method("cancelConditionOrders",
                                                bound<F, &condition::futopt_cancel_condition_order>,
                                                {"account", "guid", "marketType"}),
                                         method("cancelOrder", bound<F, &futopt::cancel_order>,
                                                {"account", "orderResult", "unblock"}),
                                         constructor(construct_service_object<F>),
                                         method("convertSymbol", pending),
                                         method("filledHistory", pending),
                                         method("getConditionHistory",
                                                bound<F, &condition::futopt_condition_history>,
                                                {"account", "startDate", "endDate", "marketType",
                                                 "historyStatus"}),
                                         method("getConditionOrder",
                                                bound<F, &condition::futopt_condition_orders>,
                                                {"account", "marketType", "status"}),
                                         method("getConditionOrderById",
                                                bound<F, &condition::futopt_condition_order_by_id>,
                                                {"account", "guid", "marketType"}),
                                         method("getOrderResults", pending),
                                         method("getOrderResultsDetail", pending),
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
                                                {"orderResult", "lot"}),
                                         method("makeModifyPriceObj",
                                                bound<F, &futopt::make_modify_price, Returns::ValueOrThrow>,
                                                {"orderResult", "price", "priceType"}),
                                         method("modifyLot", bound<F, &futopt::modify_lot>,
                                                {"account", "modifyLot", "unblock"}),
                                         method("modifyPrice", bound<F, &futopt::modify_price>,
                                                {"account", "modifyPrice", "unblock"}),
                                         method("multiCondition",
                                                bound<F, &condition::futopt_multi_condition>,
                                                {"account", "startDate", "endDate", "stopSign",
                                                 "conditions", "order", "tpsl"}),
                                         method("orderHistory", pending),
                                         method("placeOrder", bound<F, &futopt::place_order>,
                                                {"account", "order", "unblock"}),
                                         method("queryEstimateMargin", pending),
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
