// JavaScript classes `Accounting` and `FutOptAccounting`: their properties
// in prototype order. Methods whose operations are not part of this build
// throw "not implemented yet".
#include "lib/class_registry.h"
#include "lib/method_binder.h"
#include "lib/service_objects.h"
#include "zelan/zelan_sdk/accounting/accounting.h"
#include "zelan/zelan_sdk/futopt_accounting/futopt_accounting.h"

namespace zelan::js {
namespace {

using A = JsAccounting;
using F = JsFutOptAccounting;

// Defines `Accounting` once, when this file's namespace-scope objects are initialized; the bool
// only holds define_class's result. Entries are listed in prototype order, which puts the
// constructor second, after bankRemain. Each method forwards to the accounting function named in
// bound<...>, and its list names the JavaScript arguments; querySettlement takes two, account and
// range.
const bool registered_accounting =
    define_class(A::kNativeType, A::kClassName,
                 {
                     method("bankRemain", bound<A, &accounting::bank_remain>, {"account"}),
                     constructor(construct_service_object<A>),
                     method("inventories", bound<A, &accounting::inventories>, {"account"}),
                     method("maintenance", bound<A, &accounting::maintenance>, {"account"}),
                     method("querySettlement", bound<A, &accounting::query_settlement>,
                            {"account", "range"}),
                     method("realizedGainsAndLoses",
                            bound<A, &accounting::realized_gains_and_loses>, {"account"}),
                     method("realizedGainsAndLosesSummary",
                            bound<A, &accounting::realized_gains_and_loses_summary>, {"account"}),
                     method("unrealizedGainsAndLoses",
                            bound<A, &accounting::unrealized_gains_and_loses>, {"account"}),
                 });

// The JavaScript names here differ from the functions they call: closePositionRecord calls
// get_inventory with account, startDate and endDate, and queryMarginEquity calls get_equity.
const bool registered_futopt_accounting =
    define_class(F::kNativeType, F::kClassName,
                 {
                     method("closePositionRecord", bound<F, &futopt_accounting::get_inventory>,
                            {"account", "startDate", "endDate"}),
                     constructor(construct_service_object<F>),
                     method("queryHybridPosition",
                            bound<F, &futopt_accounting::query_hybrid_position>, {"account"}),
                     method("queryMarginEquity", bound<F, &futopt_accounting::get_equity>,
                            {"account"}),
                     method("querySinglePosition",
                            bound<F, &futopt_accounting::query_single_position>, {"account"}),
                 });

}  // namespace
}  // namespace zelan::js
