// The methods of Stock, FutOpt, Accounting and FutOptAccounting whose
// services are not part of this build yet. Each checks its receiver, then
// throws a GenericFailure naming itself. Each class's own file replaces its
// entries here as its services arrive.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "lib/binding_error.h"
#include "lib/class_registry.h"
#include "lib/js_value.h"
#include "lib/native_object.h"
#include "lib/service_objects.h"

namespace zelan::js {

namespace {

// One callback serves every pending method. The method's name comes in as the callback data, so
// the message reads "`{kClassName}.orderHistory` is not implemented yet". A receiver of the wrong
// class gets the unwrap error instead.
template <class T>
napi_value not_implemented(napi_env env, napi_callback_info info) {
  return method_frame(env, [&]() -> napi_value {
    // With argc 0 and no argv buffer, no arguments are copied; only the receiver and the data
    // pointer are read.
    size_t argc = 0;
    napi_value self = nullptr;
    void* data = nullptr;
    if (napi_get_cb_info(env, info, &argc, nullptr, &self, &data) != napi_ok) {
      fail(napi_generic_failure, "Failed to read the call's arguments");
    }
    // This only checks the receiver, and the unwrapped pointer is discarded. A failure surfaces
    // through take, before the not-implemented error.
    take(unwrap<T>(env, self));
    fail(napi_generic_failure, fmt::format("`{}.{}` is not implemented yet", T::kClassName,
                                           static_cast<const char*>(data)));
  });
}

// Builds one method property for each name. The name's own pointer is the callback data, and it
// must outlive the class, as string literals do. The const_cast only fits the void* slot; nothing
// here writes through it.
template <class T>
bool register_pending(std::initializer_list<const char*> names) {
  std::vector<PropertySpec> properties;
  for (const char* name : names) {
    properties.push_back(PropertySpec{name, PropertyKind::Method, not_implemented<T>,
                                      const_cast<char*>(name)});
  }
  // The properties are added to the class recorded under T's kNativeType.
  return add_class_properties(T::kNativeType, std::move(properties));
}

// These namespace-scope flags are evaluated during static initialization, so the entries exist
// before the module publishes its classes.
const bool registered_stock = register_pending<JsStock>({
    "batchPlaceOrder", "batchCancelOrder", "batchModifyPrice",
    "batchModifyQuantity", "batchOrderLists", "batchOrderDetail", "getOrderResults",
    "getOrderResultsDetail", "orderHistory", "filledHistory", "singleCondition",
    "multiCondition", "singleConditionStop", "multiConditionStop", "singleConditionDayTrade",
    "multiConditionDayTrade", "timeSliceOrder", "trailProfit", "getConditionOrder",
    "getConditionOrderById", "getConditionDaytradeById", "getConditionHistory",
    "getTimeSliceOrder", "getTrailOrder", "getTrailHistory", "cancelConditionOrders",
    "daytradeAndStockInfo", "marginQuota", "querySymbolQuote", "querySymbolSnapshot",
    "reserveCash", "queryReserves", "reserveStock", "queryReservedStocks", "transferStock",
    "queryTransfers", "queryTransferInventory",
});

const bool registered_futopt = register_pending<JsFutOpt>({
    "placeOrder", "cancelOrder", "modifyPrice", "modifyLot", "makeModifyPriceObj",
    "makeModifyLotObj", "batchPlaceOrder", "batchCancelOrder", "batchModifyPrice",
    "batchModifyLot", "batchOrderLists", "batchOrderDetail", "getOrderResults",
    "getOrderResultsDetail", "orderHistory", "filledHistory", "queryEstimateMargin",
    "convertSymbol", "singleCondition", "multiCondition", "timeSliceOrder", "trailProfit",
    "getConditionOrder", "getConditionOrderById", "getConditionHistory", "getTimeSliceOrder",
    "getTrailOrder", "getTrailHistory", "cancelConditionOrders",
});

const bool registered_accounting = register_pending<JsAccounting>({
    "bankRemain", "inventories", "maintenance", "querySettlement", "realizedGainsAndLoses",
    "realizedGainsAndLosesSummary", "unrealizedGainsAndLoses",
});

const bool registered_futopt_accounting = register_pending<JsFutOptAccounting>({
    "closePositionRecord", "queryHybridPosition", "queryMarginEquity", "querySinglePosition",
});

}  // namespace

}  // namespace zelan::js
