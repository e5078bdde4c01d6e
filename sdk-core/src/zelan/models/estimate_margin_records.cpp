/*
 * Turns one estimate-margin reply value into the JavaScript record: it reads the wire record,
 * moves date and currency across, and sets the margin to joco500 minus jodo500.
 */
#include "zelan/models/estimate_margin_records.h"

#include "zelan/models/futopt_accounting_amounts.h"
#include "zelan/models/wire_described.h"

namespace zelan {

Result<EstimateMarginResult> estimate_margin_from_value(const Json& value) {
  auto wire = wire::read_described<EstimateMarginInner>(value);
  if (!wire.ok()) return std::move(wire).error();
  wire::CheckedAmounts amounts;
  EstimateMarginResult result;
  result.date = std::move(wire->date);
  result.currency = std::move(wire->curr);
  result.estimate_margin = amounts.difference(wire->joco500, wire->jodo500, "estimateMargin");
  // Fails when that difference is not finite.
  ZELAN_RETURN_IF_ERROR(amounts.status());
  return result;
}

}  // namespace zelan
