// JavaScript class `FutOpt`: its properties in prototype order (byte order
// of their names), each bound to its futures and options operation. Methods
// whose operations are not part of this build throw "not implemented yet".
#include "lib/class_registry.h"
#include "lib/js_account.h"
#include "lib/js_orders.h"
#include "lib/method_binder.h"
#include "lib/order_result_js.h"
#include "lib/service_objects.h"
#include "zelan/zelan_sdk/futopt/batch.h"
#include "zelan/zelan_sdk/futopt/margin.h"
#include "zelan/zelan_sdk/futopt/order.h"
#include "zelan/zelan_sdk/futopt/order_queries.h"
#include "zelan/zelan_sdk/futopt/symbols.h"

namespace zelan::js {
namespace {

using F = JsFutOpt;
constexpr auto pending = not_implemented<F>;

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
                                         method("cancelConditionOrders", pending),
                                         method("cancelOrder", bound<F, &futopt::cancel_order>,
                                                {"account", "orderResult", "unblock"}),
                                         constructor(construct_service_object<F>),
                                         method("convertSymbol",
                                                bound<F, &futopt::convert_symbol, Returns::ValueOrThrow>,
                                                {"symbol", "date", "strike", "callPut"}),
                                         method("filledHistory", bound<F, &futopt::filled_history>,
                                                {"account", "marketType", "startDate", "endDate"}),
                                         method("getConditionHistory", pending),
                                         method("getConditionOrder", pending),
                                         method("getConditionOrderById", pending),
                                         method("getOrderResults", bound<F, &futopt::get_order_results>,
                                                {"account", "marketType"}),
                                         method("getOrderResultsDetail",
                                                bound<F, &futopt::get_order_results_detail>,
                                                {"account", "marketType"}),
                                         method("getTimeSliceOrder", pending),
                                         method("getTrailHistory", pending),
                                         method("getTrailOrder", pending),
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
                                         method("multiCondition", pending),
                                         method("orderHistory", bound<F, &futopt::order_history>,
                                                {"account", "startDate", "endDate", "marketType"}),
                                         method("placeOrder", bound<F, &futopt::place_order>,
                                                {"account", "order", "unblock"}),
                                         method("queryEstimateMargin", bound<F, &futopt::query_estimate_margin>,
                                                {"account", "order"}),
                                         method("singleCondition", pending),
                                         method("timeSliceOrder", pending),
                                         method("trailProfit", pending),
                                     });

}  // namespace
}  // namespace zelan::js
