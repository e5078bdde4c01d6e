// JavaScript class `Stock`: its properties in prototype order (byte order
// of their names), each bound to its stock operation. Methods whose
// operations are not part of this build throw "not implemented yet".
#include <cstdint>
#include <string>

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
#include "zelan/zelan_sdk/stock/info.h"
#include "zelan/zelan_sdk/stock/order.h"
#include "zelan/zelan_sdk/stock/order_queries.h"
#include "zelan/zelan_sdk/stock/quotes.h"
#include "zelan/zelan_sdk/stock/reservations.h"

namespace zelan::js {
namespace {

using S = JsStock;
constexpr auto pending = not_implemented<S>;

// transferStock: the shares are a whole-number argument, read as every
// 64-bit one is (a fraction, NaN, an infinity or a value beyond 64 bits is
// refused before the call, with the RangeError of the binding); the
// transfer's own check then refuses 0 and below with its text. The read
// number is whole and below 2^63, so it is a double exactly.
Result<TransferRecord> transfer_whole_shares(SdkClient& client, const Account& account,
                                             const std::string& target_branch_no,
                                             const std::string& target_account,
                                             const std::string& stock_no, std::int64_t quantity) {
  // Only the share count changes type: a read of 1000 reaches the transfer as 1000.0. Every other
  // argument and the returned Result pass through unchanged.
  return stock::transfer_stock(client, account, target_branch_no, target_account, stock_no,
                               static_cast<double>(quantity));
}

// This runs during static initialization, so `Stock` exists once the module loads; the bool is not
// read. Entries stay in byte order of their names, the constructor included: it sorts between
// "cancelOrder" and "daytradeAndStockInfo", and "getConditionOrder" precedes
// "getConditionOrderById" as its prefix. A new entry therefore goes where its name sorts. Each
// brace list names the JavaScript arguments in order, and transferStock's five match
// transfer_whole_shares after the client. stock_order_methods.cpp also adds placeOrder,
// cancelOrder, modifyPrice, modifyQuantity and both builders to the same native type, so those six
// names are bound in two places.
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
        method("cancelOrder", bound<S, &stock::cancel_order>, {"account", "order", "unblock"}),
        constructor(construct_service_object<S>),
        method("daytradeAndStockInfo", bound<S, &stock::daytrade_and_stock_info>,
               {"account", "symbol"}),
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
               {"order", "price", "priceType"}),
        method("makeModifyQuantityObj",
               bound<S, &stock::make_modify_quantity, Returns::ValueOrThrow>,
               {"order", "quantity"}),
        method("marginQuota", bound<S, &stock::margin_quota>, {"account", "symbol"}),
        method("modifyPrice", bound<S, &stock::modify_price>, {"account", "change", "unblock"}),
        method("modifyQuantity", bound<S, &stock::modify_quantity>,
               {"account", "change", "unblock"}),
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
        method("queryReservedStocks", bound<S, &stock::query_reserved_stocks>, {"account"}),
        method("queryReserves", bound<S, &stock::query_reserves>, {"account"}),
        method("querySymbolQuote", bound<S, &stock::query_symbol_quote>,
               {"account", "symbol", "marketType"}),
        method("querySymbolSnapshot", bound<S, &stock::query_symbol_snapshot>,
               {"account", "marketType", "stockTypes"}),
        method("queryTransferInventory", bound<S, &stock::query_transfer_inventory>,
               {"account"}),
        method("queryTransfers", bound<S, &stock::query_transfers>,
               {"account", "startDate", "endDate", "stockNo"}),
        method("reserveCash", bound<S, &stock::reserve_cash>, {"account", "amount"}),
        method("reserveStock", bound<S, &stock::reserve_stock>,
               {"account", "stockNo", "shares"}),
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
        method("transferStock", bound<S, &transfer_whole_shares>,
               {"account", "targetBranchNo", "targetAccount", "stockNo", "quantity"}),
    });

}  // namespace
}  // namespace zelan::js
