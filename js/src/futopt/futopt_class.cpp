// JavaScript class `FutOpt`: its properties in prototype order (byte order
// of their names). Methods whose operations are not part of this build
// throw "not implemented yet".
#include "lib/class_registry.h"
#include "lib/method_binder.h"
#include "lib/service_objects.h"
#include "zelan/zelan_sdk/condition/futopt_time_slice.h"
#include "zelan/zelan_sdk/condition/futopt_trailing.h"
#include "zelan/zelan_sdk/condition/placing.h"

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
                                         method("cancelOrder", pending),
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
                                         method("makeModifyLotObj", pending),
                                         method("makeModifyPriceObj", pending),
                                         method("modifyLot", pending),
                                         method("modifyPrice", pending),
                                         method("multiCondition", bound<F, &condition::futopt_multi_condition>,
                                                {"account", "startDate", "endDate", "stopSign",
                                                 "conditions", "order", "tpsl"}),
                                         method("orderHistory", pending),
                                         method("placeOrder", pending),
                                         method("queryEstimateMargin", pending),
                                         method("singleCondition", bound<F, &condition::futopt_single_condition>,
                                                {"account", "startDate", "endDate", "stopSign",
                                                 "condition", "order", "tpsl"}),
                                         method("timeSliceOrder", bound<F, &condition::futopt_time_slice_order>,
                                                {"account", "startDate", "endDate", "stopSign", "split",
                                                 "order"}),
                                         method("trailProfit", bound<F, &condition::futopt_trail_profit>,
                                                {"account", "startDate", "endDate", "stopSign", "order"}),
                                     });

}  // namespace
}  // namespace zelan::js
