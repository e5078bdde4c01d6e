/*
 * Builds the two default common parts and writes a common part's keys into a body through its
 * field description, in the description's order.
 */
#include "zelan/models/request_envelope.h"

namespace zelan {

StockCommon StockCommon::stock_default() {
  return StockCommon{std::nullopt, std::nullopt, "1", "0", std::nullopt};
}

StockCommon StockCommon::futopt_default() {
  return StockCommon{std::nullopt, std::nullopt, "2", "0", std::nullopt};
}

void StockCommon::serialize(Json& body) const { req::write_members(*this, body); }

}  // namespace zelan
