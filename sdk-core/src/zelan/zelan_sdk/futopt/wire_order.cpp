/*
 * Carries one new futures or options order through the user-defined-text rules, its check, the
 * taking apart of its symbols and their completion from the session's maps, stopping at the first
 * error.
 */
#include "zelan/zelan_sdk/futopt/wire_order.h"

#include "zelan/zelan_sdk/futopt/order_checks.h"
#include "zelan/zelan_sdk/user_def_rules.h"

namespace zelan::futopt {

Result<FutOptWireOrder> prepare_wire_order(SdkClient& client, FutOptOrder order,
                                           UserDefRules rules, std::string_view tag) {
  // Only Skipped passes over the invalid-character rule; the length rule then runs once, either
  // before or after the check according to the mode.
  if (rules != UserDefRules::Skipped) apply_invalid_user_def_rule(client, order.user_def, tag);
  if (rules == UserDefRules::BeforeCheck) apply_user_def_length_rule(client, order.user_def);
  ZELAN_RETURN_IF_ERROR(check_futopt_order(order));
  if (rules == UserDefRules::AroundCheck) apply_user_def_length_rule(client, order.user_def);
  ZELAN_ASSIGN_OR_RETURN(FutOptWireOrder wire, decode_futopt_order_symbols(std::move(order)));
  ZELAN_RETURN_IF_ERROR(scale_futopt_price(*client.symbol_maps, wire));
  return wire;
}

}  // namespace zelan::futopt
