// JavaScript class `FutOpt`: its properties in prototype order (byte order
// of their names), each bound to its futures and options operation. Methods
// whose operations are not part of this build throw "not implemented yet".
#include "lib/class_registry.h"
#include "lib/js_account.h"
#include "lib/js_orders.h"
#include "lib/method_binder.h"
#include "lib/order_result_js.h"
#include "lib/service_objects.h"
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
                                         method("cancelConditionOrders", pending),
                                         method("cancelOrder", bound<F, &futopt::cancel_order>,
                                                {"account", "orderResult", "unblock"}),
                                         constructor(construct_service_object<F>),
                                         method("convertSymbol", pending),
                                         method("filledHistory", pending),
                                         method("getConditionHistory", pending),
                                         method("getConditionOrder", pending),
                                         method("getConditionOrderById", pending),
                                         method("getOrderResults", pending),
                                         method("getOrderResultsDetail", pending),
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
                                         method("orderHistory", pending),
                                         method("placeOrder", bound<F, &futopt::place_order>,
                                                {"account", "order", "unblock"}),
                                         method("queryEstimateMargin", pending),
                                         method("singleCondition", pending),
                                         method("timeSliceOrder", pending),
                                         method("trailProfit", pending),
                                     });

}  // namespace
}  // namespace zelan::js
