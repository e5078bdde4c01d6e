// JavaScript classes `Accounting` and `FutOptAccounting`: their properties
// in prototype order. Methods whose operations are not part of this build
// throw "not implemented yet".
#include "lib/class_registry.h"
#include "lib/method_binder.h"
#include "lib/service_objects.h"
#include "zelan/zelan_sdk/accounting/accounting.h"

namespace zelan::js {
namespace {

using A = JsAccounting;
using F = JsFutOptAccounting;

const bool registered_accounting =
    define_class(A::kNativeType, A::kClassName,
                 {
                     method("bankRemain", bound<A, &accounting::bank_remain>),
                     constructor(construct_service_object<A>),
                     method("inventories", bound<A, &accounting::inventories>),
                     method("maintenance", bound<A, &accounting::maintenance>),
                     method("querySettlement", bound<A, &accounting::query_settlement>),
                     method("realizedGainsAndLoses",
                            bound<A, &accounting::realized_gains_and_loses>),
                     method("realizedGainsAndLosesSummary",
                            bound<A, &accounting::realized_gains_and_loses_summary>),
                     method("unrealizedGainsAndLoses",
                            bound<A, &accounting::unrealized_gains_and_loses>),
                 });

const bool registered_futopt_accounting =
    define_class(F::kNativeType, F::kClassName,
                 {
                     method("closePositionRecord", not_implemented<F>),
                     constructor(construct_service_object<F>),
                     method("queryHybridPosition", not_implemented<F>),
                     method("queryMarginEquity", not_implemented<F>),
                     method("querySinglePosition", not_implemented<F>),
                 });

}  // namespace
}  // namespace zelan::js
