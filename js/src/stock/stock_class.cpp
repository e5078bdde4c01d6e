// JavaScript class `Stock`: its properties in prototype order (byte order
// of their names), each bound to its stock operation. Methods whose
// operations are not part of this build throw "not implemented yet".
#include "lib/class_registry.h"
#include "lib/js_account.h"
#include "lib/js_orders.h"
#include "lib/method_binder.h"
#include "lib/order_result_js.h"
#include "lib/service_objects.h"
#include "zelan/zelan_sdk/condition/day_trade.h"
#include "zelan/zelan_sdk/condition/placing.h"
#include "zelan/zelan_sdk/condition/queries.h"
#include "zelan/zelan_sdk/condition/stock_queries.h"
#include "zelan/zelan_sdk/condition/stop.h"
#include "zelan/zelan_sdk/condition/time_slice.h"
#include "zelan/zelan_sdk/condition/trailing.h"
#include "zelan/zelan_sdk/stock/batch.h"
#include "zelan/zelan_sdk/stock/order.h"
#include "zelan/zelan_sdk/stock/order_queries.h"

namespace zelan::js {
namespace {

using S = JsStock;
constexpr auto pending = not_implemented<S>;

const bool registered = define_class(
    S::kNativeType, S::kClassName,
    {
        method("batchCancelOrder", bound<S, &stock::batch_cancel_order>,
               {"account", "orders"}),
        method("batchModifyPrice", bound<S, &stock::batch_modify_price>,
               {"account", "changes"}),
        method("batchModifyQuantity", bound<S, &stock::batch_modify_quantity>,
               {"account", "changes"}),
        method("batchOrderDetail", bound<S, &stock::batch_order_detail>,
               {"account", "batch"}),
        method("batchOrderLists", bound<S, &stock::batch_order_list>, {"account"}),
        method("batchPlaceOrder", bound<S, &stock::batch_place_order>, {"account", "orders"}),
        method("cancelConditionOrders", bound<S, &condition::stock_cancel_condition_order>,
               {"account", "guid"}),
        method("cancelOrder", bound<S, &stock::cancel_order>, {"account", "orderResult", "unblock"}),
        constructor(construct_service_object<S>),
        method("daytradeAndStockInfo", pending),
        method("filledHistory", bound<S, &stock::filled_history>,
               {"account", "startDate", "endDate"}),
        method("getConditionDaytradeById", bound<S, &condition::query_condition_daytrade_by_guid>,
               {"account", "guid"}),
        method("getConditionHistory", bound<S, &condition::stock_condition_history>,
               {"account", "startDate", "endDate", "status"}),
        method("getConditionOrder", bound<S, &condition::stock_condition_orders>, {"account", "status"}),
        method("getConditionOrderById", bound<S, &condition::stock_condition_order_by_id>,
               {"account", "guid"}),
        method("getOrderResults", bound<S, &stock::get_order_results>, {"account"}),
        method("getOrderResultsDetail", bound<S, &stock::get_order_results_detail>,
               {"account"}),
        method("getTimeSliceOrder", bound<S, &condition::stock_time_slice_orders>, {"account", "batchNo"}),
        method("getTrailHistory", bound<S, &condition::stock_trail_history>,
               {"account", "startDate", "endDate"}),
        method("getTrailOrder", bound<S, &condition::stock_trail_orders>, {"account"}),
        method("makeModifyPriceObj", bound<S, &stock::make_modify_price, Returns::ValueOrThrow>,
               {"orderResult", "price", "priceType"}),
        method("makeModifyQuantityObj",
               bound<S, &stock::make_modify_quantity, Returns::ValueOrThrow>,
               {"orderResult", "quantity"}),
        method("marginQuota", pending),
        method("modifyPrice", bound<S, &stock::modify_price>, {"account", "modifyPrice", "unblock"}),
        method("modifyQuantity", bound<S, &stock::modify_quantity>,
               {"account", "modifyQuantity", "unblock"}),
        method("multiCondition", bound<S, &condition::multi_condition>,
               {"account", "startDate", "endDate", "stopSign", "conditions", "order", "tpsl"}),
        method("multiConditionDayTrade", bound<S, &condition::multi_condition_day_trade>,
               {"account", "stopSign", "endTime", "conditions", "order", "dayTrade", "tpsl",
                "isDayTrade"}),
        method("multiConditionStop", bound<S, &condition::multi_condition_stop>,
               {"account", "startDate", "endDate", "stopSign", "conditions", "order",
                "secondConditions", "thirdConditions", "tpsl"}),
        method("orderHistory", bound<S, &stock::order_history>,
               {"account", "startDate", "endDate"}),
        method("placeOrder", bound<S, &stock::place_order>, {"account", "order", "unblock"}),
        method("queryReservedStocks", pending),
        method("queryReserves", pending),
        method("querySymbolQuote", pending),
        method("querySymbolSnapshot", pending),
        method("queryTransferInventory", pending),
        method("queryTransfers", pending),
        method("reserveCash", pending),
        method("reserveStock", pending),
        method("singleCondition", bound<S, &condition::single_condition>,
               {"account", "startDate", "endDate", "stopSign", "condition", "order", "tpsl"}),
        method("singleConditionDayTrade", bound<S, &condition::single_condition_day_trade>,
               {"account", "stopSign", "endTime", "condition", "order", "dayTrade", "tpsl",
                "isDayTrade"}),
        method("singleConditionStop", bound<S, &condition::single_condition_stop>,
               {"account", "startDate", "endDate", "stopSign", "condition", "order",
                "secondConditions", "thirdConditions", "tpsl"}),
        method("timeSliceOrder", bound<S, &condition::time_slice_order>,
               {"account", "startDate", "endDate", "stopSign", "split", "order"}),
        method("trailProfit", bound<S, &condition::trail_profit_order>,
               {"account", "startDate", "endDate", "stopSign", "order"}),
        method("transferStock", pending),
    });

}  // namespace
}  // namespace zelan::js
